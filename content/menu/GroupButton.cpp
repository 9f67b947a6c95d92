#include "content/menu/GroupButton.h"

#include "content/menu/LessonDownloader.h"
#include "core/events/EventManager.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

int GroupButton::activeGroup = 1;

void GroupButton::onCreated() {
    m_normalScale.clear();
    for (auto& b : buttonList) {
        rt::Vec3 s = b ? b->localScale() : rt::Vec3::one();
        m_normalScale.push_back(s.x == 0 && s.y == 0 ? rt::Vec3::one() : s);
    }
    showLook();
    if (groupID != activeGroup) return;
    openGroup();
}

void GroupButton::onActivated() {
    m_button.wire(*this, [this] { OnClick(); });
}

void GroupButton::onStart() {
    // The controls that take the group come to life after this tab was created: tell them again.
    if (groupID == activeGroup) publishGroup();
}

void GroupButton::onUpdate() {
    // Another tab may have opened its group since: every tab follows the group that is open.
    if (m_lookOf != activeGroup) showLook();
}

void GroupButton::showLook() {
    m_lookOf = activeGroup;
    if (auto* face = get<rt::Image>()) face->setColor(groupID == activeGroup ? openColor : closedColor);
}

void GroupButton::onDeactivated() {
    m_button.unwire();
}

void GroupButton::onDestroyed() {
    runtime().tweens().stopAll();
}

void GroupButton::OnClick() {
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
    openGroup();
}

void GroupButton::openGroup() {
    activeGroup = groupID;
    showLook();
    if (alignPanel) alignPanel->setActive(true);
    publishGroup();
    showButtons();
}

void GroupButton::showButtons() {
    rt::Node* panel = alignPanel.get();
    if (!panel) return;
    rt::Tweens& tweens = runtime().tweens();
    // A group opened while the last one is still growing in takes over: the panel always shows the group
    // that was published, never the buttons of another.
    for (int i = 0; i < panel->childCount(); ++i) {
        tweens.stop(panel->child(i));
        panel->child(i)->setActive(false);
    }
    for (size_t i = 0; i < buttonList.size(); ++i) {
        rt::Node* button = buttonList[i].get();
        if (!button) continue;
        rt::Vec3 size = i < m_normalScale.size() ? m_normalScale[i] : rt::Vec3::one();
        button->setActive(true);
        button->setLocalScale(rt::Vec3::zero()); // unseen until its turn comes
        tweens.scale(*button, size, kGrowSeconds).from(rt::Vec3::zero()).delay(speed * float(i));
    }
}

void GroupButton::publishGroup() {
    setGroupEvent.packageName.clear();
    if (rt::Node* first = node().firstChild())
        if (auto* label = first->findInChildren<rt::Text>(rt::Inactive::Include))
            setGroupEvent.packageName = label->text;
    setGroupEvent.DLCList.clear();
    for (auto& b : buttonList) {
        LessonDownloader* lesson = b ? b->get<LessonDownloader>() : nullptr;
        if (!lesson) continue;
        setGroupEvent.DLCList.insert(setGroupEvent.DLCList.end(), lesson->files.begin(), lesson->files.end());
        EventManager::Instance().Dispatch(setGroupEvent);
    }
}
