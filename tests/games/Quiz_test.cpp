// The quiz engine on a headless soccer, fishing or space cow scene (QuizWorld.h).

#include <gtest/gtest.h>

#include "tests/games/QuizWorld.h"

using namespace quiztest;

namespace {

// Drives the quiz engine through visits to three games, soccer first, then fishing and space cow,
// and checks both what the player sees and what gets stored. A typical test builds a QuizWorld
// from questions and an activity entry, enters it, then picks, shoots and moves on. A shot or trip
// runs as an animation whose end judges the answer or brings the next question, so checks wait
// until frames or settle have let it run. Tests of a return visit close one world's scope, which
// saves, and build a second world on the same entry.
TEST_F(QuizTest, AFirstVisitShowsTheStartPartThenTheFirstQuestionWithItsBlankOverlays) {
    QuizWorld w(kThree, entry(3));
    EXPECT_TRUE(w.game->startScene->activeSelf());
    EXPECT_FALSE(w.game->gameScene->activeSelf());
    w.enter();
    EXPECT_TRUE(w.game->gameScene->activeSelf());
    EXPECT_EQ(w.game->activityData->attempts, 1);
    EXPECT_EQ(w.game->Number->text, "1") << "soccer numbers its questions without a full stop";
    EXPECT_EQ(w.game->scoreText->text, "0/3");
    ASSERT_EQ(w.game->AnswersTextList.size(), 1u);
    EXPECT_TRUE(w.game->QuestionText->text.starts_with("The cat is ___"));
    EXPECT_EQ(w.overlay(0), "");
    // The overlay sits where the blank starts.
    const float blankAt = w.game->QuestionText->measure("The cat is |", 1e6f).preferredWidth -
                          w.game->QuestionText->measure("|", 1e6f).preferredWidth;
    // The bar keeps the space after "is" inside the measured text instead of at its end, and its
    // own width is then taken off, so blankAt covers "The cat is " with its closing space. Both
    // positions are compared as a difference, so the check holds wherever the question text
    // stands.
    EXPECT_NEAR(w.game->AnswersTextList[0]->node().anchoredPosition().x -
                    w.game->QuestionText->node().anchoredPosition().x,
                blankAt, 1.0f);
    EXPECT_FALSE(w.game->shotButton->node().activeSelf()) << "nothing to shoot before a pick";
}

TEST_F(QuizTest, APickFillsTheBlanksAndAnotherPickReplacesItAndResetsTheColours) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    // Setting the queue by hand and fading the panels in asks question 2, the one with two blanks,
    // without playing the others first. The front of the queue is the question shown.
    w.game->notAnsweredQuestionsList = {2, 0, 1};
    w.game->FadeInPanels();
    ASSERT_EQ(w.game->AnswersTextList.size(), 2u);
    // " ... " separates the parts of one alternative, one part for each blank in order: here
    // "rubber" goes to overlay 0 and "desk" to overlay 1.
    w.pick("rubber ... desk");
    EXPECT_EQ(w.overlay(0), "rubber");
    EXPECT_EQ(w.overlay(1), "desk");
    EXPECT_EQ(w.label(w.buttonOf("rubber ... desk")).color, kPicked);
    EXPECT_TRUE(w.game->shotButton->node().activeSelf());
    w.pick("ruler ... bag");
    EXPECT_EQ(w.overlay(0), "ruler");
    EXPECT_EQ(w.overlay(1), "bag");
    // The earlier pick must lose its highlight, or two buttons would look chosen at once.
    EXPECT_EQ(w.label(w.buttonOf("rubber ... desk")).color, kLabel);
    // The pick is held as the whole alternative, not as the parts shown in the blanks.
    EXPECT_EQ(w.game->tempAns, "ruler ... bag");
}

TEST_F(QuizTest, AWrongShotShowsTheRightAlternativeGreenAndTheGivenRedARightOneOnlyGreen) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    w.pick("on");
    w.game->shotButton->click();
    // One frame starts the shot without ending it, so the locked state in between can be seen.
    w.frames(1);
    EXPECT_TRUE(w.game->shotRunning());
    EXPECT_FALSE(w.answer(0).interactable) << "no second pick while the ball flies";
    EXPECT_FALSE(w.game->goToResults->node().activeSelf());
    w.settle();
    EXPECT_FALSE(w.game->shotRunning());
    // Buttons are looked up by their text, so these checks do not depend on which button shows
    // which alternative.
    EXPECT_EQ(w.label(w.buttonOf("in")).color, w.game->greenColor);
    EXPECT_EQ(w.label(w.buttonOf("on")).color, w.game->redColor);
    EXPECT_EQ(w.label(w.buttonOf("under")).color, kLabel);
    EXPECT_EQ(w.score(), 0);
    EXPECT_TRUE(w.game->activityData->isChecked);
    EXPECT_TRUE(w.game->continueButton->node().activeSelf());
    w.next();
    // When the given answer is the right one, the green colour goes to it and the other
    // alternatives keep the plain label colour.
    w.shoot("says");
    EXPECT_EQ(w.label(w.buttonOf("says")).color, w.game->greenColor);
    EXPECT_EQ(w.label(w.buttonOf("sees")).color, kLabel);
    EXPECT_EQ(w.score(), 1);
    EXPECT_EQ(w.game->scoreText->text, "1/3");
}

TEST_F(QuizTest, AQuestionWithMoreAlternativesThanTheLastHasEveryButtonReady) {
    // A hash separates the alternatives and the first is the right one, so "a" and "c" are right
    // here. The step from two alternatives to three is the point: the third button was hidden for
    // the first question and has to come back active, tappable and uncoloured.
    const Source src{{"A _.", "B _."}, {"a#b", "c#d#e"}};
    QuizWorld w(src, entry(2));
    w.enter();
    EXPECT_FALSE(w.answer(2).node().activeSelf());
    w.shoot("b");
    w.next();
    ASSERT_EQ(QuizGame::numOfAns, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w.answer(i).node().activeSelf());
        EXPECT_TRUE(w.answer(i).interactable) << i;
        EXPECT_EQ(w.label(i).color, kLabel) << i;
    }
    // "e" is the last of three alternatives and is wrong, so "c" must turn green as the right one.
    w.shoot("e");
    EXPECT_EQ(w.label(w.buttonOf("c")).color, w.game->greenColor);
}

TEST_F(QuizTest, SkippingGoesToTheBackOfTheQueueAndTheOnlyQuestionLeftComesAgain) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    w.game->SkipAnswerClick();
    w.settle();
    EXPECT_EQ(w.game->Indexing, 1);
    // The skipped question moves from front to back: {0, 1, 2} becomes {1, 2, 0}. It stays in the
    // queue and so is asked again later.
    EXPECT_EQ(w.game->notAnsweredQuestionsList, (std::vector<int>{1, 2, 0}));
    // With one entry, front and back are the same place, so skipping must bring question 1 again
    // instead of opening the final panel. Its number reads "2" because questions are shown counted
    // from 1.
    w.game->notAnsweredQuestionsList = {1};
    w.game->FadeInPanels();
    w.game->SkipAnswerClick();
    w.settle();
    EXPECT_EQ(w.game->Indexing, 1);
    EXPECT_FALSE(w.game->FinalPanel->activeSelf());
    EXPECT_EQ(w.game->Number->text, "2");
}

TEST_F(QuizTest, GoingToResultsLeavesOpenRowsThatTheFinalCheckJudges) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    // One question is judged before leaving, so the final panel has to show a settled row beside
    // two open ones.
    w.shoot("in");
    w.game->GoToResultsClick();
    w.settle();
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    ASSERT_EQ(w.game->FinalPanelQuestionContainerList.size(), 3u);
    EXPECT_TRUE(w.row(0).correctSign->activeSelf());
    EXPECT_FALSE(w.dropdown(0).node().activeSelf());
    // The children of a row's question text are its blanks, child 0 being the first. A settled row
    // has its answer there, an open row an empty text.
    EXPECT_EQ(w.row(0).questionText->node().child(0)->get<rt::Text>()->text, "in");
    for (int q : {1, 2}) {
        EXPECT_EQ(w.row(q).caption(), "...");
        EXPECT_FALSE(w.row(q).correctSign->activeSelf());
        EXPECT_FALSE(w.row(q).wrongSign->activeSelf());
        EXPECT_TRUE(w.dropdown(q).node().activeSelf());
        EXPECT_EQ(w.row(q).questionText->node().child(0)->get<rt::Text>()->text, "");
    }
    EXPECT_TRUE(w.game->checkFinalPanel->node().activeSelf());
    // The first option of a fresh drop-down is a choice too.
    rt::Dropdown& second = w.dropdown(1);
    // The option is found by its text, so the test does not rely on its place in the list. Setting
    // the value also has to fill the row's blank, as the next check shows.
    int says = int(
        std::find_if(second.options.begin(), second.options.end(), [](auto& o) { return o.text == "says"; }) -
        second.options.begin());
    second.setValue(says);
    EXPECT_EQ(w.row(1).questionText->node().child(0)->get<rt::Text>()->text, "says");
    // The check judges the rows still open. Row 1 holds the right "says", which lifts the score
    // from 1 to 2, and row 2 was left untouched and counts as wrong.
    w.game->CheckFinalPanelClick();
    EXPECT_EQ(w.score(), 2);
    EXPECT_TRUE(w.row(1).correctSign->activeSelf());
    // "..." left in the third caption: wrong, with its right parts filled in.
    EXPECT_TRUE(w.row(2).wrongSign->activeSelf());
    auto& third = w.row(2).questionText->node();
    // The third question has two blanks, so the right answer "ruler ... bag" is split over two
    // children.
    ASSERT_EQ(third.childCount(), 2);
    EXPECT_EQ(third.child(0)->get<rt::Text>()->text, "ruler");
    EXPECT_EQ(third.child(1)->get<rt::Text>()->text, "bag");
    EXPECT_FALSE(w.game->checkFinalPanel->node().activeSelf());
    EXPECT_EQ(w.game->finalScoreText->text, "2/3");
}

TEST_F(QuizTest, TryAgainReasksOnlyWrongAndOpenQuestionsAndKeepsTheScore) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    w.shoot("in");
    w.next();
    // This leaves one question of each kind: 0 right, 1 wrong and 2 never answered.
    w.shoot("sees");
    w.game->GoToResultsClick();
    w.settle();
    EXPECT_EQ(w.game->restart->node().findInChildren<rt::Text>()->text, "TRY AGAIN");
    // Read before the restart, so the later check compares against the count at that moment and
    // not a fixed number.
    const int attempts = w.game->activityData->attempts;
    w.game->RestartClick();
    w.settle();
    EXPECT_EQ(w.game->activityData->attempts, attempts) << "an open row left: no attempt counted";
    EXPECT_FALSE(w.game->FinalPanel->activeSelf());
    // Question 0 was right and stays out of the queue. The wrong answer of question 1 is blanked
    // so it can be given afresh, while "in" stays and keeps its point.
    EXPECT_EQ(w.game->notAnsweredQuestionsList, (std::vector<int>{1, 2}));
    EXPECT_EQ(w.game->Indexing, 1);
    EXPECT_EQ(w.score(), 1);
    EXPECT_EQ(w.game->givenAnswersArray, (std::vector<std::string>{"in", "", ""}));
}

TEST_F(QuizTest, APerfectScoreRestartsFromTheStartPartWithEverythingCleared) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    w.shoot("in");
    w.next();
    w.shoot("says");
    w.next();
    w.shoot("ruler ... bag");
    // Completion is set once the last right answer is judged, before the final panel opens.
    EXPECT_TRUE(w.game->activityData->isCompleted);
    w.next();
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    EXPECT_EQ(w.game->restart->node().findInChildren<rt::Text>()->text, "RESTART");
    w.game->RestartClick();
    w.settle();
    EXPECT_EQ(w.game->activityData->attempts, 2);
    EXPECT_EQ(w.score(), 0);
    EXPECT_FALSE(w.game->activityData->isChecked);
    EXPECT_FALSE(w.game->activityData->isCompleted);
    // The cleared play state goes with the start part being shown again; a later visit would
    // otherwise count the game as entered.
    EXPECT_FALSE(w.game->save().gamePlayState);
    EXPECT_TRUE(w.game->startScene->activeSelf());
    EXPECT_EQ(w.game->notAnsweredQuestionsList, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.game->scoreText->text, "0/3");
}

TEST_F(QuizTest, LeavingMidGameComesBackToTheSavedQueueAndFromTheFinalPanelToIt) {
    // The entry outlives the three worlds, so what one visit leaves in it, such as the attempt
    // count, is there for the next.
    auto record = entry(3);
    {
        QuizWorld w(kThree, record);
        w.enter();
        w.shoot("on");
        w.next();
        w.game->SkipAnswerClick();
        w.settle();
    }
    // The judged question 0 leaves the queue, {1, 2}, and skipping question 1 then gives {2, 1}.
    // The order is stored as it stands, so the next visit opens on question 2.
    EXPECT_EQ(stored().notAnsweredQuestionsList, (std::vector<int>{2, 1}));
    {
        QuizWorld w(kThree, record);
        EXPECT_FALSE(w.game->startScene->activeSelf()) << "the game was entered before";
        EXPECT_EQ(w.game->Indexing, 2);
        EXPECT_EQ(w.game->givenAnswersArray[0], "on");
        EXPECT_EQ(w.game->activityData->attempts, 1);
        // Leaving from the final panel is a saved state of its own: the third world must open
        // there and not on a question.
        w.game->GoToResultsClick();
        w.settle();
    }
    {
        QuizWorld w(kThree, record);
        ASSERT_TRUE(w.game->FinalPanel->activeSelf());
        EXPECT_TRUE(w.row(0).wrongSign->activeSelf());
        EXPECT_EQ(w.row(1).caption(), "...");
        EXPECT_TRUE(w.game->checkFinalPanel->node().activeSelf());
    }
}

TEST_F(QuizTest, TapsWhileThePanelsSlideDoNothing) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    EXPECT_FALSE(w.game->goToResults->node().activeSelf()) << "the summary opens after a first check";
    w.shoot("on");
    // The first tap starts the slide to the results. Five frames later the panels are still
    // moving, and the second tap, the skip and the pick must all be ignored.
    w.game->goToResults->click();
    w.frames(5);
    w.game->goToResults->click();
    w.game->skipAnswer->click();
    w.answer(0).click();
    w.frames(1);
    // A pick that got through would have brought up the shot button.
    EXPECT_FALSE(w.game->shotButton->node().activeSelf());
    w.settle();
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    // One row for each question: a second tap that got through could have built the rows again.
    EXPECT_EQ(w.game->FinalPanelQuestionContainerList.size(), 3u);
    EXPECT_EQ(w.game->notAnsweredQuestionsList.size(), 0u);
}

TEST_F(QuizTest, AKickWithoutItsEndEventIsJudgedAfterAWhileWithALine) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    // A scene whose kicks never call back.
    w.animator->setController(
        rt::AnimatorController::parse(
            controllerOf(
                {{"Goal_01", ""}, {"Goal_02", ""}, {"Goal_03", ""}, {"Goal_04", ""}, {"Goal_05", ""}}),
            "silent")
            .value());
    rt::LogCapture log;
    w.shoot("in");
    EXPECT_TRUE(w.game->shotRunning());
    // Eight seconds at 60 frames a second, long enough for the engine to stop waiting and judge
    // the shot itself. The right answer still earns its point.
    w.frames(60 * 8);
    EXPECT_FALSE(w.game->shotRunning());
    EXPECT_EQ(w.score(), 1);
    EXPECT_TRUE(log.contains("never ended"));
}

TEST_F(QuizTest, LeavingWhileTheBallFliesKeepsThatQuestionOpen) {
    {
        QuizWorld w(kThree, entry(3));
        w.enter();
        w.pick("in");
        w.game->shotButton->click();
        w.frames(2);
        ASSERT_TRUE(w.game->shotRunning());
    }
    // The world was closed with the shot still running. The pick must not be stored as an answer,
    // and question 0 must still head the queue so that it is asked again.
    SoccerSave s = stored();
    ASSERT_TRUE(s.givenAnswersArray);
    EXPECT_EQ(s.givenAnswersArray->at(0), "") << "never judged, never scored";
    EXPECT_EQ(s.notAnsweredQuestionsList, (std::vector<int>{0, 1, 2}));
}

TEST_F(QuizTest, LeavingWithSavingOffStoresNothing) {
    {
        QuizWorld w(kThree, entry(3), /*enableSave=*/false);
        w.enter();
        w.shoot("in");
    }
    // The test is that no record exists under this key at all, not that an empty one was written.
    EXPECT_FALSE(Storage::Instance().DataSaveExists("L1Act1"));
}

TEST_F(QuizTest, FiveGoalsPlayEachAnimationOnceAndMissesDrawFromTheirOwnBag) {
    QuizWorld w(kThree, entry(3));
    std::set<std::string> goals;
    std::vector<std::string> played;
    // The first five wins must give five different goals. The sixth starts a new round, so it may
    // be any of them. The single miss after the third win checks that losing does not disturb the
    // goals still to come.
    for (int i = 0; i < 6; ++i) {
        w.kicks->Win_();
        w.frames(1);
        played.push_back(w.animator->currentState());
        if (i < 5) goals.insert(played.back());
        if (i == 2) {
            w.kicks->Lose_();
            w.frames(1);
            EXPECT_TRUE(w.animator->currentState().starts_with("Lose_0"));
        }
    }
    EXPECT_EQ(goals.size(), 5u) << "no goal repeats before all five have played";
    EXPECT_TRUE(played[5].starts_with("Goal_0"));
    // One miss was played, so one entry has been drawn and four remain.
    EXPECT_EQ(w.kicks->MyRandomLoses.size(), 4u);
}

TEST_F(QuizTest, ContinuingPutsTheKickBackAtRest) {
    QuizWorld w(kThree, entry(3));
    w.enter();
    w.shoot("in");
    EXPECT_TRUE(w.animator->currentState().starts_with("Goal_0"));
    // Continuing must take the animator out of the goal state; the frame that follows lets it make
    // the change.
    w.game->ContinueClick();
    w.frames(1);
    EXPECT_EQ(w.animator->currentState(), "Manage_Animation");
}

TEST_F(QuizTest, ASceneWithoutItsQuestionsShowsTheNoticeAndContentOverTheLimitsIsSkipped) {
    {
        rt::LogCapture log;
        QuizWorld w(kThree, entry(3), true, /*withData=*/false);
        EXPECT_FALSE(w.game->playable());
        EXPECT_TRUE(log.contains("no MultipleChoiceData"));
        EXPECT_FALSE(w.game->gameScene->activeSelf());
    }
    rt::LogCapture log;
    Source broken = kThree;
    broken.answers[2] = "ruler#rubber ... desk";     // fewer parts than blanks
    broken.answers[1] = "says#sees#sits#sings#sank"; // more alternatives than buttons
    // Two of the three questions are dropped, so one is left to play and the entry is made for
    // one. The log counts questions from 1, so answers[1] is reported as question 2.
    QuizWorld w(broken, entry(1));
    EXPECT_EQ(QuizGame::totalQuestions, 1);
    EXPECT_TRUE(log.contains("question 2 is skipped"));
    EXPECT_TRUE(log.contains("question 3 is skipped"));
    w.enter();
    w.shoot("in");
    EXPECT_EQ(w.score(), 1);
}

// Each question has one blank, and the right answers are swim, in, says and wings, the first of
// each list.
const Source kFour{{"A fish can _.", "The cat is _ the box.", "A dog _ woof.", "Birds have _."},
                   {"swim#fly", "in#on", "says#sees", "wings#fins"}};

TEST_F(QuizTest, FishingFillsTheBasketFromTheScoreAlsoAfterComingBack) {
    auto record = entry(4);
    {
        QuizWorld w(kFour, record, true, true, QuizWorld::Game::Fishing);
        w.enter();
        w.settle(); // the boat's opening trip brings the first question
        EXPECT_EQ(w.game->Number->text, "1.");
        for (const char* right : {"swim", "in", "says"}) {
            w.shoot(right);
            w.next();
        }
        EXPECT_EQ(w.score(), 3);
        EXPECT_EQ(w.fishShown(), 3);
        EXPECT_TRUE(w.basket->MyBasketFishes[2]->activeSelf()) << "fish number score, counted from 0";
    }
    // The new world is not even entered: the three fish must come from the stored score while the
    // scene loads, not from playing shots again.
    QuizWorld w(kFour, record, true, true, QuizWorld::Game::Fishing);
    EXPECT_EQ(w.fishShown(), 3);
}

TEST_F(QuizTest, FishingTravelsTheTenSpotsInTurnAndAPerfectScoreSendsTheBoatHome) {
    QuizWorld w(kFour, entry(4), true, true, QuizWorld::Game::Fishing);
    w.enter();
    w.settle();
    // Jumping to the last of the ten spots avoids nine real trips. Spot index 9 plays the state
    // named "10", one more than the index, and the index then wraps to 0.
    w.manager->MyQInt = 9;
    w.shoot("swim");
    w.game->continueButton->click();
    w.frames(1);
    EXPECT_EQ(w.bgAnimator->currentState(), "10");
    EXPECT_EQ(w.manager->MyQInt, 0) << "the eleventh trip is trip 1 again";
    w.settle();
    EXPECT_EQ(w.game->Indexing, 1) << "the trip's end brings the next question";
    for (const char* right : {"in", "says", "wings"}) {
        w.shoot(right);
        w.next();
    }
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    // The trips after "in" and "says" move the index on from 0, so finding 0 here means the boat
    // was sent home.
    EXPECT_EQ(w.manager->MyQInt, 0);
    EXPECT_EQ(w.boatAnim->currentState(), "Boat_Idle");
}

TEST_F(QuizTest, ATripWithoutItsEndEventStillBringsTheNextQuestion) {
    QuizWorld w(kFour, entry(4), true, true, QuizWorld::Game::Fishing);
    w.enter();
    w.settle();
    std::vector<std::pair<std::string, std::string>> silent;
    for (int k = 1; k <= 10; ++k)
        silent.push_back({std::to_string(k), ""});
    // The silent clips go in after the opening trip, which still needs its end event to bring the
    // first question. The states keep the names 1 to 10, so the next trip does start.
    w.bgAnimator->setController(rt::AnimatorController::parse(controllerOf(silent), "silent").value());
    w.shoot("swim");
    rt::LogCapture log;
    w.game->continueButton->click();
    w.settle();
    EXPECT_EQ(w.game->Indexing, 0) << "still travelling";
    // After eight more seconds the wait has run out, and the engine brings the next question
    // itself and logs that the event did not come.
    w.frames(60 * 8);
    EXPECT_EQ(w.game->Indexing, 1);
    EXPECT_TRUE(log.contains("did not come"));
}

TEST_F(QuizTest, TheChosenFisherSailsAndIsChosenAgainOnTheNextVisit) {
    auto record = entry(4);
    {
        QuizWorld w(kFour, record, true, true, QuizWorld::Game::Fishing);
        w.playerMode->ModeSelection(1);
        w.enter();
        EXPECT_EQ(w.fisherImage->sprite.value, w.fish->ModeImagesPlayer[1].value);
    }
    EXPECT_EQ(stored().playerSelected, 1);
    // No mode is selected in this second world, so the picture can only come from the stored
    // choice.
    QuizWorld w(kFour, record, true, true, QuizWorld::Game::Fishing);
    EXPECT_EQ(w.fisherImage->sprite.value, w.fish->ModeImagesPlayer[1].value);
}

// ---- space cow ----

Source questions(int n) {
    Source s;
    for (int i = 0; i < n; ++i) {
        s.questions.push_back("Cow " + std::to_string(i + 1) + " can _.");
        s.answers.push_back("moo" + std::to_string(i + 1) + "#bark#quack");
    }
    return s;
}

TEST_F(QuizTest, ChoosingTheGirlPilotOffersOnlyTheBoyAndStartAndShePilotsTheShip) {
    QuizWorld w(questions(2), entry(2), true, true, QuizWorld::Game::SpaceCow);
    EXPECT_TRUE(w.game->startScene->activeSelf());
    EXPECT_FALSE(w.shown(0)) << "the boy is the first pilot";
    EXPECT_TRUE(w.shown(1));
    // The buttons offer the pilot not currently chosen. During the swap both and the start button
    // are hidden, and afterwards the boy alone is offered.
    w.pilots->BoyGirlBtns[1]->get<rt::Button>()->click();
    w.frames(1);
    EXPECT_EQ(w.choiceShipAnim->currentState(), "spacecraft_choice_girl");
    EXPECT_FALSE(w.shown(0)) << "nothing to press while the pilots swap";
    EXPECT_FALSE(w.shown(1));
    EXPECT_FALSE(w.pilots->StartBtn->activeSelf());
    w.settle();
    EXPECT_TRUE(w.shown(0));
    EXPECT_FALSE(w.shown(1));
    EXPECT_TRUE(w.pilots->StartBtn->activeSelf());
    // The panels wait outside: the answers above, sliding along y.
    const float answersHome = w.game->startYPositionOfAnswers;
    // Before the game starts the answers wait 680 above their home position; the last check of
    // this test sees them back at it.
    EXPECT_FLOAT_EQ(w.game->AnswersPanel->localPosition().y, answersHome + 680);
    w.startButton->click();
    w.startButton->click(); // a second tap while the doors move starts nothing more
    w.settle();
    EXPECT_TRUE(w.game->save().gamePlayState);
    EXPECT_FALSE(w.game->startScene->activeSelf());
    EXPECT_TRUE(w.game->gameScene->activeSelf());
    EXPECT_EQ(w.game->activityData->attempts, 1);
    // The pictures are compared by pointer, so this has to be the very sprite the ship holds for
    // the girl.
    EXPECT_EQ(w.pilotPicture(), w.pilotInShip->MyShipPlayers[1].value.get());
    w.settle();
    EXPECT_EQ(w.game->Number->text, "1.") << "the ship's arrival brings the first question";
    EXPECT_FLOAT_EQ(w.game->AnswersPanel->localPosition().y, answersHome);
}

TEST_F(QuizTest, AWrongAnswerSendsTheCowWildOnlyAfterTheShipHasAdaptedARightOneBeamsItIn) {
    QuizWorld w(questions(2), entry(2), true, true, QuizWorld::Game::SpaceCow);
    w.enter();
    w.settle();
    w.pick("bark");
    w.game->shotButton->click();
    w.frames(1);
    EXPECT_EQ(w.shipAnim->currentState(), "ShipAdaptCow");
    // With the frame before, 15 frames have run, 0.25 s at 60 a second, and the cow is still calm.
    // Six more make 21, or 0.35 s, so it must go wild between those two moments.
    w.frames(14); // 0.25 s
    EXPECT_EQ(w.cowState(0), "CowIdle");
    w.frames(6); // 0.35 s
    EXPECT_EQ(w.cowState(0), "CowGoGrazy");
    w.settle();
    EXPECT_FALSE(w.game->shotRunning()) << "the ship's adapt clip judges at its end";
    EXPECT_EQ(w.score(), 0);
    w.next();
    EXPECT_EQ(w.game->Indexing, 1);
    EXPECT_EQ(w.cowState(0), "CowIdle") << "the last stop's cow is back at rest";
    w.pick("moo2");
    w.game->shotButton->click();
    w.frames(1);
    // A right answer has no such delay: the cow of stop 1 is on its way after one frame.
    EXPECT_EQ(w.cowState(1), "CowGoToShiP");
    w.settle();
    EXPECT_EQ(w.score(), 1);
}

TEST_F(QuizTest, EveryContinueFliesOneStopAndTwelveQuestionsWrapAfterTheTenthCow) {
    QuizWorld w(questions(12), entry(12), true, true, QuizWorld::Game::SpaceCow);
    rt::LogCapture log;
    w.enter();
    w.settle();
    // Twelve questions over ten stops: q = 10 is back at stop 0 and beams cow 0 a second time,
    // which works only if that cow was put back at rest.
    for (int q = 0; q < 12; ++q) {
        ASSERT_EQ(w.game->Indexing, q);
        EXPECT_EQ(w.cows->MyCounterStep, q % 10);
        w.pick("moo" + std::to_string(q + 1));
        w.game->shotButton->click();
        w.frames(1);
        EXPECT_EQ(w.cowState(q % 10), "CowGoToShiP") << "question " << q + 1 << " beams the cow of its stop";
        w.settle();
        w.game->continueButton->click();
        w.frames(1);
        // After the last question there is no next stop, so the trip states are checked for the
        // first eleven only.
        if (q < 11) {
            EXPECT_EQ(w.bgAnimator->currentState(), w.cows->MySteps[size_t(q % 10)]);
            EXPECT_EQ(w.shipAnim->currentState(), "ShipTravelling_");
        }
        // Checked in the middle of a trip as well, because the counter picks a cow and must stay
        // from 0 to 9 even while it wraps.
        EXPECT_GE(w.cows->MyCounterStep, 0);
        EXPECT_LE(w.cows->MyCounterStep, 9);
        w.settle();
        w.settle();
        if (q == 9) {
            EXPECT_EQ(w.bgAnimator->currentState(), "Waiting")
                << "the tenth trip ends back at the first stop";
            EXPECT_EQ(w.cows->MyCounterStep, 0);
            EXPECT_EQ(w.cowState(9), "CowIdle");
        }
    }
    EXPECT_FALSE(log.contains("no cow number"));
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    EXPECT_EQ(w.score(), 12);
    // The last question was at stop 11 % 10 = 1, so 0 here shows a real reset and not a counter
    // that happened to be there.
    EXPECT_EQ(w.cows->MyCounterStep, 0) << "a perfect game sends the ship back to the start";
    EXPECT_EQ(w.shipAnim->currentState(), "ContainerIDle");
    // The background's reset event, whatever stop it comes at.
    w.cows->setStep(6);
    w.bgAnimator->node().get<ShipPositionManager>()->ResetBGToFirstFrame();
    EXPECT_EQ(w.cows->MyCounterStep, 0);
}

TEST_F(QuizTest, TheRouteStopAndThePilotAreKeptAfterLeavingAndComingBack) {
    auto record = entry(5);
    {
        QuizWorld w(questions(5), record, true, true, QuizWorld::Game::SpaceCow);
        w.pilots->PlayerChoiceFunction(1);
        w.settle();
        w.enter();
        w.settle();
        for (int q = 0; q < 3; ++q) {
            // The second answer is wrong on purpose: the route moves on after each question, right
            // or wrong, so the stop reaches 3 while the score is 2.
            w.shoot(q == 1 ? "bark" : "moo" + std::to_string(q + 1));
            w.next();
        }
        EXPECT_EQ(w.cows->MyCounterStep, 3);
    }
    SoccerSave plain = stored();
    EXPECT_EQ(plain.playerSelected, 1);
    CowSave saved;
    // The same stored record is read twice, as a SoccerSave for the fields the games share and as
    // a CowSave for the route stop.
    Storage::Instance().LoadData("L1Act1", saved);
    EXPECT_EQ(saved.MyCounterStep, 3);
    QuizWorld w(questions(5), record, true, true, QuizWorld::Game::SpaceCow);
    EXPECT_EQ(w.cows->MyCounterStep, 3);
    EXPECT_EQ(w.pilotPicture(), w.pilotInShip->MyShipPlayers[1].value.get());
    // A trip is numbered by the stop it leaves, so MySteps[2] is the one that arrives at stop 3.
    // The counter must stay at 3 during this repeat flight, or question 3 would get the wrong cow.
    EXPECT_EQ(w.bgAnimator->currentState(), w.cows->MySteps[2]) << "the ship flies back into its stop";
    w.settle();
    EXPECT_EQ(w.game->Indexing, 3);
    EXPECT_EQ(w.score(), 2);
    w.shoot("moo4");
    EXPECT_EQ(w.cowState(3), "CowGoToShiP") << "the fourth question's cow";
    // The pilot screen, shown again, offers the boy: the girl is chosen already.
    w.game->startScene->setActive(true);
    // One frame lets the screen bring its buttons and ship in line with the stored pilot.
    w.frames(1);
    EXPECT_TRUE(w.shown(0));
    EXPECT_FALSE(w.shown(1));
    EXPECT_EQ(w.choiceShipAnim->currentState(), "spacecraft_idl_girl");
}

TEST_F(QuizTest, TryAgainFliesOnToAskTheWrongOneAndAPerfectRestartFliesFromTheFirstStop) {
    QuizWorld w(questions(2), entry(2), true, true, QuizWorld::Game::SpaceCow);
    w.enter();
    w.settle();
    w.shoot("moo1");
    w.next();
    w.shoot("bark");
    w.game->continueButton->click();
    w.settle();
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    EXPECT_EQ(w.cows->MyCounterStep, 1) << "no trip to the final panel";
    // Trying again does not go back to the stop where the question was missed: the ship flies on
    // from stop 1 to stop 2 and asks question 1 there. Stop and question index may therefore
    // differ after a retry.
    w.game->RestartClick();
    w.frames(1);
    EXPECT_EQ(w.bgAnimator->currentState(), w.cows->MySteps[1]);
    w.settle();
    EXPECT_EQ(w.game->Indexing, 1);
    EXPECT_EQ(w.cows->MyCounterStep, 2);
    w.shoot("moo2");
    w.game->continueButton->click();
    w.settle();
    ASSERT_TRUE(w.game->FinalPanel->activeSelf());
    // The second try makes the score perfect, and that sends the route back to 0 before any
    // restart is pressed.
    EXPECT_EQ(w.cows->MyCounterStep, 0);
    EXPECT_EQ(w.bgAnimator->currentState(), "Waiting") << "the route starts again at its first stop";
    w.game->RestartClick();
    w.frames(1);
    EXPECT_TRUE(w.game->startScene->activeSelf()) << "the pilot choice comes back";
    w.startButton->click();
    w.settle();
    w.settle();
    EXPECT_EQ(w.game->Number->text, "1.");
    w.shoot("moo1");
    // Cow 0 was already beamed in the first game, so it must be at rest again to answer this shot.
    EXPECT_EQ(w.cowState(0), "CowGoToShiP");
}

} // namespace
