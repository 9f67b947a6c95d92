// The agent on the runtime's virtual clock: it reaches the hole round the obstacle, arrives once, goes
// to the nearest reachable point when sent off the mesh, snaps on when standing off it, and loads its
// mesh from a bundle.

#include <cmath>

#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/bundle/BundleWriter.h"
#include "runtime/nav/NavAgent.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Scene.h"
#include "tests/nav/NavFixtures.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

using namespace rt;

namespace {

float dist(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The references are bound in declaration order, each from the member above it, so h has to stay
// first and scene before ball. Moving one up would use a member that is not built yet.
struct Course {
    test::SceneHarness h;
    Scene& scene = h.addScene("Golf");
    Node& ball = scene.addRoot("Ball");
    NavAgent& agent = ball.add<NavAgent>();
    int arrivals = 0;
    std::vector<Vec2> trace;

    explicit Course(Vec2 start = test::kTee) {
        // Runs again for each Course, and one test builds two, so the registration has to bear
        // repeats.
        registerNavComponents();
        agent.navMesh.value = test::meshOf(test::boxedHole());
        // The callback keeps this Course's address, so a Course has to stay where it was built.
        agent.onArrived = [this] { ++arrivals; };
        // The 7 is a marker: movement in the plane must leave z as it was, and the first test
        // checks that it does.
        ball.setPosition({start.x, start.y, 7});
        h.runtime.frame();
    }
    /// Frames until arrival or `seconds` of virtual time, remembering where the ball was.
    void roll(double seconds) {
        // Counts 60 frames to a virtual second, so roll(10) gives up after 600. It returns
        // silently either way, which is why callers check hasArrived() themselves. If the agent
        // already counts as arrived, no frame runs at all.
        for (int i = 0; i < int(seconds * 60) && !agent.hasArrived(); ++i) {
            h.runtime.frame();
            trace.push_back(ball.position().xy());
        }
    }
};

} // namespace

TEST(NavAgent, ReachesTheHoleRoundTheObstacleAndArrivesOnce) {
    Course c;
    c.agent.SetDestination(test::kHole);
    // No frame has run since SetDestination, so the path has to be planned within the call itself.
    EXPECT_TRUE(c.agent.isMoving());
    EXPECT_GE(c.agent.path().size(), 2u) << "corners round the box, then the hole";
    c.roll(10);
    ASSERT_TRUE(c.agent.hasArrived());
    EXPECT_FALSE(c.agent.isMoving());
    EXPECT_LE(dist(c.ball.position().xy(), test::kHole), c.agent.stoppingDistance + 1e-3f);
    EXPECT_EQ(c.ball.position().z, 7) << "only the plane moves";
    // At 300 units a second the samples lie about 5 units apart, so the ball could not cross the
    // box, 100 wide, between two of them.
    for (Vec2 p : c.trace)
        ASSERT_FALSE(test::inBox(p)) << p.x << ", " << p.y;
    // Speed 300 per second over a path a little longer than 800: a bit under three seconds.
    EXPECT_GT(c.trace.size(), size_t(2.7 * 60));
    // Passing the corners (450, 150) and (550, 150) makes legs of about 381, 100 and 381: 862
    // units, 2.9 seconds or some 172 frames. That sits between the bounds of 162 and 240.
    EXPECT_LT(c.trace.size(), size_t(4 * 60));
    // Half a second more after the arrival, in which onArrived must not fire again.
    c.h.runtime.runFrames(30);
    EXPECT_EQ(c.arrivals, 1);
}

TEST(NavAgent, ADestinationOffTheMeshLeadsToTheNearestReachablePointWithALogLine) {
    Course c;
    // Has to exist before SetDestination, which writes the line while it plans.
    LogCapture log;
    c.agent.SetDestination({1500, 300});
    EXPECT_TRUE(log.contains("destination (1500.0, 300.0) is off the navigation mesh")) << log.text();
    EXPECT_TRUE(log.contains("; going to (98")) << "the outline less the agent's radius: " << log.text();
    c.roll(10);
    ASSERT_TRUE(c.agent.hasArrived());
    EXPECT_NEAR(c.ball.position().x, 990, 6);
    // The agent goes on reporting the point it was asked for, not the substitute it walked to.
    // Reaching the substitute still counts as an arrival.
    EXPECT_EQ(c.agent.destination(), (Vec2{1500, 300}));
    EXPECT_EQ(c.arrivals, 1);
}

TEST(NavAgent, StandingOffTheMeshItSnapsOnAndWithoutAMeshItStays) {
    LogCapture log;
    {
        Course c({500, 300}); // inside the box
        c.agent.SetDestination(test::kHole);
        EXPECT_TRUE(log.contains("start (500.0, 300.0) is off the navigation mesh; snapped to"))
            << log.text();
        // Checked before any frame runs: the snap moves the node during SetDestination, not on the
        // first step.
        EXPECT_FALSE(test::inBox(c.ball.position().xy()));
        c.roll(10);
        EXPECT_TRUE(c.agent.hasArrived());
    }
    Course bare;
    // The constructor gave this agent a mesh, so it has to be taken away again.
    bare.agent.navMesh = {};
    log.clear();
    bare.agent.SetDestination(test::kHole);
    EXPECT_TRUE(log.contains("no navigation mesh")) << log.text();
    bare.roll(1);
    EXPECT_FALSE(bare.agent.isMoving());
    EXPECT_EQ(bare.ball.position().xy(), test::kTee);
}

TEST(NavAgent, StopHaltsANewDestinationReplansAndTheEventFormNamesANodeOrAPoint) {
    Course c;
    c.agent.SetDestination(test::kHole);
    // Half a second covers about 150 of the more than 800 units, so Stop() comes well before the
    // hole.
    c.h.runtime.runFrames(30);
    c.agent.Stop();
    const Vec2 halted = c.ball.position().xy();
    c.h.runtime.runFrames(30);
    EXPECT_EQ(c.ball.position().xy(), halted);
    EXPECT_FALSE(c.agent.hasArrived());
    EXPECT_EQ(c.arrivals, 0);

    // What an animation event calls: the path of a node in the scene, or "x, y".
    Node& hole = c.scene.addRoot("Hole");
    // Set apart from kHole at (900, 300), so the destination check below can tell the node's
    // position from the earlier target.
    hole.setPosition({900, 500, 0});
    const MethodEntry* byName = TypeRegistry::instance().findMethod(c.agent, "SetDestination");
    ASSERT_NE(byName, nullptr);
    byName->call(c.agent, std::string("Hole"));
    EXPECT_EQ(c.agent.destination(), (Vec2{900, 500}));
    c.roll(10);
    EXPECT_TRUE(c.agent.hasArrived());
    // The blanks around both numbers must be ignored. The new destination must also clear the
    // arrived state, or the roll below would end at once and the count would stay at 1.
    byName->call(c.agent, std::string(" 120 , 80 "));
    EXPECT_EQ(c.agent.destination(), (Vec2{120, 80}));
    c.roll(10);
    // One arrival at the node and one at the point; the run that was stopped adds none.
    EXPECT_EQ(c.arrivals, 2);
    LogCapture log;
    byName->call(c.agent, std::string("Nowhere"));
    EXPECT_TRUE(log.contains("no node \"Nowhere\"")) << log.text();
}

TEST(NavAgent, ItsMeshLoadsFromABundleEntry) {
    test::TempDir dir;
    auto bytes = bookpack::buildNavMesh(test::boxedHole());
    ASSERT_TRUE(bytes) << bytes.error();
    registerNavComponents();
    {
        Scene level("Level1");
        Node& ball = level.addRoot("Ball");
        // Only the entry's path is set here. The mesh itself has to be filled in when the scene is
        // loaded from the bundle.
        ball.add<NavAgent>().navMesh.path = bookpack::navMeshEntry("Level1");
        BundleWriter w("golf");
        ASSERT_TRUE(w.addAsset(bookpack::navMeshEntry("Level1"), *bytes));
        // The writer takes these five bytes as they are; the refusal is expected only when the
        // entry is loaded as a NavMesh. The scene in the same bundle must load in spite of it.
        ASSERT_TRUE(w.addAsset("nav/broken.navmesh", {'T', 'N', 'A', 'V', 1}));
        ASSERT_TRUE(w.addScene(level));
        ASSERT_TRUE(w.write(dir / "golf"));
    }
    auto bundle = Bundle::open(dir / "golf");
    ASSERT_TRUE(bundle) << bundle.error();
    auto scene = (*bundle)->loadScene("Level1");
    ASSERT_TRUE(scene) << scene.error();
    NavAgent* agent = (*scene)->root("Ball")->get<NavAgent>();
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->navMesh);
    EXPECT_GT(agent->navMesh->polygonCount(), 0);
    auto broken = (*bundle)->loadAsset<NavMesh>("nav/broken.navmesh");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("navigation mesh"), std::string::npos) << broken.error();
}
