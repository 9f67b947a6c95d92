/*
 * Makes popups from named templates and fills them in. Each popUp overload goes through create,
 * which finds the template, checks it and copies it, then sets texts and actions on the copy and
 * returns its PopupWindow, or nullptr after a logged warning. The first manager created is the
 * shared instance, and a later one destroys its own node.
 */
#include "core/popups/PopupManager.h"

#include "core/popups/InfoPopup.h"
#include "core/popups/PopupClose.h"
#include "runtime/base/Log.h"
#include "runtime/input/EventSystem.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"

namespace {
PopupManager* g_instance = nullptr;

// A window without this text is accepted, and the string is then dropped.
void setText(const rt::Ref<rt::Text>& text, const std::string& s) {
    if (rt::Text* t = text.get()) t->setText(s);
}
} // namespace

// Null before the first manager is created and again after it is destroyed, so callers must check.
PopupManager* PopupManager::Instance() {
    return g_instance;
}

void PopupManager::onCreated() {
    if (g_instance && g_instance != this) {
        node().destroy(); // a second manager: the first one stays in charge
        return;
    }
    g_instance = this;
}

void PopupManager::onDestroyed() {
    // The test keeps a rejected second manager from clearing the pointer to the first when it is
    // destroyed.
    if (g_instance == this) g_instance = nullptr;
}

PopupWindow* PopupManager::create(const std::string& name) {
    PrefabContainer* container = popupContainer.get();
    rt::Node* tmpl = container ? container->Find(name) : nullptr;
    if (!tmpl) {
        rt::logWarning("popup: no template named \"", name, "\"");
        return nullptr;
    }
    // Checked on the template, before copying, so a refusal leaves no stray object in the scene.
    if (!tmpl->get<PopupWindow>()) {
        rt::logWarning("popup: template \"", name, "\" has no PopupWindow");
        return nullptr;
    }
    rt::Node& copy = rt::instantiate(*tmpl);
    // Without a dispatcher in the loaded scenes nothing could click the popup.
    if (!rt::InputDispatcher::first()) copy.addChild("InputDispatcher").add<rt::InputDispatcher>();
    return copy.get<PopupWindow>();
}

PopupWindow* PopupManager::popUp(const std::string& name, const std::string& info, float delay) {
    PopupWindow* w = create(name);
    if (!w) return nullptr;
    w->delay = delay;
    setText(w->info, info);
    return w;
}

PopupWindow* PopupManager::popUp(const std::string& name, const std::string& title,
                                 const std::string& message, std::function<void()> yesAction,
                                 bool closeOnClick) {
    PopupWindow* w = create(name);
    if (!w) return nullptr;
    setText(w->title, title);
    setText(w->message, message);
    // The callback was taken by value, so moving it hands it to the window without another copy.
    // This overload leaves noAction as the template's copy has it.
    w->yesAction = std::move(yesAction);
    w->closeOnClick = closeOnClick;
    return w;
}

PopupWindow* PopupManager::popUp(const std::string& name, const std::string& title,
                                 std::function<void()> yesAction, bool closeOnClick) {
    PopupWindow* w = create(name);
    if (!w) return nullptr;
    setText(w->title, title);
    w->yesAction = std::move(yesAction);
    w->closeOnClick = closeOnClick;
    return w;
}

PopupWindow* PopupManager::popUp(const std::string& name, const std::string& title,
                                 const std::string& message, std::function<void()> yesAction,
                                 std::function<void()> noAction, bool closeOnClick) {
    PopupWindow* w = create(name);
    if (!w) return nullptr;
    setText(w->title, title);
    setText(w->message, message);
    w->yesAction = std::move(yesAction);
    w->noAction = std::move(noAction);
    w->closeOnClick = closeOnClick;
    return w;
}

// Registers the popup types by name, including the container that create() takes its templates
// from.
void registerPopupComponents() {
    rt::registerComponent<PrefabContainer>("PrefabContainer");
    rt::registerComponent<PopupManager>("PopupManager");
    rt::registerComponent<PopupWindow>("PopupWindow");
    rt::registerComponent<InfoPopup>("InfoPopup");
    rt::registerComponent<PopupClose>("PopupClose");
    rt::registerComponent<OnPopUpClick>("OnPopUpClick");
}
