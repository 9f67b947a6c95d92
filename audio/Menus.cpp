/*
 * Reacts to clicks on small screen controls, keeps the picture at 16:9 and triggers background
 * animations. The button components subscribe to the button on their own node when activated and
 * unsubscribe by owner when deactivated; their click handlers send a clip over the event bus, then
 * change what is shown. InfoButton and InfoPanel share the infoShow flag of the activity record,
 * so the first to open by itself keeps the other from doing so, and each holds one routine handle
 * for its pending close. The background drivers run on timers and take their random choices from
 * the generator in ambience.
 */
#include "audio/Menus.h"

#include <random>

#include "core/events/EventManager.h"
#include "core/events/Events.h"
#include "core/popups/PopupManager.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"

// Sections: shared - info button - info panel - help and settings - about tabs - camera aspect -
// background animations - registration.

namespace {

void playClick(const rt::Asset<rt::AudioClip>& clip) {
    EventManager::Instance().Dispatch(SoundClipEvent(clip.value));
}

template <class C>
void listenToButton(C* c) {
    // The listener holds a bare pointer to the component. Passing c as its owner is what lets
    // stopListening find and remove it again.
    if (auto* b = c->template get<rt::Button>()) b->onClick.add([c] { c->OnClick(); }, c);
}

template <class C>
void stopListening(C* c) {
    if (auto* b = c->template get<rt::Button>()) b->onClick.removeOwner(c);
}

// Searches inactive nodes too, because the text may sit in a bubble that is hidden when its text
// is set. A null or childless node gives null, so callers can pass bubble() unchecked.
rt::Text* textUnder(rt::Node* n) {
    if (!n || n->childCount() == 0) return nullptr;
    return n->child(0)->findInChildren<rt::Text>(rt::Inactive::Include);
}

} // namespace

// ---- info button ----

rt::Node* InfoButton::bubble() const {
    return node().childCount() > 0 ? node().child(0) : nullptr;
}

bool InfoButton::bubbleShown() const {
    rt::Node* b = bubble();
    return b && b->activeSelf();
}

void InfoButton::onActivated() {
    listenToButton(this);
}

void InfoButton::onDeactivated() {
    stopListening(this);
}

void InfoButton::onStart() {
    SceneData* sd = SceneData::find(runtime());
    SD = sd;
    ActivityData* activity = sd ? sd->activityData.get() : nullptr;
    if (activity)
        if (rt::Text* t = textUnder(bubble())) t->setText(activity->name);
    // toggle() flips whatever state it finds, so the bubble is forced shut first; one saved as
    // visible would otherwise be closed by the automatic opening below.
    if (rt::Node* b = bubble()) b->setActive(false);
    // The instructions open by themselves only the first time this activity is shown.
    if (activity && !activity->infoShow) {
        toggle();
        activity->infoShow = true;
    }
}

// Replaces the base's start without calling it, so SD stays empty: the text is left as the scene
// has it, and hideLater() starts counting at once instead of waiting for a template.
void InfoButtonPlaylist::onStart() {
    if (rt::Node* b = bubble()) b->setActive(false);
    toggle();
}

void InfoButton::OnClick() {
    playClick(clickSound);
    toggle();
}

void InfoButton::toggle() {
    rt::Node* b = bubble();
    if (!b) return;
    b->setActive(!b->activeSelf());
    // The pending close is dropped on every flip. Otherwise a bubble closed and reopened at second
    // 3 would be hidden by the old timer one second later.
    if (m_hide) stopRoutine(m_hide);
    m_hide = {};
    if (b->activeSelf()) m_hide = startRoutine(hideLater());
}

rt::Routine InfoButton::hideLater() {
    // The screen is shown once its template is in: the seconds count from then, however long the disk took.
    co_await rt::until([this] { return !SD || !SD->templatePending(); });
    co_await rt::seconds(kShowSeconds);
    if (rt::Node* b = bubble()) b->setActive(false);
    // Clears the handle of the routine that is ending, so the next toggle() has nothing stale to
    // stop.
    m_hide = {};
}

// ---- info panel ----

void InfoPanel::onActivated() {
    listenToButton(this);
}

void InfoPanel::onDeactivated() {
    stopListening(this);
}

void InfoPanel::onStart() {
    SceneData* sd = SceneData::find(runtime());
    SD = sd;
    ActivityData* activity = sd ? sd->activityData.get() : nullptr;
    if (activity && node().childCount() > 1)
        if (rt::Text* t = textUnder(node().child(1))) t->setText(activity->name);
    if (!animator) animator = node().findInChildren<rt::Animator>(rt::Inactive::Include);
    rt::Animator* a = animator.get();
    // Returning here leaves paramName empty, which toggle() and isOpen() take as "not ready", and
    // leaves infoShow unset because nothing was shown.
    if (!a || a->parameterCount() == 0) {
        rt::logError(name(), ": the info panel has no animator flag to open it with");
        return;
    }
    paramName = a->parameterName(0);
    // Starts from a known closed state, since toggle() below flips the flag.
    a->SetBool(paramName, false);
    if (activity && !activity->infoShow) {
        toggle();
        activity->infoShow = true;
    }
}

bool InfoPanel::isOpen() const {
    rt::Animator* a = animator.get();
    return a && !paramName.empty() && a->GetBool(paramName);
}

void InfoPanel::OnClick() {
    playClick(clickSound);
    toggle();
}

// The animator's flag is the record of open or closed: it is flipped, then read back to decide
// whether a close timer is due.
void InfoPanel::toggle() {
    rt::Animator* a = animator.get();
    if (!a || paramName.empty()) return;
    a->SetBool(paramName, !a->GetBool(paramName));
    if (m_hide) stopRoutine(m_hide);
    m_hide = {};
    if (a->GetBool(paramName)) m_hide = startRoutine(hideLater());
}

rt::Routine InfoPanel::hideLater() {
    co_await rt::seconds(float(autoHideTime));
    if (rt::Animator* a = animator.get()) a->SetBool(paramName, false);
    m_hide = {};
}

// ---- help and settings ----

void HelpButton::onActivated() {
    listenToButton(this);
}

void HelpButton::onDeactivated() {
    stopListening(this);
}

void HelpButton::OnClick() {
    playClick(clickSound);
    if (PopupManager* popups = PopupManager::Instance()) popups->popUp("ManualPopup", "", 0);
}

void SettingsButton::onActivated() {
    listenToButton(this);
}

void SettingsButton::onDeactivated() {
    stopListening(this);
}

void SettingsButton::OnClick() {
    playClick(clickSound);
    if (PopupWindow* open = settingsPopup.get()) {
        open->destroy();
        // Emptied by hand, so the next click opens a new popup without depending on when destroy()
        // takes effect.
        settingsPopup = nullptr;
        return;
    }
    // A popup that closed itself reads as empty here, so the next click opens a fresh one.
    if (PopupManager* popups = PopupManager::Instance())
        settingsPopup = popups->popUp("SettingsPopup", "Audio Settings", 0);
}

// ---- about tabs ----

void AboutMenu::onActivated() {
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { Activate(); }, this);
}

void AboutMenu::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
}

// Resets all three tabs before showing its own, so a tab need not know which one was open. The
// order matters: c_Panel and c_Button may be among those just reset.
void AboutMenu::Activate() {
    for (auto* p : {&panel1, &panel2, &panel3})
        if (rt::Node* n = p->get()) n->setActive(false);
    for (auto* b : {&button1, &button2, &button3})
        if (rt::Button* n = b->get()) n->setInteractable(true);
    if (rt::Button* b = c_Button.get()) b->setInteractable(false);
    if (rt::Node* p = c_Panel.get()) p->setActive(true);
    if (rt::ScrollView* s = _scrollRect.get()) s->setVerticalNormalizedPosition(1);
}

// ---- camera aspect ----

rt::RectF CameraAspect::viewportFor(float width, float height) {
    // A window without area would divide by zero below, so it gets the full rectangle.
    if (width <= 0 || height <= 0) return {0, 0, 1, 1};
    // Window shape relative to 16:9: below 1 is too tall, above 1 too wide.
    const float r = (width / height) / (16.0f / 9.0f);
    // Bands above and below: 1024x768 gives r = 0.75, so the picture starts at 0.125 and is 0.75
    // high, with 96 pixels of band on each side.
    if (r < 1) return {0, (1 - r) / 2, 1, r};
    // Bands left and right: 2560x1080 gives r = 4/3, so the picture starts at 0.125 and is 0.75
    // wide, 1920 pixels. At exactly 16:9 this yields the full rectangle.
    return {(1 - 1 / r) / 2, 0, 1 / r, 1};
}

void CameraAspect::onCreated() {
    // The runtime's letterbox lays every canvas in the 16:9 area; the bands are the cleared screen.
    if (!get<rt::Letterbox>()) node().add<rt::Letterbox>().aspect = 16.0f / 9.0f;
}

void CameraAspect::onUpdate() {
    rt::UiSystem* ui = rt::UiSystem::current();
    if (!ui) return;
    // Set before looking for a camera, because the bands must be black on nodes without one too.
    ui->clearColor = rt::Color::black();
    // A camera on the same node shows the world in the same 16:9 area as the canvases.
    if (auto* camera = get<rt::Camera>()) {
        const rt::Vec2 screen = ui->screenSize();
        camera->viewport = viewportFor(screen.x, screen.y);
    }
}

// ---- background animations ----

namespace ambience {

namespace {
// Seeded from the random device on first use; seedForTests() then overwrites that state, which
// makes later picks repeatable.
std::minstd_rand& generator() {
    static std::minstd_rand g{std::random_device{}()};
    return g;
}
} // namespace

void seedForTests(unsigned seed) {
    generator().seed(seed);
}

int pick(int min, int max) {
    // An empty or reversed range yields min, since the distribution requires its lower bound not
    // to exceed the upper.
    if (max <= min) return min;
    // The distribution includes its upper bound, hence max - 1: pick(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(generator());
}

} // namespace ambience

// The list is taken once, inactive animators included; those added under the node later are not
// picked.
void BGAnimController::onCreated() {
    std::vector<rt::Animator*> found;
    node().findAllInChildren<rt::Animator>(found, rt::Inactive::Include);
    animators.clear();
    for (auto* a : found)
        animators.push_back(a);
}

void BGAnimController::onStart() {
    if (animators.empty()) return;
    invokeRepeating("PlayAnimations", 2, delay);
}

void BGAnimController::PlayAnimations() {
    if (animators.empty()) return;
    int pick = ambience::pick(0, int(animators.size()));
    // An animator that has gone since the list was made costs one turn: nothing else is picked in
    // its place.
    if (rt::Animator* a = animators[size_t(pick)].get()) a->Play("Anim", 0);
    if (rt::Animator* s = secAnimator.get()) s->Play("Anim", 0);
}

void BGAnimatorController::countParameters() {
    if (!animator) animator = get<rt::Animator>();
    parameters = animator ? animator->parameterCount() : 0;
}

void BackgroundAnimatorControl::onCreated() {
    countParameters();
}

// The derived control has already counted by now and enters the loop regardless; without an
// animator its rounds fire nothing and just wait.
void BGAnimatorController::onStart() {
    if (!m_countWhenCreated) {
        countParameters();
        if (!animator) return;
    }
    startRoutine(PlayRandomClipAsync());
}

rt::Routine BGAnimatorController::PlayRandomClipAsync() {
    co_await rt::seconds(initDelay);
    for (;;) {
        rt::Animator* a = animator.get();
        if (a && parameters > 0) {
            // Trigger names count from 1 and the upper bound is exclusive: with 3 parameters,
            // pick(1, 4) gives PlayAnim1 to PlayAnim3. This relies on every parameter being such a
            // trigger.
            int k = ambience::pick(1, parameters + 1);
            a->SetTrigger("PlayAnim" + std::to_string(k));
        }
        // The animator needs a frame to act on the trigger; read at once, the length would be that
        // of the state being left.
        co_await rt::nextFrame();
        // Fetched again because the animator may have been destroyed during the wait. The length
        // is then 0 and only delay paces the loop.
        a = animator.get();
        stateDuration = a ? a->currentStateLength() : 0;
        co_await rt::seconds(stateDuration);
        co_await rt::seconds(delay);
    }
}

// ---- registration ----

void registerMenuAmbienceComponents() {
    rt::registerComponent<InfoButton>("InfoButton");
    rt::registerComponent<InfoButtonPlaylist>("InfoButtonPlaylist");
    rt::registerComponent<InfoPanel>("InfoPanel");
    rt::registerComponent<HelpButton>("HelpButton");
    rt::registerComponent<SettingsButton>("SettingsButton");
    rt::registerComponent<AboutMenu>("AboutMenu");
    rt::registerComponent<CameraAspect>("CameraAspect");
    rt::registerComponent<BGAnimController>("BGAnimController");
    rt::registerComponent<BGAnimatorController>("BGAnimatorController");
    rt::registerComponent<BackgroundAnimatorControl>("BackgroundAnimatorControl");
}
