/*
 * Exercises an event bus on which handlers subscribe by event class and are called in order of
 * subscription. The small listener types append to one shared list, and each test compares that
 * list with the calls it expects. The bus is a single instance that outlives each test, so the
 * fixture clears the list, notes the number of subscriptions at the start and requires the same
 * number at the end. The tests cover handler identity, changes and nested dispatches while one is
 * running, exceptions, and components deleted while still subscribed.
 */
#include "core/events/EventManager.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"

namespace {

struct PingEvent : CustomEvent {
    int value = 0;
};
struct PongEvent : CustomEvent {};
struct BaseLoadEvent : CustomEvent {
    float progress = 0;
};
// Adds nothing to its base, so the two differ in their run-time class alone.
struct LoadDoneEvent : BaseLoadEvent {};

// Record of handler calls in the order they happened, shared by all listeners here and cleared
// before each test.
std::vector<std::string> calls;

// Writes its name and the event into the record, so one list shows who was called, with what and
// in which order.
struct Listener {
    std::string name;
    explicit Listener(std::string n) : name(std::move(n)) {}
    virtual ~Listener() = default;

    void OnPing(PingEvent& e) { calls.push_back(name + ":" + std::to_string(e.value)); }
    // Virtual, unlike the others, so that a subscription made through the base class can be seen
    // to reach an override.
    virtual void OnPong(PongEvent&) { calls.push_back(name + ":pong"); }
    void OnBase(BaseLoadEvent&) { calls.push_back(name + ":base"); }
    void OnDone(LoadDoneEvent&) { calls.push_back(name + ":done"); }
};

struct Derived : Listener {
    using Listener::Listener;
    void OnPong(PongEvent&) override { calls.push_back(name + ":derived pong"); }
};

// Handlers that change the bus while it dispatches.
struct Meddler {
    // Set by each test; it runs in the middle of a dispatch, after "meddler" has been recorded.
    std::function<void(PingEvent&)> action;
    void OnPing(PingEvent& e) {
        calls.push_back("meddler");
        action(e);
    }
};

EventManager& bus() {
    return EventManager::Instance();
}

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        // Tests compare against this count instead of zero, since other code in the program may
        // hold subscriptions of its own.
        m_baseline = bus().DelegateLookupCount();
    }
    // Every test removes what it added: the bus outlives tests as it outlives scenes.
    void TearDown() override { EXPECT_EQ(bus().DelegateLookupCount(), m_baseline); }
    size_t m_baseline = 0;
};

using Calls = std::vector<std::string>;

// Dispatch accepts a named event as well as a temporary, and having no subscribers is not an
// error.
TEST_F(EventManagerTest, DispatchWithoutSubscribersDoesNothing) {
    PingEvent e;
    bus().Dispatch(e);
    bus().Dispatch(PongEvent{});
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, HandlersRunInSubscriptionOrderWithTheSameRecord) {
    Listener a("A"), b("B");
    const PingEvent* seen = nullptr;
    // Keeps the address of the event it receives, to show that handlers are given the publisher's
    // own object and not a copy.
    struct Keeper {
        const PingEvent** seen;
        void OnPing(PingEvent& e) { *seen = &e; }
    } keeper{&seen};
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    bus().AddListener<PingEvent>(&b, &Listener::OnPing);
    bus().AddListener<PingEvent>(&keeper, &Keeper::OnPing);

    PingEvent e;
    e.value = 7;
    bus().Dispatch(e);
    EXPECT_EQ(calls, (Calls{"A:7", "B:7"}));
    EXPECT_EQ(seen, &e);

    // Removed and added again: now last.
    bus().RemoveListener<PingEvent>(&a, &Listener::OnPing);
    // Subscribing again does not restore the old place in the order.
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    calls.clear();
    bus().Dispatch(e);
    EXPECT_EQ(calls, (Calls{"B:7", "A:7"}));

    // The listeners are locals of the test, so they have to leave the bus before they go out of
    // scope.
    for (Listener* l : {&a, &b})
        bus().RemoveListener<PingEvent>(l, &Listener::OnPing);
    bus().RemoveListener<PingEvent>(&keeper, &Keeper::OnPing);
}

TEST_F(EventManagerTest, ASecondSubscriptionIsIgnoredAndOneRemovalUndoesIt) {
    Listener a("A");
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    // Equality is judged by object and method, so a delegate built by hand counts as the one
    // already there.
    bus().AddListener(EventDelegate<PingEvent>(&a, &Listener::OnPing)); // made separately: same handler
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline + 1);
    bus().Dispatch(PingEvent{});
    EXPECT_EQ(calls, (Calls{"A:0"}));

    bus().RemoveListener<PingEvent>(&a, &Listener::OnPing);
    // A single removal suffices after two subscriptions: they are not counted.
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline);
    bus().Dispatch(PingEvent{});
    EXPECT_EQ(calls, (Calls{"A:0"}));
}

// Removal needs object, method and event class to match; a near miss must neither fail nor take
// away someone else's subscription.
TEST_F(EventManagerTest, RemovingAHandlerThatWasNeverAddedChangesNothing) {
    Listener a("A"), b("B");
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    bus().RemoveListener<PingEvent>(&b, &Listener::OnPing); // other object
    bus().RemoveListener<PongEvent>(&a, &Listener::OnPong); // other method
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline + 1);
    bus().Dispatch(PingEvent{});
    EXPECT_EQ(calls, (Calls{"A:0"}));
    bus().RemoveListener<PingEvent>(&a, &Listener::OnPing);
}

TEST_F(EventManagerTest, HandlerIdentityIsTheObjectAndTheMethod) {
    Listener a("A"), b("B");
    Derived d("D");
    // One method on two objects is two handlers; two methods on one object too.
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    bus().AddListener<PingEvent>(&b, &Listener::OnPing);
    bus().AddListener<PongEvent>(&a, &Listener::OnPong);
    // An inherited method registered from the derived object, and a virtual one reaching the override.
    bus().AddListener<PingEvent>(&d, &Listener::OnPing);
    bus().AddListener<PongEvent>(&d, &Derived::OnPong);
    // Naming the virtual method through the base or through the derived class gives the same
    // handler on this object, so this sixth call adds nothing.
    bus().AddListener<PongEvent>(&d, &Listener::OnPong); // same slot on the same object: same handler
    // Five: OnPing on a, b and d, and OnPong on a and d.
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline + 5);
    EXPECT_TRUE(EventDelegate<PingEvent>(&a, &Listener::OnPing) ==
                EventDelegate<PingEvent>(&a, &Listener::OnPing));
    EXPECT_FALSE(EventDelegate<PingEvent>(&a, &Listener::OnPing) ==
                 EventDelegate<PingEvent>(&b, &Listener::OnPing));

    bus().Dispatch(PingEvent{});
    bus().Dispatch(PongEvent{});
    // d's OnPong appears once, with the override's text. Order holds within each event class, and
    // the two dispatches follow one another.
    EXPECT_EQ(calls, (Calls{"A:0", "B:0", "D:0", "A:pong", "D:derived pong"}));

    bus().RemoveListener<PingEvent>(&a, &Listener::OnPing);
    bus().RemoveListener<PingEvent>(&b, &Listener::OnPing);
    bus().RemoveListener<PongEvent>(&a, &Listener::OnPong);
    bus().RemoveListener<PingEvent>(&d, &Listener::OnPing);
    // Added as Derived::OnPong and removed as Listener::OnPong, which works because both name the
    // same handler.
    bus().RemoveListener<PongEvent>(&d, &Listener::OnPong);
}

// There is no dispatch to handlers of a base class. A subscriber to the base event does not hear
// the derived one unless it subscribes to that too.
TEST_F(EventManagerTest, OnlyTheExactRunTimeClassIsLookedUp) {
    Listener a("A");
    bus().AddListener<BaseLoadEvent>(&a, &Listener::OnBase);
    LoadDoneEvent done;
    CustomEvent& asBase = done; // the static type does not matter either
    bus().Dispatch(asBase);
    EXPECT_TRUE(calls.empty());

    bus().AddListener<LoadDoneEvent>(&a, &Listener::OnDone);
    bus().Dispatch(asBase);
    bus().Dispatch(BaseLoadEvent{});
    // One event reaches one handler each time: the derived event goes to OnDone, the base event to
    // OnBase.
    EXPECT_EQ(calls, (Calls{"A:done", "A:base"}));

    bus().RemoveListener<LoadDoneEvent>(&a, &Listener::OnDone);
    bus().RemoveListener<BaseLoadEvent>(&a, &Listener::OnBase);
    calls.clear();
    bus().Dispatch(done);
    EXPECT_TRUE(calls.empty());
}

// What a handler does to the bus during a dispatch counts from the next dispatch.
TEST_F(EventManagerTest, ChangesDuringADispatchTakeEffectFromTheNextOne) {
    // All four are made up front, but late is not subscribed until the meddler runs.
    Listener before("before"), after("after"), last("last"), late("late");
    Meddler self;
    self.action = [&](PingEvent&) {
        bus().RemoveListener<PingEvent>(&self, &Meddler::OnPing);   // itself
        bus().RemoveListener<PingEvent>(&after, &Listener::OnPing); // one not reached yet
        bus().AddListener<PingEvent>(&late, &Listener::OnPing);
    };
    bus().AddListener<PingEvent>(&before, &Listener::OnPing);
    bus().AddListener<PingEvent>(&self, &Meddler::OnPing);
    bus().AddListener<PingEvent>(&after, &Listener::OnPing);
    bus().AddListener<PingEvent>(&last, &Listener::OnPing);

    bus().Dispatch(PingEvent{});
    // The running dispatch keeps to the handlers it began with: after is still called although it
    // has just been removed, and late is not called yet.
    EXPECT_EQ(calls, (Calls{"before:0", "meddler", "after:0", "last:0"}));
    calls.clear();
    bus().Dispatch(PingEvent{});
    // Now the changes show: the meddler and after are gone, and late stands at the end.
    EXPECT_EQ(calls, (Calls{"before:0", "last:0", "late:0"}));

    // Removing every handler of the class from inside its own dispatch.
    self.action = [&](PingEvent&) {
        for (Listener* l : {&before, &last, &late})
            bus().RemoveListener<PingEvent>(l, &Listener::OnPing);
        bus().RemoveListener<PingEvent>(&self, &Meddler::OnPing);
    };
    // Subscribed again, the meddler now comes last, so the other three have already run when it
    // removes them.
    bus().AddListener<PingEvent>(&self, &Meddler::OnPing);
    calls.clear();
    bus().Dispatch(PingEvent{});
    EXPECT_EQ(calls, (Calls{"before:0", "last:0", "late:0", "meddler"}));
    // The bus must cope with losing the last handler of a class while that class is being
    // dispatched.
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline);
    calls.clear();
    bus().Dispatch(PingEvent{});
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, HandlersMayDispatchFurtherEvents) {
    Listener a("A"), b("B");
    Meddler nested;
    // Lets just the first call start an inner dispatch; without it the meddler would call itself
    // without end.
    int depth = 0;
    nested.action = [&](PingEvent& e) {
        bus().Dispatch(PongEvent{}); // another class from inside a handler
        if (depth++ == 0) {
            // The same class again, with a handler added on the way: the inner dispatch sees it,
            // the outer one (already running) does not.
            bus().AddListener<PingEvent>(&b, &Listener::OnPing);
            PingEvent inner;
            inner.value = e.value + 1;
            bus().Dispatch(inner);
        }
    };
    bus().AddListener<PingEvent>(&nested, &Meddler::OnPing);
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    bus().AddListener<PongEvent>(&a, &Listener::OnPong);

    bus().Dispatch(PingEvent{});
    // The outer event has value 0. The meddler sends a pong, subscribes B and dispatches value 1.
    // That inner round calls the meddler, which sends another pong, then A:1 and B:1. Back in the
    // outer round A:0 follows, and B is missing because it was added after that round began.
    EXPECT_EQ(calls, (Calls{"meddler", "A:pong", "meddler", "A:pong", "A:1", "B:1", "A:0"}));

    bus().RemoveListener<PingEvent>(&nested, &Meddler::OnPing);
    bus().RemoveListener<PingEvent>(&a, &Listener::OnPing);
    bus().RemoveListener<PingEvent>(&b, &Listener::OnPing);
    bus().RemoveListener<PongEvent>(&a, &Listener::OnPong);
}

// The bus does not catch what a handler throws: handlers further down the list are not called, and
// the exception arrives where Dispatch was called.
TEST_F(EventManagerTest, AnExceptionFromAHandlerEndsTheDispatchAndReachesThePublisher) {
    Listener a("A"), b("B");
    Meddler thrower;
    thrower.action = [](PingEvent&) { throw std::runtime_error("handler failed"); };
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    bus().AddListener<PingEvent>(&thrower, &Meddler::OnPing);
    bus().AddListener<PingEvent>(&b, &Listener::OnPing);

    EXPECT_THROW(bus().Dispatch(PingEvent{}), std::runtime_error);
    // B comes after the thrower and so was not reached, while A had already run.
    EXPECT_EQ(calls, (Calls{"A:0", "meddler"}));

    // The bus is intact afterwards: changes apply and the next dispatch sees them.
    bus().RemoveListener<PingEvent>(&thrower, &Meddler::OnPing);
    calls.clear();
    bus().Dispatch(PingEvent{});
    // B is called again, so the broken-off dispatch left no state that blocks removal or later
    // dispatches.
    EXPECT_EQ(calls, (Calls{"A:0", "B:0"}));
    bus().RemoveListener<PingEvent>(&a, &Listener::OnPing);
    bus().RemoveListener<PingEvent>(&b, &Listener::OnPing);
}

TEST_F(EventManagerTest, AClassWhoseLastHandlerLeftIsForgotten) {
    Listener a("A"), b("B");
    bus().AddListener<PingEvent>(&a, &Listener::OnPing);
    bus().AddListener<PingEvent>(&b, &Listener::OnPing);
    bus().Dispatch(PingEvent{}); // warm whatever the bus keeps per class
    bus().RemoveListener<PingEvent>(&a, &Listener::OnPing);
    // With one of two handlers gone, the class still has its entry.
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline + 1);
    bus().RemoveListener<PingEvent>(&b, &Listener::OnPing);
    // The count is back where it began even though the class has been dispatched before.
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline);
    calls.clear();
    bus().Dispatch(PingEvent{});
    EXPECT_TRUE(calls.empty());

    // And it comes back cleanly.
    bus().AddListener<PingEvent>(&b, &Listener::OnPing);
    bus().Dispatch(PingEvent{});
    EXPECT_EQ(calls, (Calls{"B:0"}));
    bus().RemoveListener<PingEvent>(&b, &Listener::OnPing);
}

} // namespace

namespace {
// A listener that is also a component. Its node owns it, so it can be deleted while the bus still
// has its handler.
struct Subscriber : rt::Component {
    std::string name;
    void OnPing(PingEvent& e) { calls.push_back(name + ":" + std::to_string(e.value)); }
};
} // namespace

// A component deleted without unsubscribing must never be called: it is skipped and dropped, and a
// new component (perhaps at the same address) subscribes afresh.
TEST_F(EventManagerTest, AComponentDeletedWithoutUnsubscribingIsSkippedAndDropped) {
    auto node = std::make_unique<rt::Node>("Forgetful");
    Subscriber& gone = node->add<Subscriber>();
    gone.name = "gone";
    auto kept = std::make_unique<rt::Node>("Kept");
    Subscriber& stays = kept->add<Subscriber>();
    stays.name = "stays";
    bus().AddListener<PingEvent>(&gone, &Subscriber::OnPing);
    bus().AddListener<PingEvent>(&stays, &Subscriber::OnPing);
    // Deletes the node together with its component, while the bus still holds the subscription.
    node.reset();

    PingEvent e;
    e.value = 1;
    bus().Dispatch(e);
    // Calling the deleted handler would have touched freed memory; the living one behind it in the
    // list must still get its turn.
    EXPECT_EQ(calls, (Calls{"stays:1"}));
    EXPECT_EQ(bus().DelegateLookupCount(), m_baseline + 1) << "the stale handler is dropped";

    node = std::make_unique<rt::Node>("Again");
    Subscriber& fresh = node->add<Subscriber>();
    fresh.name = "fresh";
    bus().AddListener<PingEvent>(&fresh, &Subscriber::OnPing);
    e.value = 2;
    bus().Dispatch(e);
    // The record was not cleared, so "stays:1" is left over from the first dispatch.
    EXPECT_EQ(calls, (Calls{"stays:1", "stays:2", "fresh:2"}));
    bus().RemoveListener<PingEvent>(&fresh, &Subscriber::OnPing);

    // Deleted and replaced before any dispatch: the newcomer is called whether or not it took the old
    // one's address.
    bus().AddListener<PingEvent>(&fresh, &Subscriber::OnPing);
    // The new node is built before the assignment deletes the old one. The component added after
    // that may then land on the freed address.
    node = std::make_unique<rt::Node>("Third");
    Subscriber& third = node->add<Subscriber>();
    third.name = "third";
    bus().AddListener<PingEvent>(&third, &Subscriber::OnPing);
    calls.clear();
    e.value = 3;
    bus().Dispatch(e);
    // fresh was deleted while subscribed and is not removed by hand anywhere below, so the count
    // in TearDown also confirms that the bus dropped it.
    EXPECT_EQ(calls, (Calls{"stays:3", "third:3"}));
    bus().RemoveListener<PingEvent>(&third, &Subscriber::OnPing);
    bus().RemoveListener<PingEvent>(&stays, &Subscriber::OnPing);
}
