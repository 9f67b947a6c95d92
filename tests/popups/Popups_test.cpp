/*
 * Opens popups from their templates on a simulated screen, clicks them or presses keys, and checks
 * callbacks, sounds, layout and colours. Time moves when a test steps the runtime: a popup gets a
 * frame before it is clicked, and one that was closed is gone after the next frame. Tests that
 * watch a popup close hold it in a Ref, which turns false once the popup is destroyed, where a raw
 * pointer would dangle. Sounds are observed through the global event manager, so the listener has
 * to sign off before it dies.
 */
#include <gtest/gtest.h>

#include "core/events/EventManager.h"
#include "core/events/Events.h"
#include "core/popups/InfoPopup.h"
#include "core/popups/PopupClose.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/base/Log.h"
#include "tests/audio/SoundFiles.h"
#include "tests/popups/PopupHarness.h"
#include "tests/ui/Golden.h"

using namespace rt;

namespace {

// Hears the click sounds the popups ask for.
struct SoundEar {
    int count = 0;
    // Starts as true, so a false reading can come only from an event that was heard.
    bool lastHadClip = true;
    // Registers its own address with the global manager. The object must therefore stay where it
    // was made, and the destructor must remove it, or later events would reach a dead listener.
    SoundEar() { EventManager::Instance().AddListener(this, &SoundEar::onSound); }
    ~SoundEar() { EventManager::Instance().RemoveListener(this, &SoundEar::onSound); }
    void onSound(SoundClipEvent& e) {
        ++count;
        lastHadClip = e.audioClip != nullptr;
    }
};

// Takes a pointer to member, so the caller picks the button, as in buttonNode(w,
// &PopupWindow::cancel). Both the window and that button must exist.
Node* buttonNode(PopupWindow* w, Ref<Button> PopupWindow::*part) {
    return &((*w).*part)->node();
}

} // namespace

TEST(Popups, ANoticeShowsItsTextAndClosesItselfAfterItsDelay) {
    test::PopupScreen s;
    // The last argument is the delay in seconds; with 0, as used further down, the popup stays
    // until something closes it.
    Ref<PopupWindow> w = s.manager->popUp("NotifyPopup", "All lessons downloaded!", 3);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->info->text, "All lessons downloaded!");
    EXPECT_EQ(w->node().scene(), s.h.runtime.activeScene()) << "made in the active scene";
    // 2.9 seconds, then 0.2 more, put the checks at 2.9 and 3.1, on either side of the 3-second
    // delay and clear of frame rounding.
    s.h.runtime.runFor(2.9);
    EXPECT_TRUE(w.alive());
    s.h.runtime.runFor(0.2);
    EXPECT_FALSE(w) << "closed after 3 seconds";
}

TEST(Popups, YesRunsTheActionAndClosesUnlessTheFormMustStayOpen) {
    test::PopupScreen s;
    SoundEar ear;
    int sent = 0;
    Ref<PopupWindow> form = s.manager->popUp(
        "MailPopup", "Send your score", [&] { ++sent; }, false);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title->text, "Send your score");
    s.h.runtime.frame();
    s.h.pointer.click(form->yes->node());
    // The action has run by the time the click returns; no frame is needed for it, unlike for the
    // closing.
    EXPECT_EQ(sent, 1);
    s.h.runtime.frame();
    EXPECT_TRUE(form.alive()) << "closeOnClick false: the form stays open";
    EXPECT_EQ(ear.count, 1);
    // The form does not close on its yes button, so the code that opened it has to destroy it.
    form->destroy();
    s.h.runtime.frame();
    EXPECT_FALSE(form);

    int yes = 0, no = 0;
    // With two callbacks the first belongs to yes and the second to no. The counters are separate
    // so that a swap would be noticed.
    Ref<PopupWindow> q = s.manager->popUp(
        "actionPopup2", "No internet connection found!",
        "Probably a network error has occurred. Do you want to retry?", [&] { ++yes; }, [&] { ++no; }, true);
    ASSERT_TRUE(q);
    s.h.runtime.frame();
    s.h.pointer.click(q->no->node());
    EXPECT_EQ(no, 1);
    EXPECT_EQ(yes, 0);
    s.h.runtime.frame();
    EXPECT_FALSE(q);
}

TEST(Popups, CancelClosesWithoutAnyActionButStillPlaysTheClickSound) {
    test::PopupScreen s;
    SoundEar ear;
    int yes = 0;
    Ref<PopupWindow> w = s.manager->popUp(
        "ActionPopup", "Delete Group 1", "Do you want to delete Group 1?", [&] { ++yes; }, true);
    ASSERT_TRUE(w);
    s.h.runtime.frame();
    s.h.pointer.click(w->cancel->node());
    s.h.runtime.frame();
    EXPECT_FALSE(w);
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(ear.count, 1);
    EXPECT_FALSE(ear.lastHadClip) << "no click handed over: the buttons ask for a click without a clip";

    // Once a screen hands the popup manager its click, every popup button sounds with it.
    auto clip = rt::AudioClip::decode(test::makeWav(0.1), "sounds/fx_click.wav");
    ASSERT_TRUE(clip) << clip.error();
    // Set before the next popup is opened, so that popup's buttons have a clip to send.
    s.manager->clickSound = *clip;
    Ref<PopupWindow> asked = s.manager->popUp("ActionPopup", "Reset", "", nullptr, true);
    s.h.runtime.frame();
    s.h.pointer.click(asked->cancel->node());
    s.h.runtime.frame();
    // The ear has been listening since the start: one click from the first popup and one from
    // this.
    EXPECT_EQ(ear.count, 2);
    EXPECT_TRUE(ear.lastHadClip);

    // A yes button without an action only closes.
    Ref<PopupWindow> bare = s.manager->popUp("ActionPopup", "Reset", "", nullptr, true);
    s.h.runtime.frame();
    s.h.pointer.click(bare->yes->node());
    s.h.runtime.frame();
    EXPECT_FALSE(bare);
}

TEST(Popups, EscapeDoesWhatThePopupsOwnWayOutDoes) {
    // Escape presses cancel, else no; a notice closes at once; a waiting notice stays. Either way the key
    // stops at the popup.
    test::PopupScreen s;
    SoundEar ear;
    // Returns true when the key got past the popups. The key state is read after a frame but
    // before the release, while an unconsumed press still shows. The frame after the release lets
    // the next call count as a new press.
    auto escape = [&] {
        s.h.input().pressKey(Key::Escape);
        s.h.runtime.frame();
        bool reachedScreen = s.h.input().keyDown(Key::Escape);
        s.h.input().releaseKey(Key::Escape);
        s.h.runtime.frame();
        return reachedScreen;
    };
    int yes = 0, no = 0;
    Ref<PopupWindow> form = s.manager->popUp(
        "MailPopup", "Send your score", [&] { ++yes; }, false);
    s.h.runtime.frame();
    EXPECT_FALSE(escape());
    EXPECT_FALSE(form) << "cancel closed the form";
    EXPECT_EQ(ear.count, 1) << "with its click";

    Ref<PopupWindow> q = s.manager->popUp(
        "actionPopup2", "No internet connection found!", "Retry?", [&] { ++yes; }, [&] { ++no; }, true);
    s.h.runtime.frame();
    EXPECT_FALSE(escape());
    EXPECT_FALSE(q);
    EXPECT_EQ(no, 1) << "no cancel button: the no button's action";
    EXPECT_EQ(yes, 0);

    Ref<PopupWindow> notice = s.manager->popUp("NotifyPopup", "Lessons deleted!", 3);
    s.h.runtime.frame();
    EXPECT_FALSE(escape());
    EXPECT_FALSE(notice) << "a notice that closes by itself closes at once";

    // No delay and no text: this popup waits for its caller, so Escape must neither close it nor
    // reach the screen behind it.
    Ref<PopupWindow> waiting = s.manager->popUp("InfoPopup", "", 0);
    s.h.runtime.frame();
    EXPECT_FALSE(escape()) << "nothing behind a waiting notice quits";
    EXPECT_TRUE(waiting.alive());
    waiting->destroy();
    s.h.runtime.frame();
    EXPECT_TRUE(escape()) << "no popup: the screen's own Escape";
}

TEST(Popups, AnUnknownTemplateYieldsNoPopupAndSaysSo) {
    test::PopupScreen s;
    // The capture has to exist before popUp is called, or the message would be missed.
    LogCapture log;
    EXPECT_EQ(s.manager->popUp("NoSuchPopup", "x", 0), nullptr);
    EXPECT_TRUE(log.contains("no template named \"NoSuchPopup\"")) << log.text();
    EXPECT_EQ(s.manager->popUp(
                  "actionpopup", "t", [] {}, true),
              nullptr)
        << "names match exactly";
}

TEST(Popups, APopupMadeWhileNoDispatcherExistsIsStillClickable) {
    test::PopupScreen s;
    // Turning off the canvas's dispatcher leaves none for clicks to go through, so the popup must
    // bring its own. The check on its children below confirms that it did.
    s.h.canvas.get<InputDispatcher>()->setEnabled(false);
    ASSERT_EQ(InputDispatcher::first(), nullptr);
    int yes = 0;
    Ref<PopupWindow> w = s.manager->popUp(
        "ActionPopup", "Download Lesson 2", [&] { ++yes; }, true);
    ASSERT_TRUE(w);
    EXPECT_NE(w->node().findInChildren<InputDispatcher>(), nullptr);
    s.h.runtime.frame();
    s.h.pointer.click(w->yes->node());
    EXPECT_EQ(yes, 1);
}

TEST(Popups, TheWaitingPopupSpinsUntilItHasProgressText) {
    test::PopupScreen s;
    Ref<PopupWindow> w = s.manager->popUp("InfoPopup", "", 0);
    ASSERT_TRUE(w);
    auto* ip = w->node().get<InfoPopup>();
    Node* spinner = ip->loader->child(0);
    s.h.runtime.frame();
    float before = spinner->localEuler().z;
    s.h.runtime.runFrames(6);
    EXPECT_TRUE(ip->loader->activeSelf());
    // Six frames at 60 per second are 0.1 s, so the spinner should have turned by a tenth of
    // rotationSpeed.
    EXPECT_NEAR(spinner->localEuler().z - before, ip->rotationSpeed * 6 / 60.0f, 0.5f);
    // Any text in the info label ends the waiting look: on the next frame the loader is switched
    // off.
    w->info->setText("Downloading 42%");
    s.h.runtime.frame();
    EXPECT_FALSE(ip->loader->activeSelf());
}

TEST(Popups, CloseHelpersDestroyThePopupOrHideThePanel) {
    test::PopupScreen s;
    Ref<PopupWindow> w = s.manager->popUp("ManualPopup", "", 0);
    ASSERT_TRUE(w);
    Node& closer = s.h.box(w->node(), "X", {800, 400}, {60, 60});
    closer.add<Button>();
    // This helper destroys the whole popup, including the button that was clicked, so closer must
    // not be used after the frame that follows.
    closer.add<PopupClose>().popup = &w->node();
    Node& panel = s.h.box(s.h.canvas, "InfoPanel", {0, 0}, {400, 300});
    Node& hide = s.h.box(panel, "Hide", {0, 0}, {60, 60});
    hide.add<Button>();
    // This one hides the panel and leaves it in place, so the panel can still be asked for its
    // state, and that without another frame.
    hide.add<OnPopUpClick>().popUpPanel = &panel;
    s.h.runtime.frame();
    s.h.pointer.click(closer);
    s.h.runtime.frame();
    EXPECT_FALSE(w);
    s.h.pointer.click(hide);
    EXPECT_FALSE(panel.activeSelf());
}

TEST(Popups, ASecondManagerGivesWayToTheFirst) {
    test::PopupScreen s;
    Node& extra = s.h.scene.addRoot("MorePopups");
    extra.add<PopupManager>();
    // The second manager is removed together with its node, so the reference extra is dead after
    // this frame.
    s.h.runtime.frame();
    EXPECT_EQ(PopupManager::Instance(), s.manager);
    EXPECT_EQ(s.h.scene.root("MorePopups"), nullptr);
}

TEST(Popups, EveryTemplateFitsAWideScreenAndAPhoneHeldEitherWay) {
    // 2340x1080 and 1080x2340 are one phone held both ways; the narrowest screen is 720 wide.
    for (Vec2 screen :
         {Vec2{1920, 1080}, Vec2{1280, 800}, Vec2{2340, 1080}, Vec2{1080, 2340}, Vec2{720, 1560}}) {
        test::PopupScreen s(screen);
        for (const std::string& name : popupTemplateNames()) {
            Ref<PopupWindow> w = s.manager->popUp(name, "Progress 10%", 0);
            ASSERT_TRUE(w) << name;
            s.h.runtime.frame();
            Node* panel = w->node().child("Panel");
            ASSERT_NE(panel, nullptr) << name;
            // Bounds and screen size share the same pixel units, so the panel fits when its edges
            // lie between 0 and the screen's width and height.
            RectF b = worldBounds(*panel, panel->worldMatrix());
            EXPECT_GE(b.x, 0) << name << " at " << screen.x << "x" << screen.y;
            EXPECT_GE(b.y, 0) << name << " at " << screen.x << "x" << screen.y;
            EXPECT_LE(b.x + b.w, screen.x) << name << " at " << screen.x << "x" << screen.y;
            EXPECT_LE(b.y + b.h, screen.y) << name << " at " << screen.x << "x" << screen.y;
            // Every button lies inside its panel, so none is cut off.
            std::vector<Button*> buttons;
            panel->findAllInChildren(buttons);
            for (Button* btn : buttons) {
                RectF bb = worldBounds(btn->node(), btn->node().worldMatrix());
                // Both rectangles are upright, so two opposite corners inside the panel mean that
                // the whole button is inside.
                EXPECT_TRUE(b.contains(bb.min()) && b.contains(bb.max())) << name << "/" << btn->name();
            }
            // Cleared away before the next template, so popups do not pile up on one screen.
            w->destroy();
            s.h.runtime.frame();
        }
    }
}

TEST(Popups, CallersRelabelTheButtonsOfTheTemplate) {
    test::PopupScreen s;
    PopupWindow* w = s.manager->popUp(
        "ActionPopup", "Download Lesson 3", "Do you want to download Lesson 3?", [] {}, true);
    ASSERT_NE(w, nullptr);
    Text* no = PopupWindow::labelOf(w->cancel.get());
    Text* yes = PopupWindow::labelOf(w->yes.get());
    ASSERT_TRUE(no && yes);
    EXPECT_EQ(no->text, "Cancel");
    no->setText("No");
    yes->setText("Yes");
    // Reached by path from the button's node instead of through labelOf, which shows that the
    // label on the button itself was changed.
    EXPECT_EQ(buttonNode(w, &PopupWindow::cancel)->findPath("Label")->get<Text>()->text, "No");
    // The template itself keeps its labels for the next popup.
    PopupWindow* again = s.manager->popUp(
        "ActionPopup", "t", "m", [] {}, true);
    EXPECT_EQ(PopupWindow::labelOf(again->cancel.get())->text, "Cancel");
}

TEST(Popups, GoldenQuestionOverAScreen) {
    // Drawing has to be asked for: the screen's default is Draw::No, and this test reads pixels.
    test::PopupScreen s({960, 540}, test::Draw::Yes);
    ASSERT_NE(s.h.renderer, nullptr);
    s.h.ui.clearColor = Color::bytes(180, 210, 235);
    s.h.boxAt(s.h.canvas, "Menu", {40, 40, 300, 460}, Color::bytes(250, 250, 250));
    PopupWindow* w = s.manager->popUp(
        "ActionPopup", "Download Lesson 1", "Do you want to download Lesson 1?", [] {}, true);
    ASSERT_NE(w, nullptr);
    // Relabelled before the frames below, so the picture that is compared shows No and Yes.
    PopupWindow::labelOf(w->cancel.get())->setText("No");
    PopupWindow::labelOf(w->yes.get())->setText("Yes");
    s.h.runtime.frame();
    s.h.runtime.frame();
    test::expectGolden(s.h.renderer->readPixels(), "popups", "question_popup");
}

// A message too long for its box shrinks until it fits, wrapped between words only; a button label too
// long for its button shrinks onto one line instead of breaking inside the word.
TEST(Popups, ALongMessageOrLabelShrinksToStayWholeInItsBox) {
    test::PopupScreen s;
    std::string message = "This lesson could not be installed:";
    for (int i = 0; i < 4; ++i)
        message += " the folder /home/learner/.local/share/tetradio/sample/L3 cannot be written";
    PopupWindow* w = s.manager->popUp(
        "ActionPopup", "Install", message, [] {}, true);
    ASSERT_NE(w, nullptr);
    Text* yes = PopupWindow::labelOf(w->yes.get());
    ASSERT_NE(yes, nullptr);
    // Twelve letters without a space: there is no place to wrap, so shrinking is the one way to
    // keep it on a single line.
    yes->setText("Ξαναδοκίμασε");
    s.h.runtime.frame();
    s.h.runtime.frame();
    for (Text* t : {w->message.get(), yes}) {
        const TextLayout& l = t->layout();
        // Strictly smaller, so the test would also fail if the text happened to fit at its full
        // size and proved nothing.
        EXPECT_LT(l.size, t->fontSize) << t->text;
        // The small margin allows for rounding in the float layout.
        EXPECT_LE(l.preferredHeight, t->node().rect().h + 0.01f) << t->text;
        // Starts at the second line, as the first has no character before it. A break is good when
        // the space ends the previous line or begins this one. In "be installed", a line may start
        // at the i, which follows a space, but not at the n after it.
        for (size_t k = 1; k < l.lines.size(); ++k) {
            size_t first = size_t(l.lines[k].first);
            EXPECT_TRUE(l.chars[first - 1].cp == ' ' || l.chars[first].cp == ' ')
                << t->text << ": line " << k << " starts inside a word";
        }
    }
    EXPECT_EQ(yes->layout().lines.size(), 1u);
}

namespace {

// Relative luminance of an sRGB colour with channels from 0 to 1: each channel is made linear,
// then weighted. The weights add up to 1, so white gives 1 and black 0, while a grey of 0.5 gives
// about 0.21. Alpha is ignored, so blend first.
float luminance(Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

} // namespace

// Every text of every popup reads on the face it lies on (its own node's or the nearest parent's
// image): 4.5:1, or 3:1 for large text as the default 1280 x 720 window shows it (36 units, bold 28).
TEST(Popups, EveryTextReadsOnItsFace) {
    test::PopupScreen s;
    for (const std::string& name : popupTemplateNames()) {
        Ref<PopupWindow> w = s.manager->popUp(name, "Progress 10%", 0);
        ASSERT_TRUE(w) << name;
        s.h.runtime.frame();
        std::vector<Text*> texts;
        w->node().findAllInChildren(texts);
        for (Text* t : texts) {
            Image* face = nullptr;
            // Climbs from the text's own node to the root and stops at the first nearly opaque
            // image. More transparent images are passed over, as what lies behind them would show
            // through.
            for (Node* n = &t->node(); n && !face; n = n->parent())
                if (auto* img = n->get<Image>(); img && img->color.a >= 0.99f) face = img;
            // Skips text with no face to measure against and text that is fully transparent.
            if (!face || t->color.a <= 0) continue;
            // Translucent text is seen mixed with its face: black at alpha 0.5 on white reads as
            // mid grey, so that mix is what gets measured.
            Color ink = lerp(face->color, t->color, t->color.a);
            float a = luminance(ink), b = luminance(face->color);
            // The lighter value goes on top, so the ratio is at least 1 whichever of the two is
            // darker. Black on white gives 1.05 / 0.05 = 21.
            float ratio = (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
            // Text that may shrink is judged at its smallest size. With fontSize 40 and
            // minFontSize 30 the size is 30: large if bold, so 3:1 is enough, otherwise 4.5:1 is
            // required.
            float size = t->minFontSize > 0 ? std::min(t->fontSize, t->minFontSize) : t->fontSize;
            bool large = size >= 36 || (t->bold && size >= 28);
            EXPECT_GE(ratio, large ? 3.0f : 4.5f)
                << name << ": \"" << t->text << "\" (" << t->node().name() << ")";
        }
        w->destroy();
        s.h.runtime.frame();
    }
}
