// The crazy golf game on a headless course built in code (QuizWorld.h): the levels, the ball and its
// clips, the figures' swing, the cameras and the player choice.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "runtime/nav/NavAgent.h"
#include "tests/games/QuizWorld.h"
#include "tests/support/PackedScene.h"

using namespace quiztest;

namespace {

// Each answer lists its alternatives between # signs with the right one first: "swim" is right for
// the fish and "fly" is wrong. Questions and answers pair by index.
const Source kFive{{"A fish can _.", "The cat is _ the box.", "A dog _ woof.", "Birds have _.", "I _ milk."},
                   {"swim#fly", "in#on", "says#sees", "wings#fins", "drink#eat"}};

class GolfTest : public QuizTest {
protected:
    static QuizWorld::Game golf() { return QuizWorld::Game::Golf; }
    /// Question q asked next.
    static void ask(QuizWorld& w, int q) {
        // The next question is taken from the front of this list, so inserting q there makes
        // FadeInPanels show it. A test reaches the fourth hole with ask(w, 3) without playing the
        // first three.
        w.game->notAnsweredQuestionsList.insert(w.game->notAnsweredQuestionsList.begin(), q);
        w.game->FadeInPanels();
        w.frames(1);
    }
    // Converts at 60 frames a second; the added half rounds to the nearest frame, so 0.8 s is 48
    // frames and 0.1 s is 6.
    static void seconds(QuizWorld& w, float s) { w.frames(int(s * 60 + 0.5f)); }
};

// Plays the shot once with the right word and once with the wrong one, each in its own world. The
// two runs differ in the clip's name, W or L, and in the score.
TEST_F(GolfTest, TheBallIdlesOnTheQuestionsHoleAndRollsItsShotClipOnlyAfterThePause) {
    for (bool right : {true, false}) {
        QuizWorld w(kFive, entry(5), true, true, golf());
        w.enter();
        EXPECT_EQ(w.game->Number->text, "1.");
        ask(w, 3);
        EXPECT_EQ(w.ballAnimator->currentState(), "Ball_Idle_3");
        EXPECT_TRUE(w.golfLevel(3).activeSelf());
        EXPECT_FALSE(w.golfLevel(0).activeSelf()) << "the previous hole is hidden";
        w.pick(right ? "wings" : "fins");
        w.game->shotButton->click();
        // 48 frames are 0.8 s, still inside the pause of 0.85 s; the 6 frames run below bring it
        // to 0.9 s.
        seconds(w, 0.8f);
        EXPECT_EQ(w.ballAnimator->currentState(), "Ball_Idle_3") << "not before 0.85 s";
        EXPECT_TRUE(w.trail->emitting) << "the trail follows the ball from the swing on";
        seconds(w, 0.1f);
        EXPECT_EQ(w.ballAnimator->currentState(), right ? "Ball_Shot_W_03_0" : "Ball_Shot_L_03_0");
        EXPECT_TRUE(w.game->shotRunning());
        seconds(w, 1.1f);
        EXPECT_FALSE(w.game->shotRunning()) << "the clip's end judges";
        EXPECT_FALSE(w.ballAnimator->enabled()) << "and stops the ball's animator";
        EXPECT_EQ(w.score(), right ? 1 : 0);
        w.next();
        EXPECT_FALSE(w.trail->emitting);
        EXPECT_TRUE(w.ballAnimator->enabled()) << "the next question starts it again";
    }
}

TEST_F(GolfTest, AFigureMovedByItsSwingStandsAtItsRecordedPlaceWhenItsLevelReturns) {
    const Source one{{kFive.questions[0]}, {kFive.answers[0]}};
    QuizWorld w(one, entry(1), true, true, golf());
    w.enter();
    rt::Node& figure = *w.golfLevel(0).child(0)->child(0);
    const rt::Vec3 home = figure.localPosition();
    // The wrong word leaves the only question unsolved, so the restart below offers it again.
    w.shoot("fly");
    auto* swing = figure.get<rt::Animator>();
    EXPECT_EQ(swing->currentState(), "motion5");
    EXPECT_TRUE(swing->applyRootMotion);
    // The swing's position track ends at 40, 10, so x goes from -100 to -60.
    EXPECT_NEAR(figure.localPosition().x, home.x + 40, 0.5f) << "the swing's root motion moved it";
    w.next();
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    w.game->RestartClick(); // TRY AGAIN: the hole comes back
    w.frames(1);
    EXPECT_TRUE(w.golfLevel(0).activeSelf());
    EXPECT_NEAR(figure.localPosition().x, home.x, 0.01f);
    EXPECT_NEAR(figure.localPosition().y, home.y, 0.01f);
}

TEST_F(GolfTest, TheChosenFigureStandsOnEveryLevelWithItsPanelAlsoOnTheNextVisit) {
    // The same record goes to both worlds. The inner block destroys the first world, which shuts
    // its runtime down, before the second is built.
    auto record = entry(5);
    {
        QuizWorld w(kFive, record, true, true, golf());
        w.golfMode->ModeSelection(1);
        w.enter();
        for (int q = 0; q < 5; ++q) {
            EXPECT_FALSE(w.golfLevel(q).child(0)->child(0)->activeSelf()) << q;
            EXPECT_TRUE(w.golfLevel(q).child(0)->child(1)->activeSelf()) << q;
        }
        EXPECT_FALSE(w.golfPanels->Panels[0]->activeSelf());
        EXPECT_TRUE(w.golfPanels->Panels[1]->activeSelf());
    }
    EXPECT_EQ(stored().playerSelected, 1);
    QuizWorld w(kFive, record, true, true, golf());
    EXPECT_TRUE(w.golfLevel(4).child(0)->child(1)->activeSelf());
    EXPECT_TRUE(w.golfPanels->Panels[1]->activeSelf());
}

TEST_F(GolfTest, TheShotTurnsToTheCloseUpOfTheCurrentHoleOnlyAndBack) {
    QuizWorld w(kFive, entry(5), true, true, golf());
    w.enter();
    ask(w, 1);
    // Level children by index: 0 the figures, 1 and 2 the scenery, 3 the wide camera, 4 the close
    // one.
    rt::Node& wide = *w.golfLevel(1).child(3);
    rt::Node& close = *w.golfLevel(1).child(4);
    w.golfLevel(2).child(4)->setActive(true); // another hole's cameras are not this shot's
    // The right word is needed: the winning clip calls ChangeCamera at 0.3 s and 0.8 s, the losing
    // clip not at all.
    w.pick("in");
    w.game->shotButton->click();
    // 1.35 s after the click the clip is about 0.5 s in, between the two ChangeCamera calls; the
    // 0.5 s added further down passes the second.
    seconds(w, 0.85f + 0.5f);
    EXPECT_FALSE(wide.activeSelf());
    EXPECT_TRUE(close.activeSelf());
    EXPECT_TRUE(w.golfLevel(2).child(3)->activeSelf());
    EXPECT_TRUE(w.golfLevel(2).child(4)->activeSelf());
    EXPECT_TRUE(w.golfLevel(1).child(1)->activeSelf()) << "children without a camera keep their state";
    EXPECT_FALSE(w.golfLevel(1).child(2)->activeSelf());
    seconds(w, 0.5f);
    EXPECT_TRUE(wide.activeSelf());
    EXPECT_FALSE(close.activeSelf());
}

TEST_F(GolfTest, TheAnimationTableNamesTenQuestionsAndMoreQuestionsAreLeftOutWithALine) {
    Source twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.questions.push_back("Question " + std::to_string(i + 1) + " is _.");
        twelve.answers.push_back("right#wrong");
    }
    // Capturing starts before the world is built, so a line written during its first frames is
    // caught.
    rt::LogCapture log;
    QuizWorld w(twelve, entry(10), true, true, golf());
    EXPECT_EQ(QuizGame::totalQuestions, 10);
    const std::string& lines = log.text();
    const size_t at = lines.find("only the first 10 are played");
    EXPECT_NE(at, std::string::npos);
    // Searching on from one past the first hit finds a second line if there is one.
    EXPECT_EQ(lines.find("only the first 10", at + 1), std::string::npos) << "one line";
    EXPECT_EQ(w.game->scoreText->text, "0/10");
    w.enter();
    const CrazyGolfmanager& m = *w.golfManager;
    // The table lists five names a hole, _0 to _4, though the course in QuizWorld.h builds a clip
    // only for _0.
    EXPECT_EQ(m.Ball_Shot_00_strings_Win,
              (std::vector<std::string>{"Ball_Shot_W_00_0", "Ball_Shot_W_00_1", "Ball_Shot_W_00_2",
                                        "Ball_Shot_W_00_3", "Ball_Shot_W_00_4"}));
    EXPECT_EQ(m.Ball_Shot_09_strings_Lose.back(), "Ball_Shot_L_09_4");
    ASSERT_EQ(m.DicWin.size(), 10u);
    EXPECT_EQ(m.DicWin.at(7).front(), "Ball_Shot_W_07_0");
    EXPECT_EQ(m.DicLose.at(9).front(), "Ball_Shot_L_09_0");
    ask(w, 9);
    w.shoot("right");
    EXPECT_EQ(w.score(), 1);
}

TEST_F(GolfTest, AFullRestartPutsEveryHoleBackInItsFirstStateAndTheTrailOff) {
    const Source two{{kFive.questions[0], kFive.questions[1]}, {kFive.answers[0], kFive.answers[1]}};
    QuizWorld w(two, entry(2), true, true, golf());
    w.enter();
    w.shoot("swim");
    w.next();
    // Swaps the two scenery states of the first hole, built with A shown and B hidden, so the
    // restart has something to undo.
    w.golfLevel(0).child(1)->setActive(false);
    w.golfLevel(0).child(2)->setActive(true);
    w.shoot("in");
    w.next();
    // Both answers were right, so the label is RESTART and the click begins a whole new round.
    ASSERT_EQ(w.game->restartLabel(), "RESTART");
    w.game->RestartClick();
    w.frames(1);
    EXPECT_TRUE(w.golfLevel(0).child(1)->activeSelf());
    EXPECT_FALSE(w.golfLevel(0).child(2)->activeSelf());
    EXPECT_FALSE(w.golfLevel(1).activeSelf()) << "the last hole played is hidden";
    EXPECT_TRUE(w.golfLevel(0).activeSelf()) << "the first question's hole is ready under the start part";
    EXPECT_FALSE(w.trail->emitting);
    EXPECT_TRUE(w.game->startScene->activeSelf());
}

TEST_F(GolfTest, ThePackedCoursesBallRollsRoundTheWallIntoTheHoleOnTheHolesOwnMesh) {
    // The food lesson's golf course as the packer made it (its sixth entry).
    test::PackedScene scene("L3/lesson3", "Act6");
    ASSERT_TRUE(scene.ok) << scene.error;
    auto* game = dynamic_cast<CrazyGolfGameSceneScript*>(QuizGame::MyGamevars);
    ASSERT_TRUE(game);
    CrazyGolfmanager* manager = CrazyGolfmanager::Instance;
    ASSERT_TRUE(manager);
    rt::Node& ball = *game->GolfBall;
    rt::NavAgent& agent = *ball.get<rt::NavAgent>();

    // Hole 2 has the wall: its centre lies on the straight line from the tee to the cup.
    game->Indexing = 1;
    rt::Node& level = *game->QuestionLevels.at(1);
    rt::Node& wall = *level.findPath("Course/Wall");
    CrazyGolfRemoveMyAnimator::RemoveAnimVars->EnableMyAnimator();
    CrazyGolfRemoveMyAnimator::RemoveAnimVars->play("Ball_Idle_1");
    // One frame with the idle clip playing lets the animator put the ball on this hole's tee. The
    // animator is then turned off, or it could keep writing the position that the agent moves.
    scene.runtime.frame();
    CrazyGolfRemoveMyAnimator::RemoveAnimVars->MyAnimator->setEnabled(false); // the agent rolls it now
    const rt::Vec3 tee = ball.position(), cup = manager->Goal_Hole.at(1)->position(), w = wall.position();
    const rt::Vec2 half = wall.size() * 0.5f;
    ASSERT_LT(tee.x, w.x - half.x);
    ASSERT_GT(cup.x, w.x + half.x);
    // Height of the straight line from tee to cup at the wall's centre. With a tee at 0, 0, a cup
    // at 100, 50 and a wall at x 40 it is 0 + 50 * 40 / 100 = 20.
    const float lineY = tee.y + (cup.y - tee.y) * (w.x - tee.x) / (cup.x - tee.x);
    ASSERT_LT(std::abs(lineY - w.y), half.y) << "the straight way is blocked";

    rt::LogCapture log;
    manager->EnableNaviGation();
    EXPECT_TRUE(log.contains("EnableNaviGation"));
    EXPECT_EQ(agent.navMesh.path, manager->holeMeshes.at(1).path);
    ASSERT_TRUE(agent.isMoving());
    float nearest = 1e9f; // the ball's centre from the wall's rectangle, over the whole roll
    int frames = 0;
    // Gives up after 300 frames, 5 s, so a ball that does not arrive fails the check below instead
    // of looping on.
    for (; frames < 60 * 5 && !agent.hasArrived(); ++frames) {
        scene.runtime.frame();
        const rt::Vec3 p = ball.position();
        // Distance from the ball's centre to the rectangle, taken per axis; a side is 0 while the
        // centre is within the wall's extent on that axis. With half.x 30 and a centre 50 to the
        // right, dx is 20.
        const float dx = std::max(0.0f, std::abs(p.x - w.x) - half.x),
                    dy = std::max(0.0f, std::abs(p.y - w.y) - half.y);
        nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
    }
    EXPECT_TRUE(agent.hasArrived());
    EXPECT_LT(frames, int(60 * 2.2f)) << "in the cup before the shot clip drops the ball into it";
    // The mesh keeps the ball's radius off the wall, give or take a cell of the mesh's grid.
    EXPECT_GT(nearest, agent.radius - 4) << "the ball went round the wall, never through it";
    EXPECT_NEAR(ball.position().x, cup.x, agent.stoppingDistance + 1);
    EXPECT_NEAR(ball.position().y, cup.y, agent.stoppingDistance + 1);
}

} // namespace
