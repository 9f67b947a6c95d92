/*
 * Exercises routines, the coroutines a component starts and the frame loop resumes: waiting for
 * frames, time, conditions and operations, awaiting one another, stopping and failing, along with
 * delayed calls by method name. `Worker` supplies the routines and records their progress in a log
 * or a counter. The tests advance the virtual clock by hand with `frame`, `runFrames` and
 * `runFor`, so the outcome doesn't depend on real time.
 */
#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/RoutineScheduler.h"
#include "tests/support/SceneHarness.h"

using Journal = std::vector<std::string>;

namespace {
struct Worker : rt::Component {
    Journal log;
    bool flag = false;
    int calls = 0;

    // Passes through three kinds of wait in turn. Frame numbers go into the log, so a test can pin
    // the exact frame of a resume.
    rt::Routine waits() {
        log.push_back("begin");
        co_await rt::nextFrame();
        log.push_back("frame " + std::to_string(runtime().clock().frameCount()));
        co_await rt::seconds(1.0f);
        log.push_back("second " + std::to_string(runtime().clock().frameCount()));
        co_await rt::until([this] { return flag; });
        log.push_back("flag");
    }
    // With `frames` at 0 it never suspends and finishes inside the call that started it.
    rt::Routine child(int frames) {
        log.push_back("child begin");
        for (int i = 0; i < frames; ++i)
            co_await rt::nextFrame();
        log.push_back("child end");
    }
    rt::Routine parent(int frames) {
        co_await child(frames);
        log.push_back("parent after child");
    }
    // Has no end of its own, so it can only be stopped from outside. `calls` goes up once at the
    // start and once for each resume.
    rt::Routine forever() {
        for (;;) {
            ++calls;
            co_await rt::nextFrame();
        }
    }
    rt::Routine failing() {
        co_await rt::nextFrame();
        throw std::runtime_error("broken content");
    }
    void Tick() { ++calls; }
    // Links the text "Tick" to the member function, which is what lets `invoke` take a name.
    static void methods(rt::MethodList<Worker>& m) { m("Tick", &Worker::Tick); }
    template <class V>
    void fields(V&) {}
};

// All that `waitFor` needs of an operation here is `isDone()`.
struct Op {
    bool done = false;
    bool isDone() const { return done; }
};

/// Starts a wait from its update, after that frame's routines would have run.
struct Starter : rt::Component {
    std::shared_ptr<Op> op;
    bool* after = nullptr;
    // Frames count from 1, so a `started` of 0 also means that the routine hasn't been launched
    // yet.
    uint64_t started = 0, resumed = 0;
    rt::Routine run() {
        started = runtime().clock().frameCount();
        co_await rt::waitFor(op);
        resumed = runtime().clock().frameCount();
        *after = true;
    }
    void onUpdate() override {
        // `startRoutine` runs the body up to its first wait, so `started` is set before the next
        // update looks at it and no second routine begins.
        if (!started) startRoutine(run());
    }
    template <class V>
    void fields(V&) {}
};
} // namespace

TEST(Routine, WaitsForFramesSecondsAndConditionsOnTheVirtualClock) {
    test::SceneHarness h;
    auto& w = h.root().addRoot("W").add<Worker>();
    w.startRoutine(w.waits());
    EXPECT_EQ(w.log, (Journal{"begin"})) << "runs at once up to its first wait";
    h.runtime.frame();
    h.runtime.runFor(1.0);
    // The condition is polled here with `flag` still false, so "flag" can't be logged before the
    // next frame.
    h.runtime.frame();
    w.flag = true;
    h.runtime.frame();
    // frame 1 resumes the first wait; one second of 1/60 steps later (frame 61) the second.
    EXPECT_EQ(w.log, (Journal{"begin", "frame 1", "second 61", "flag"}));
    // A finished routine leaves the scheduler by itself.
    EXPECT_EQ(h.runtime.routines().count(), 0);
}

TEST(Routine, AwaitingARoutineRunsItLikeACallAcrossFrames) {
    test::SceneHarness h;
    auto& w = h.root().addRoot("W").add<Worker>();
    w.startRoutine(w.parent(0));
    // No wait is reached with 0 frames, so all three lines are written inside `startRoutine`.
    EXPECT_EQ(w.log, (Journal{"child begin", "child end", "parent after child"})) << "no frame lost";
    w.log.clear();
    w.startRoutine(w.parent(2));
    h.runtime.frame();
    EXPECT_EQ(w.log, (Journal{"child begin"}));
    h.runtime.frame();
    // The child's two waits use up two frames; the parent then goes on in the frame in which the
    // child ends, not one later.
    EXPECT_EQ(w.log, (Journal{"child begin", "child end", "parent after child"}));
}

TEST(Routine, WaitForPollsAnOperation) {
    test::SceneHarness h;
    auto& w = h.root().addRoot("W").add<Worker>();
    auto op = std::make_shared<Op>();
    bool after = false;
    struct Local {
        // A static function with parameters, because a coroutine copies its parameters into its
        // own frame. Captures of a temporary lambda would be gone by the first resume.
        static rt::Routine run(std::shared_ptr<Op> op, bool* after) {
            co_await rt::waitFor(op);
            *after = true;
        }
    };
    w.startRoutine(Local::run(op, &after));
    h.runtime.runFrames(3);
    EXPECT_FALSE(after);
    op->done = true;
    h.runtime.frame();
    EXPECT_TRUE(after);

    // An operation already done when the wait begins still resumes on a later frame, not this one.
    after = false;
    auto& s = h.root().addRoot("S").add<Starter>();
    s.op = op;
    s.after = &after;
    h.runtime.frame();
    EXPECT_FALSE(after) << "started in this frame's update, before the routines ran";
    h.runtime.frame();
    EXPECT_TRUE(after);
    EXPECT_GT(s.resumed, s.started);
}

TEST(Routine, StoppingByHandleByOwnerAndByDeactivation) {
    test::SceneHarness h;
    auto& n = h.root().addRoot("W");
    auto& w = n.add<Worker>();
    auto handle = w.startRoutine(w.forever());
    h.runtime.runFrames(2);
    w.stopRoutine(handle);
    // Taken after the stop; an unchanged count two frames later means no further resume.
    int calls = w.calls;
    h.runtime.runFrames(2);
    EXPECT_EQ(w.calls, calls);

    w.startRoutine(w.forever());
    auto& other = h.root().addRoot("Other").add<Worker>();
    other.startRoutine(other.forever());
    w.stopAllRoutines(); // only w's
    // Both workers had one routine each, so the one left belongs to `other`.
    EXPECT_EQ(h.runtime.routines().count(), 1);

    w.startRoutine(w.forever());
    n.setActive(false);
    n.setActive(true);
    // Read after the node is active again, so any later increase would mean the routine had been
    // revived.
    calls = w.calls;
    h.runtime.runFrames(2);
    EXPECT_EQ(w.calls, calls) << "a routine ends with its node's activity";

    other.node().destroy();
    h.runtime.frame();
    // w's routine ended with the deactivation and the other one with its node, so nothing is left.
    EXPECT_EQ(h.runtime.routines().count(), 0);
}

TEST(Routine, AFailingRoutineIsLoggedAndEnds) {
    test::SceneHarness h;
    auto& w = h.root().addRoot("W").add<Worker>();
    rt::LogCapture log;
    // `failing` passes its first wait before it throws, so the exception surfaces in a frame and
    // not in this call.
    w.startRoutine(w.failing());
    h.runtime.runFrames(2);
    EXPECT_TRUE(log.contains("broken content"));
    EXPECT_EQ(h.runtime.routines().count(), 0);
}

TEST(Routine, DelayedAndRepeatingCallsByName) {
    rt::registerComponent<Worker>("RoutineTestWorker");
    test::SceneHarness h;
    auto& w = h.root().addRoot("W").add<Worker>();
    w.invoke("Tick", 0.5f);
    EXPECT_TRUE(w.isInvoking("Tick"));
    // 0.4 and then 0.6 seconds in total lie clearly on either side of the 0.5 delay, so the
    // rounding of single steps can't decide the result.
    h.runtime.runFor(0.4);
    EXPECT_EQ(w.calls, 0);
    h.runtime.runFor(0.2);
    EXPECT_EQ(w.calls, 1);
    // Without a name the question covers all pending calls; a single call is forgotten once made.
    EXPECT_FALSE(w.isInvoking());

    w.invokeRepeating("Tick", 0, 0.25f);
    h.runtime.runFor(1.0); // at 0, 0.25, 0.5, 0.75 and 1.0
    EXPECT_EQ(w.calls, 1 + 5);
    w.cancelInvoke("Tick");
    h.runtime.runFor(1.0);
    EXPECT_EQ(w.calls, 6);

    rt::LogCapture log;
    w.invoke("NoSuchMethod", 0);
    // No frame has run, so the unknown name is reported by `invoke` itself, through the log and
    // not by an exception.
    EXPECT_TRUE(log.contains("no method \"NoSuchMethod\""));
}
