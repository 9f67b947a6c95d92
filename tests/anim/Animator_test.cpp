/*
 * Tests the animator by stepping a small scene on a virtual clock and checking states, poses and
 * fired events; the later tests call the controller parser, the track sampler and the asset
 * decoder directly. World builds a Player with an Arm child, an EventLog and an Animator running
 * the kKick controller, then runs one frame, so a test starts with Idle already entered. Clip
 * events reach EventLog::Mark by name, which lets tests compare their order and times.
 */
#include "runtime/anim/Animator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/base/Log.h"
#include "runtime/bundle/AssetTypes.h"
#include "runtime/scene/Fields.h"
#include "tests/support/SceneHarness.h"

using rt::Animator;
using rt::AnimatorController;

namespace {

// A kick that moves the node 100 units right in one second, an idle pose, and a goal reached by trigger.
const char* kKick = R"({
  "parameters": [ {"name": "Shoot", "type": "trigger"}, {"name": "open", "type": "bool"},
                  {"name": "level", "type": "int", "default": 2} ],
  "defaultState": "Idle",
  "states": [ {"name": "Idle", "clip": "idle"}, {"name": "Kick", "clip": "kick"},
              {"name": "Open", "clip": "idle"}, {"name": "Broken", "clip": "nothing"} ],
  "transitions": [ {"from": "*", "to": "Kick", "conditions": [{"param": "Shoot"}]},
                   {"from": "Kick", "to": "Idle", "exitTime": 1},
                   {"from": "Idle", "to": "Open", "conditions": [{"param": "open", "op": "true"},
                                                                {"param": "level", "op": "greater", "value": 1}]} ],
  "clips": [
    {"name": "idle", "loop": true, "length": 1,
     "tracks": [{"path": "Arm", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 0, 90]}]}],
     "events": [{"time": 0, "method": "Mark", "text": "idle"}]},
    {"name": "kick", "length": 1,
     "tracks": [{"property": "position", "keys": [{"t": 0, "v": [0, 0]}, {"t": 1, "v": [100, 0]}]}],
     "events": [{"time": 0.5, "method": "Mark", "text": "half"}, {"time": 1, "method": "Mark", "text": "end"}]}
  ] })";

// Records every event call with the clock time it came at.
class EventLog : public rt::Component {
public:
    std::vector<std::pair<std::string, double>> calls;
    // The name must equal the "method" text in kKick's events, or the calls would not arrive here.
    static void methods(rt::MethodList<EventLog>& m) { m("Mark", &EventLog::Mark); }
    void Mark(std::string what) { calls.emplace_back(what, runtime().clock().time()); }
};

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. Callers
// get null after a failed parse.
std::shared_ptr<AnimatorController> controller(const char* json) {
    auto c = AnimatorController::parse(json, "kick.json");
    EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error());
    return c.ok() ? c.value() : nullptr;
}

// The raw pointers refer to objects in the harness's scene, so they are good only as long as h
// lives.
struct World {
    test::SceneHarness h;
    rt::Node* player = nullptr;
    rt::Node* arm = nullptr;
    Animator* animator = nullptr;
    EventLog* log = nullptr;

    explicit World(const char* json = kKick, bool rootMotion = false) {
        rt::registerComponent<EventLog>("EventLog");
        player = &h.addScene("Game").addRoot("Player");
        arm = &player->addChild("Arm");
        log = &player->add<EventLog>();
        animator = &player->add<Animator>();
        animator->applyRootMotion = rootMotion;
        animator->setController(controller(json));
        // Enters the default state and fires Idle's event at time 0, so tests that count events
        // clear the log first.
        h.runtime.frame();
    }
    void runFor(double seconds) { h.runtime.runFor(seconds); }
};

} // namespace

// Kick is entered from "*", which includes Kick itself. A trigger that stayed set would restart
// the clip again and again, and its end would never come.
TEST(Animator, ATriggerMovesToItsStateAndTheClipEndReturnsToIdle) {
    World w;
    EXPECT_EQ(w.animator->currentState(), "Idle");
    w.animator->SetTrigger("Shoot");
    w.h.runtime.frame();
    EXPECT_EQ(w.animator->currentState(), "Kick");
    w.runFor(0.5);
    EXPECT_EQ(w.animator->currentState(), "Kick") << "the trigger was used up, so Kick does not start over";
    // Now 1.1 s in, past the exit at 1 s. Idle animates only the Arm, so nothing moves the player
    // back from x = 100.
    w.runFor(0.6);
    EXPECT_EQ(w.animator->currentState(), "Idle");
    EXPECT_NEAR(w.player->localPosition().x, 100, 1e-3) << "the kick's last pose stays";
}

TEST(Animator, FlagsAndIntegersDecideTogether) {
    World w;
    w.animator->SetBool("open", true);
    // Set before the next frame because level defaults to 2, which would already satisfy "greater
    // than 1" and open at once.
    w.animator->SetInteger("level", 1);
    w.runFor(0.2);
    EXPECT_EQ(w.animator->currentState(), "Idle");
    // 1 > 1 failed above although the flag was set; 3 > 1 holds, so a single frame is enough.
    w.animator->SetInteger("level", 3);
    w.h.runtime.frame();
    EXPECT_EQ(w.animator->currentState(), "Open");
    EXPECT_TRUE(w.animator->GetBool("open"));
    EXPECT_EQ(w.animator->GetInteger("level"), 3);
}

TEST(Animator, EventsCallTheirMethodAtTheirClipTimeOnTheVirtualClock) {
    World w;
    w.log->calls.clear();
    const double start = w.h.runtime.clock().time();
    w.animator->Play("Kick");
    // Long enough for Kick's end at 1 s and the return to Idle, but too short for Idle's second
    // pass, which would add a fourth event.
    w.runFor(1.2);
    ASSERT_EQ(w.log->calls.size(), 3u); // half, end, then Idle's event at its time 0
    EXPECT_EQ(w.log->calls[0].first, "half");
    // Frames are 1/60 s: the event fires on the first frame at or past 0.5 s into the clip.
    const double step = w.h.runtime.clock().virtualStep();
    // The small tolerance absorbs rounding in the summed frame times. With the upper bound of two
    // frames, the event must come between 0.5 s and about 0.533 s.
    EXPECT_GE(w.log->calls[0].second - start, 0.5 - 1e-9);
    EXPECT_LT(w.log->calls[0].second - start, 0.5 + 2 * step);
    EXPECT_EQ(w.log->calls[1].first, "end");
    EXPECT_EQ(w.log->calls[2].first, "idle");
}

TEST(Animator, ALoopingClipFiresItsEventsOnEveryPass) {
    World w;
    w.log->calls.clear();
    w.runFor(3.05);
    EXPECT_EQ(w.log->calls.size(), 3u); // passes starting at 1, 2 and 3 s
    // The arm turns 90 degrees a second, so 0.05 s into a pass is 4.5 degrees and each further
    // frame adds 1.5. The limit of 9 leaves room for that, while a clip held at its end would show
    // 90.
    const float z = w.arm->localEuler().z;
    EXPECT_TRUE(z >= 0 && z < 9) << z << ": a little way into its fourth pass, not held at the end";
}

// With root motion the clip's movement is added to where the node stands: from x = 10 two kicks
// lead to 110 and then 210. y stays 5 because the clip's y does not change.
TEST(Animator, RootMotionCarriesTheMoveIntoTheNextClip) {
    {
        World w(kKick, /*rootMotion=*/true);
        w.player->setLocalPosition({10, 5, 0});
        for (int kick = 1; kick <= 2; ++kick) {
            w.animator->Play("Kick");
            // 1.1 s lets each kick finish and Idle take over, so the second kick starts from the
            // place the first one reached.
            w.runFor(1.1);
            EXPECT_NEAR(w.player->localPosition().x, 10 + 100 * kick, 1e-3) << "after kick " << kick;
            EXPECT_NEAR(w.player->localPosition().y, 5, 1e-3);
        }
    }
    // Built after the block above has destroyed the first World, so the two runtimes never exist
    // together. Here the same kick ends at 100, not 110.
    World plain;
    plain.player->setLocalPosition({10, 5, 0});
    plain.animator->Play("Kick");
    plain.runFor(1.1);
    EXPECT_NEAR(plain.player->localPosition().x, 100, 1e-3)
        << "without root motion the clip's values are absolute";
}

TEST(Animator, MissingStatesClipsAndMethodsAreLoggedOnceAndNothingBreaks) {
    // Created before the World so that messages from its set-up are captured too.
    rt::LogCapture capture;
    World w;
    w.animator->Play("Nope");
    w.animator->Play("Nope");
    w.animator->SetTrigger("Nope");
    // The state exists but its clip does not, so the state is still entered; only the clip is
    // reported.
    w.animator->Play("Broken");
    w.runFor(0.5);
    // Asked for again after frames have passed, to show that the report is not repeated later
    // either.
    w.animator->Play("Broken");
    EXPECT_EQ(w.animator->currentState(), "Broken");
    const std::string& text = capture.text();
    // Counts matches by searching on from one character past the last hit.
    const auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("no state \"Nope\""), 1u);
    EXPECT_EQ(count("no trigger \"Nope\""), 1u);
    EXPECT_EQ(count("has no clip \"nothing\""), 1u);
}

// Each case breaks one rule and lists a fragment its error must contain. The int condition without
// an "op" does not fit, although kKick's trigger condition needs none. For the unparsable text the
// fragment is just the file name.
TEST(Animator, ControllersThatNameUnknownThingsAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"clips": [{"name": "a", "tracks": [{"property": "wobble", "keys": [{"t": 0, "v": [1]}]}]}]})",
         "unknown property \"wobble\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "B"}]})", "unknown state \"B\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"param": "x"}]}]})",
         "unknown parameter \"x\""},
        {R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "A"}],
             "transitions": [{"to": "A", "conditions": [{"param": "n"}]}]})",
         "does not fit"},
        {R"({"clips": [{"name": "a", "tracks": [{"property": "position", "keys": [{"t": 0, "v": [1]}]}]}]})",
         "with 1 values"},
        {R"({"states": "not a list"})", "states"},
        {R"([[[[)", "kick.json"},
    };
    for (const Case& c : cases) {
        auto parsed = AnimatorController::parse(c.json, "kick.json");
        // Fatal, because the lines below read error(), which has a meaning only for a failed
        // parse.
        ASSERT_FALSE(parsed.ok()) << c.json;
        EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << parsed.error();
        // rfind from position 0 can match only at the very start, so the message must begin with
        // the file name.
        EXPECT_EQ(parsed.error().rfind("kick.json", 0), 0u) << parsed.error();
    }
}

// InQuad squares the progress: at 1 s of 2 it is 0.5, squared 0.25, giving 25 of 100 and 12.5 of
// 50. Outside its keys a track holds the nearest one. "active" stays 1 until its key at 1 s, then
// jumps to 0. A colour with three values gets alpha 1, so halfway to alpha 0 it is 0.5.
TEST(Animator, TracksEaseBetweenKeysAndSteppedPropertiesJump) {
    auto c = controller(R"({"clips": [{"name": "a", "tracks": [
        {"property": "position", "keys": [{"t": 0, "v": [0, 0], "ease": "InQuad"}, {"t": 2, "v": [100, 50]}]},
        {"property": "active", "keys": [{"t": 0, "v": [1]}, {"t": 1, "v": [0]}]},
        {"property": "color", "keys": [{"t": 1, "v": [1, 0, 0]}, {"t": 3, "v": [0, 0, 1, 0]}]}]}]})");
    // Stops here on a null controller, which the next line would dereference.
    ASSERT_TRUE(c);
    const auto& tracks = c->clips()[0].tracks;
    struct Case {
        int track;
        float t;
        float expect[4];
    } cases[] = {
        {0, -1, {0, 0, 0}},   {0, 1, {25, 12.5f, 0}},
        {0, 2, {100, 50, 0}}, {0, 5, {100, 50, 0}},
        {1, 0.99f, {1}},      {1, 1, {0}},
        {2, 0, {1, 0, 0, 1}}, {2, 2, {0.5f, 0, 0.5f, 0.5f}},
    };
    for (const Case& k : cases) {
        float v[4];
        AnimatorController::sample(tracks[size_t(k.track)], k.t, v);
        // Compares as many values as the property has: one for active, three for position with z
        // filled in as 0, four for color. v starts uninitialised, so the rest must not be read.
        const int n = k.track == 1 ? 1 : k.track == 0 ? 3 : 4;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(v[i], k.expect[i], 1e-4) << "track " << k.track << " at " << k.t;
    }
    // The last keys lie at 2, 1 and 3 s, so the longest track decides.
    EXPECT_FLOAT_EQ(c->clips()[0].length, 3) << "without a length, a clip lasts to its last key";
}

// Looks the decoder up by C++ type and feeds it raw bytes. Good JSON must decode, and the error
// for broken input must carry the asset's name.
TEST(Animator, ControllersComeFromBundlesAsAnAssetTypeOfTheirOwn) {
    const rt::AssetType* type = rt::AssetTypes::instance().find(typeid(AnimatorController));
    ASSERT_NE(type, nullptr);
    const std::string json = kKick;
    auto made = type->decode(std::vector<std::uint8_t>(json.begin(), json.end()), "anims/kick.json");
    ASSERT_TRUE(made.ok());
    auto broken = type->decode(std::vector<std::uint8_t>{'{', 'x'}, "anims/broken.json");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("anims/broken.json"), std::string::npos);
}
