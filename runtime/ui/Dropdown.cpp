/*
 * Keeps a chosen index in step with a caption and opens a temporary list of toggles for picking
 * another. show() copies the template, moves the copy under the outermost canvas, clones its item
 * once per option and wires each clone to setValue() and hide(). m_list tells whether the list is
 * open; hide() also runs on a blocker click and on deactivation.
 */
#include "runtime/ui/Dropdown.h"

#include <algorithm>

#include "runtime/base/Log.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Toggle.h"

namespace rt {

namespace {
// The path of `n` below `root`, as names ("Viewport/Content/Item").
std::string relativePath(const Node& n, const Node& root) {
    std::string p;
    for (const Node* x = &n; x && x != &root; x = x->parent())
        p = p.empty() ? x->name() : x->name() + "/" + p;
    return p;
}
Node* topCanvasOf(Node& n) {
    Node* top = nullptr;
    // Does not stop at the first canvas: later matches overwrite earlier ones, so nested canvases
    // give the outermost.
    for (Node* x = &n; x; x = x->parent())
        if (x->get<Canvas>()) top = x;
    return top;
}
} // namespace

void Dropdown::setValue(int v) {
    set(v, true);
}
void Dropdown::setValueWithoutNotify(int v) {
    set(v, false);
}

void Dropdown::set(int v, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0. The empty case is separate because clamp
    // needs an upper bound not below the lower one.
    v = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    bool changed = v != value;
    value = v;
    refreshShownValue();
    if (changed && notify) onValueChanged.invoke(value);
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts)
        options.push_back({t, {}});
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options.clear();
    value = 0;
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (Text* c = captionText.get())
        c->setText(value >= 0 && value < int(options.size()) ? options[size_t(value)].text : std::string());
}

void Dropdown::onPointerClick(PointerEventData& e) {
    if (e.button != 0 || !isActiveAndEnabled() || !isInteractable()) return;
    if (isExpanded())
        hide();
    else
        show();
}

void Dropdown::show() {
    if (isExpanded() || !isActiveAndEnabled()) return;
    Node* tmpl = listTemplate.get();
    if (!tmpl) {
        logWarning("dropdown ", node().path(), ": no list template");
        return;
    }
    // The template is normally inactive, so inactive nodes must be searched too.
    Toggle* itemToggle = tmpl->findInChildren<Toggle>(Inactive::Include);
    if (!itemToggle || !tmpl->parent()) {
        logWarning("dropdown ", node().path(), ": the list template has no item with a toggle");
        return;
    }
    Node* canvas = topCanvasOf(node());
    Node* over = canvas ? canvas : tmpl->parent();

    // A transparent blocker over the whole canvas closes the list when clicked beside it.
    Node& blocker = over->addChild("Blocker");
    blocker.setAnchors({0, 0}, {1, 1});
    blocker.setSizeDelta({0, 0});
    auto& shade = blocker.add<Image>();
    shade.color = Color::clear();
    blocker.add<Button>().onClick.add([this] { hide(); }, this);
    m_blocker = &blocker;

    // itemToggle and itemText belong to the template, so their places are kept as name paths and
    // looked up again in the copies.
    std::string itemPath = relativePath(itemToggle->node(), *tmpl);
    std::string textPath = itemText ? relativePath(itemText->node(), itemToggle->node()) : std::string();
    // Created beside the template, then moved with its world placement kept, so it opens where the
    // template stands.
    Node& list = instantiate(*tmpl, tmpl->parent());
    list.setName("Dropdown List");
    list.setParent(over, KeepWorld::Yes);
    list.setActive(true);
    m_list = &list;

    Node* item = list.findPath(itemPath);
    if (!item || !item->parent()) return;
    Node* itemParent = item->parent();
    for (int i = 0; i < int(options.size()); ++i) {
        Node& copy = instantiate(*item, itemParent);
        copy.setName("Item " + std::to_string(i) + ": " + options[size_t(i)].text);
        copy.setActive(true);
        // An empty path, from no itemText or one on the toggle's own node, falls back to the first
        // Text found in the copy.
        Node* textNode = textPath.empty() ? nullptr : copy.findPath(textPath);
        if (Text* t = textNode ? textNode->get<Text>() : copy.findInChildren<Text>())
            t->setText(options[size_t(i)].text);
        if (auto* toggle = copy.get<Toggle>()) {
            // Cleared before the state is set, so set() applies no group rules to the initial
            // mark.
            toggle->group.reset();
            toggle->setIsOnWithoutNotify(i == value);
            // The bool is ignored: clicking the option already chosen turns its toggle off, yet
            // must still keep value i and close the list.
            toggle->onValueChanged.add(
                [this, i](bool) {
                    setValue(i);
                    hide();
                },
                this);
        }
    }
    // The item was only the pattern for the copies; hidden, it does not show as an extra option.
    item->setActive(false);
    rebuildLayoutImmediate(list);
    if (Runtime::exists()) Runtime::current().markDirty();
}

void Dropdown::hide() {
    if (Node* l = m_list.get()) l->destroy();
    if (Node* b = m_blocker.get()) b->destroy();
    // Cleared at once, so isExpanded() is false as soon as this returns. Calling hide() with
    // nothing open does no harm.
    m_list.reset();
    m_blocker.reset();
}

// The caption is left as the scene or the code wrote it until the value or the options change.
void Dropdown::onActivated() {
    Selectable::onActivated();
}

void Dropdown::onDeactivated() {
    // The list and blocker sit under the canvas rather than under this node, so they would
    // otherwise stay open without their dropdown.
    hide();
    Selectable::onDeactivated();
}

} // namespace rt
