#pragma once
// The quiz engine shared by the quiz games: fill-in-the-blank sentences asked one at a time, an
// alternative picked onto the blanks and shot, the game's hit or miss animation, then the alternatives
// coloured and the score counted. Skipped questions go to the back of the queue; the final panel lists
// every sentence with a drop-down for those still open; a restart re-asks the wrong and open ones ("TRY
// AGAIN") or, after a perfect score, starts over ("RESTART"). The answers and the queue are saved when
// the scene closes.
//
// The games differ by the few values of QuizVariant and by the hooks they override (their animations).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/events/Events.h"
#include "core/frame/ActivityData.h"
#include "core/records/ActivitySave.h"
#include "lessons/setup/ActivityRecord.h"
#include "runtime/base/Math.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/Tween.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

class SceneData;

/// The question source of a game scene.
class MultipleChoiceData : public rt::Component {
public:
    std::vector<std::string> questions;
    std::vector<std::string> answers;

    template <class V>
    void fields(V& v) {
        v("questions", questions);
        v("answers", answers);
    }
};

/// The quiz games' save record.
struct SoccerSave : BaseActivitySave {
    bool gamePlayState = false;
    int playerSelected = 0;
    std::optional<std::vector<std::string>> givenAnswersArray;
    std::optional<std::vector<int>> notAnsweredQuestionsList;
    bool firstPlay = true;
    bool isFirst = true;

    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
        v("gamePlayState", gamePlayState);
        v("playerSelected", playerSelected);
        v("givenAnswersArray", givenAnswersArray);
        v("notAnsweredQuestionsList", notAnsweredQuestionsList);
        v("firstPlay", firstPlay);
        v("isFirst", isFirst);
    }
};
struct FishingSave : SoccerSave {};

/// What one game does differently from the others.
struct QuizVariant {
    enum class Start { Soccer, Fishing };
    Start start = Start::Soccer;
    float outQuestionY = 350, outControlX = 400, outAnswersX = -650; // fade-out offsets from home
    bool startOutside = false;     // the panels start at their outside positions
    bool numberWithStop = false;   // "3." rather than "3"
    bool travelBetween = false;    // the next question comes from the game's travel, not the fade-out
    bool answersVertical = false;  // the answers panel slides along y (outAnswersX is then a y offset)
    bool resetEveryButton = false; // a new question resets every answer button, not only those it shows
    size_t maxQuestions = 0;       // questions beyond it are left out (0: no limit)
};

/// The row of the final panel.
class QuestionContainer : public rt::Component {
public:
    rt::Ref<rt::Text> number, questionText;
    rt::Ref<rt::Node> correctSign, wrongSign;
    rt::Ref<rt::Component> dropdown; // an rt::Dropdown

    template <class V>
    void fields(V& v) {
        v("number", number);
        v("questionText", questionText);
        v("correctSign", correctSign);
        v("wrongSign", wrongSign);
        v("dropdown", dropdown);
    }
    static void methods(rt::MethodList<QuestionContainer>& m) {
        m("OnDropDownValueChange", &QuestionContainer::OnDropDownValueChange);
    }
    /// The caption's parts into the row's blank overlays.
    void OnDropDownValueChange();
    std::string caption() const;

protected:
    void onStart() override;
};

class QuizGame : public rt::Component {
public:
    static QuizGame* MyGamevars;
    static constexpr const char* kNotice = "This game could not be started.";

    // --- scene fields ---
    rt::Ref<rt::Text> QuestionText, Number;
    std::vector<rt::Ref<rt::Button>> Answers;
    rt::Ref<rt::Node> QuestionPanel, AnswersPanel, ControlPanel;
    rt::Ref<rt::Button> skipAnswer, shotButton, continueButton;
    rt::Ref<rt::Node> FinalPanel, startScene, gameScene;
    rt::Ref<rt::Button> restart, goToResults, checkFinalPanel;
    rt::Ref<rt::Text> scoreText, finalScoreText;
    rt::Ref<rt::Node> FinalPanelQuestionContainer;
    rt::Ref<rt::Text> notice; // shows kNotice when the scene lacks its question source or context
    rt::Color greenColor = rt::Color::bytes(21, 122, 0);
    rt::Color redColor = rt::Color::bytes(192, 0, 0);

    template <class V>
    void fields(V& v) {
        v("QuestionText", QuestionText);
        v("Number", Number);
        v("Answers", Answers);
        v("QuestionPanel", QuestionPanel);
        v("AnswersPanel", AnswersPanel);
        v("ControlPanel", ControlPanel);
        v("skipAnswer", skipAnswer);
        v("shotButton", shotButton);
        v("continueButton", continueButton);
        v("FinalPanel", FinalPanel);
        v("startScene", startScene);
        v("gameScene", gameScene);
        v("restart", restart);
        v("goToResults", goToResults);
        v("checkFinalPanel", checkFinalPanel);
        v("scoreText", scoreText);
        v("finalScoreText", finalScoreText);
        v("FinalPanelQuestionContainer", FinalPanelQuestionContainer);
        v("notice", notice);
        v("greenColor", greenColor);
        v("redColor", redColor);
    }
    template <class T>
    static void quizMethods(rt::MethodList<T>& m) {
        m("ShotClick", &T::ShotClick);
        m("SkipAnswerClick", &T::SkipAnswerClick);
        m("ContinueClick", &T::ContinueClick);
        m("GoToResultsClick", &T::GoToResultsClick);
        m("CheckFinalPanelClick", &T::CheckFinalPanelClick);
        m("RestartClick", &T::RestartClick);
        m("StoreGivenAnswers", static_cast<void (T::*)(std::string)>(&T::StoreGivenAnswers));
    }

    // --- state ---
    float startYPositionOfQuestion = 0, startXPositionOfAnswers = 0, startXPositionOfControlPanel = 0;
    float startYPositionOfAnswers = 0;
    float maxLineWidth = 0, maxFinalPanelLineWidth = 0;
    int Indexing = 0;
    static int numOfAns;
    static int totalQuestions;
    rt::Color initialColor = rt::Color::black();
    rt::Ref<rt::Text> FinalPanelText;
    std::vector<rt::Ref<rt::Text>> AnswersTextList;
    std::vector<std::string> givenAnswersArray;
    std::vector<int> notAnsweredQuestionsList;
    std::vector<int> wrongAnswersGiven;
    std::vector<rt::Ref<rt::Node>> FinalPanelQuestionContainerList;
    std::string tempAns;
    std::vector<std::vector<std::string>> wordArray;
    std::vector<std::vector<std::string>> splitAnswersArray;
    std::vector<std::string> QuestionArray, AnswersArray;
    MultipleChoiceData* Data = nullptr;
    SceneData* SD = nullptr;
    std::shared_ptr<ActivityData> activityData;
    NextActivityEvent nextActivityEvent;

    /// False when the scene lacks its question source or context; the notice shows instead.
    bool playable() const { return m_playable; }
    /// A shot's animation is running.
    bool shotRunning() const { return m_shotRunning; }
    /// The correct alternative of question q (its first).
    std::string correctOf(int q) const;
    bool isRight(int q) const { return givenAnswersArray[size_t(q)] == correctOf(q); }

    // --- operations ---
    void checkGameState();
    void CreateSubArrays();
    void RandomizeAnswersArray();
    void Initialize();
    void UpdateScore();
    void FadeInPanels();
    void FadeOutPanels();
    void AdjustQuestion();
    void ShowAnswers();
    void ResetAllToInitialState();
    void DestroyAllGeneratedAnswers();
    void ShotClick();
    /// The end of the result animation.
    void Check();
    void SkipAnswerClick();
    virtual void ContinueClick();
    void GoToResultsClick();
    void BuildFinalPanel();
    void CheckFinalPanelClick();
    void RestartClick();
    void FindWrongAnswers();
    void StoreGivenAnswers(std::string answer) { tempAns = std::move(answer); }
    /// An answer button was clicked: its alternative onto the blanks.
    void pick(rt::Button& button);
    /// The learner leaves the start part for the game (the set-game-play-state component).
    void SetGameState();

    virtual SoccerSave& save() = 0;
    std::string restartLabel() const;

protected:
    explicit QuizGame(QuizVariant variant) : m_variant(variant) {}
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

    // --- what the games add ---
    virtual void prepare() {}                // before the first frame, before anything else
    virtual void playResult(bool right) = 0; // the hit or miss animation; its end calls Check
    virtual void onRightAnswer() {}          // in Check and the final check, before the score grows
    virtual void onInitialize() {}           // in Initialize, before UpdateScore
    virtual void onSkip() {}                 // first step of SkipAnswerClick
    virtual void onFinalPanel() {}           // after BuildFinalPanel
    virtual void travel() {}                 // fishing: the travel that brings the next question
    virtual void showManager() {}            // fishing: its manager shown before Initialize
    virtual void afterStart() {}             // the end of the start-up
    virtual void onEnterGame() {}            // SetGameState, first step
    virtual void onRestart(bool /*full*/) {} // the end of RestartClick
    virtual void beforeFullRestart() {}      // a full restart, before Initialize
    virtual void beforeAdjust() {}           // AdjustQuestion, first step, before Indexing moves on
    virtual void onAdjust() {}               // AdjustQuestion, once the new question's buttons are shown
    virtual void onFadeOut() {}              // FadeOutPanels, first step
    /// The next question comes from an animation event: shown anyway if it has not come in a while.
    void expectQuestion();
    /// A shot with nothing in the scene to play it (`missing` named in the log line) is judged at once.
    void judgeAtOnce(const std::string& missing);

    /// Loads and stores the game's record as its own type (a game's record may add fields).
    virtual SceneData* loadSave();
    virtual void storeSave();

    QuizVariant m_variant;
    ActivityRecord m_record;

private:
    void bindClicks();
    void recordHomes();
    void restore();
    bool loadSource();
    bool openRecord();
    void showNotice(const std::string& missing);
    void setActive(const rt::Ref<rt::Button>& b, bool on);
    rt::Text* label(int button) const;
    void tweenOut(bool thenFadeIn);
    rt::Tween moveAnswers(float offset);
    void removeRows();

    rt::Routine judgeIfStuck(int shot);
    rt::Routine askIfStuck(int asked);
    static constexpr float kLongestResult = 8; // seconds; every result animation of ours is shorter

    int m_shots = 0;
    int m_asked = 0; // questions shown so far
    bool m_playable = true;
    bool m_shotRunning = false;
    bool m_started = false;
};

/// On every answer button: binds the button's click to the game's pick.
class QuizAnswerClick : public rt::Component {
public:
    rt::Ref<rt::Button> checkAnswer;
    template <class V>
    void fields(V& v) {
        v("checkAnswer", checkAnswer);
    }
    void OnBtnClick();

protected:
    void onStart() override;
};

/// On the start part's play button (its click, or a call from the scene): the learner enters the game.
class SetGamePlayState : public rt::Component {
public:
    template <class V>
    void fields(V&) {}
    static void methods(rt::MethodList<SetGamePlayState>& m) {
        m("SetGameState", &SetGamePlayState::SetGameState);
    }
    void SetGameState();

protected:
    void onStart() override;
};

/// Registers the engine's components and the games' for scene documents.
void registerQuizComponents();
