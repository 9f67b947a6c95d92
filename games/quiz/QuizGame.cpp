/*
 * Runs a fill-in-the-blanks quiz from its content to its final panel. The content is loaded on
 * creation and the saved record is opened at start. From then on notAnsweredQuestionsList is a
 * queue whose front is the question on show. A round goes FadeInPanels, AdjustQuestion, pick,
 * ShotClick, the game's own playResult, Check, FadeOutPanels and back to FadeInPanels, which
 * builds the final panel once the queue is empty. The question, word, alternative and given-answer
 * arrays share one index, and an empty given answer means the question is still open.
 * m_shotRunning locks picking, skipping and leaving between ShotClick and Check.
 */
#include "games/quiz/QuizGame.h"

#include <algorithm>

#include "core/events/EventManager.h"
#include "core/storage/StorageRecords.h"
#include "games/quiz/QuizText.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Dropdown.h"

// The button components reach the running game through this pointer. It is set on creation and
// again at start, and the destructor hook clears it only if it still points to the game being
// destroyed.
QuizGame* QuizGame::MyGamevars = nullptr;
// The number of alternatives of the question on show. AdjustQuestion sets it, so until its next
// call it still describes the previous question.
int QuizGame::numOfAns = 0;
int QuizGame::totalQuestions = 0;

namespace {

// Marks the picked label until Check recolours it or ResetAllToInitialState puts initialColor
// back.
const rt::Color kPicked = rt::Color::bytes(255, 100, 0);

// Searches root by root, inactive nodes included, and returns the first match, so with two such
// components the earlier root wins.
template <class T>
T* findInScene(rt::Scene* scene) {
    if (!scene) return nullptr;
    for (int i = 0; i < scene->rootCount(); ++i)
        if (T* t = scene->root(i)->findInChildren<T>(rt::Inactive::Include)) return t;
    return nullptr;
}

rt::Text* firstText(rt::Node* n) {
    return n ? n->findInChildren<rt::Text>(rt::Inactive::Include) : nullptr;
}

/// How far the pen moves over `s` in `t`'s settings, trailing spaces included (a preferred width leaves
/// them out, and a sentence's blanks would drift left by a space a word).
float penAdvance(const rt::Text& t, const std::string& s) {
    // The bar ends the string with a visible sign, so the spaces before it count. If "ab |"
    // measures 30 and "|" measures 4, the pen moved 26. The huge width limit keeps the text on one
    // line.
    return t.measure(s + "|", 1e6f).preferredWidth - t.measure("|", 1e6f).preferredWidth;
}

// Tolerates an empty reference, so a scene may leave out a panel or sign.
void show(const rt::Ref<rt::Node>& n, bool on) {
    if (rt::Node* x = n.get()) x->setActive(on);
}

} // namespace

// ---- the row of the final panel ----

void QuestionContainer::onStart() {
    if (auto* d = dynamic_cast<rt::Dropdown*>(dropdown.get()))
        d->onValueChanged.add([this](int) { OnDropDownValueChange(); }, this);
}

std::string QuestionContainer::caption() const {
    auto* d = dynamic_cast<rt::Dropdown*>(dropdown.get());
    rt::Text* c = d ? d->captionText.get() : nullptr;
    return c ? c->text : std::string();
}

// Child k of the sentence is taken as the overlay of blank k. BuildFinalPanel creates the overlays
// in that order; any other child put under the sentence would shift the parts.
void QuestionContainer::OnDropDownValueChange() {
    rt::Text* sentence = questionText.get();
    if (!sentence) return;
    const std::string chosen = caption();
    for (int k = 0; k < sentence->node().childCount(); ++k)
        if (auto* t = sentence->node().child(k)->get<rt::Text>()) t->setText(quiz::partOf(chosen, size_t(k)));
}

// ---- creation and start ----

void QuizGame::onCreated() {
    MyGamevars = this;
    // Loading here means the arrays have their sizes before onStart uses them. A failure clears
    // m_playable, which onStart tests first.
    loadSource();
}

bool QuizGame::openRecord() {
    // The scene's context names the lesson and the entry once it is itself created, so the record is
    // opened before the first frame.
    SD = loadSave();
    if (!SD) {
        showNotice("SceneData");
        return false;
    }
    activityData = SD->activityData;
    if (!activityData) {
        // Not among the lesson's entries (a scene opened on its own): it plays, counted nowhere.
        activityData = std::make_shared<ActivityData>();
        // With the total equal to the question count, Check can recognise a full score here as it
        // does for a real entry.
        activityData->totalScore = totalQuestions;
    }
    return true;
}

SceneData* QuizGame::loadSave() {
    return m_record.open(runtime(), name(), save());
}

void QuizGame::storeSave() {
    m_record.store(save());
}

// Fills the parallel arrays from the scene's content. Skipped questions leave no gap: if the third
// of five is bad, the fourth gets index 2 and is shown as number 3.
bool QuizGame::loadSource() {
    Data = findInScene<MultipleChoiceData>(node().scene());
    if (!Data) {
        showNotice("MultipleChoiceData");
        return false;
    }
    QuestionArray.clear();
    AnswersArray.clear();
    // Content that breaks the limits is left out with a line each; the rest plays.
    for (size_t i = 0; i < Data->questions.size(); ++i) {
        // A question without a matching answer entry is checked with an empty string instead of
        // reading past the end of the answers.
        const std::string answers = i < Data->answers.size() ? Data->answers[i] : std::string();
        std::string problem = quiz::contentProblem(Data->questions[i], answers, Answers.size());
        if (!problem.empty()) {
            rt::logError(name(), ": question ", i + 1, " is skipped: ", problem);
            continue;
        }
        QuestionArray.push_back(quiz::separateLineFeeds(Data->questions[i]));
        AnswersArray.push_back(answers);
    }
    // A limit of 0 means no limit. With a limit of 10 and 12 usable questions, the last two are
    // dropped from both arrays, so the indexes still match.
    if (m_variant.maxQuestions > 0 && QuestionArray.size() > m_variant.maxQuestions) {
        rt::logError(name(), ": ", QuestionArray.size(), " questions; only the first ",
                     m_variant.maxQuestions, " are played");
        QuestionArray.resize(m_variant.maxQuestions);
        AnswersArray.resize(m_variant.maxQuestions);
    }
    // Taken after skipping and cutting, since loops over the questions and the sizes of the other
    // arrays rest on it.
    totalQuestions = int(QuestionArray.size());
    wordArray.assign(QuestionArray.size(), {});
    splitAnswersArray.assign(QuestionArray.size(), {});
    givenAnswersArray.assign(QuestionArray.size(), "");
    return true;
}

// Clearing m_playable is what stops the game: onStart, SetGameState and FadeInPanels return early
// on it, and onDestroyed then leaves the record alone.
void QuizGame::showNotice(const std::string& missing) {
    m_playable = false;
    rt::logError(name(), ": the scene has no ", missing, "; the game cannot start");
    show(startScene, false);
    show(gameScene, false);
    show(FinalPanel, false);
    if (rt::Text* t = notice.get()) {
        t->setText(kNotice);
        t->node().setActive(true);
    }
}

// Two start orders. The Soccer start shows the first question itself, while the other leaves that
// to the manager's intro. In both, Initialize comes before restore, because it empties the answers
// and refills the queue and would wipe what was restored.
void QuizGame::onStart() {
    if (!m_playable || !openRecord()) return;
    MyGamevars = this;
    m_started = true;
    prepare();
    if (m_variant.start == QuizVariant::Start::Soccer) {
        CreateSubArrays();
        if (auto* row =
                FinalPanelQuestionContainer ? FinalPanelQuestionContainer->get<QuestionContainer>() : nullptr)
            FinalPanelText = row->questionText;
        Initialize();
        restore();
        // Cleared after restore, which returns without reading anything while the flag is set.
        save().isFirst = false;
        recordHomes();
        bindClicks();
        FadeInPanels();
        checkGameState();
    } else {
        checkGameState();
        CreateSubArrays();
        if (auto* row =
                FinalPanelQuestionContainer ? FinalPanelQuestionContainer->get<QuestionContainer>() : nullptr)
            FinalPanelText = row->questionText;
        // Needs FinalPanelText from the lines above for its line width, and must run before
        // FadeInPanels, which slides the panels to the positions recorded here.
        recordHomes();
        bindClicks();
        showManager(); // its intro brings the first question
        Initialize();
        restore();
        // A saved queue that is empty has no question left to ask, so this goes straight to the
        // final panel instead of waiting for the intro.
        if (save().notAnsweredQuestionsList && save().notAnsweredQuestionsList->empty()) FadeInPanels();
        save().isFirst = false;
    }
    afterStart();
}

// Reads the resting places and line widths as the scene sets them. Call it once, before anything
// moves: with startOutside it shifts the panels at the end, and a second call would take the
// shifted places for home.
void QuizGame::recordHomes() {
    if (rt::Text* q = QuestionText.get()) maxLineWidth = q->node().size().x;
    if (rt::Text* f = FinalPanelText.get()) maxFinalPanelLineWidth = f->node().size().x;
    if (rt::Text* l = label(0)) initialColor = l->color;
    if (QuestionPanel) startYPositionOfQuestion = QuestionPanel->localPosition().y;
    if (AnswersPanel) startXPositionOfAnswers = AnswersPanel->localPosition().x;
    if (AnswersPanel) startYPositionOfAnswers = AnswersPanel->localPosition().y;
    if (ControlPanel) startXPositionOfControlPanel = ControlPanel->localPosition().x;
    if (m_variant.startOutside) {
        auto put = [](rt::Node* n, float dx, float dy) {
            if (n) n->setLocalPosition(n->localPosition() + rt::Vec3{dx, dy, 0});
        };
        put(QuestionPanel.get(), 0, m_variant.outQuestionY);
        put(ControlPanel.get(), m_variant.outControlX, 0);
        // outAnswersX is the distance for either direction; with answersVertical it is applied to
        // y, as in moveAnswers.
        if (m_variant.answersVertical)
            put(AnswersPanel.get(), 0, m_variant.outAnswersX);
        else
            put(AnswersPanel.get(), m_variant.outAnswersX, 0);
    }
}

// Adds one listener per button that the scene has. A second call would add a second listener, and
// one click would then be handled twice.
void QuizGame::bindClicks() {
    auto bind = [this](const rt::Ref<rt::Button>& b, void (QuizGame::*f)()) {
        if (rt::Button* x = b.get()) x->onClick.add([this, f] { (this->*f)(); }, this);
    };
    bind(shotButton, &QuizGame::ShotClick);
    // Skip (and fishing's continue) are the scene's to bind; ours has them bound here, once.
    bind(continueButton, &QuizGame::ContinueClick);
    bind(skipAnswer, &QuizGame::SkipAnswerClick);
    bind(restart, &QuizGame::RestartClick);
    bind(goToResults, &QuizGame::GoToResultsClick);
    bind(checkFinalPanel, &QuizGame::CheckFinalPanelClick);
}

// Puts the saved answers and queue over the fresh state from Initialize. A saved queue of 2, 7, 9
// in a scene that now has 8 questions becomes 2, 7, because 9 no longer names a question.
void QuizGame::restore() {
    SoccerSave& s = save();
    if (s.isFirst) return;
    if (s.givenAnswersArray) {
        givenAnswersArray = *s.givenAnswersArray;
        givenAnswersArray.resize(size_t(totalQuestions)); // the scene may have changed since
    }
    if (s.notAnsweredQuestionsList) {
        notAnsweredQuestionsList.clear();
        for (int q : *s.notAnsweredQuestionsList)
            if (q >= 0 && q < totalQuestions) notAnsweredQuestionsList.push_back(q);
    }
}

// Writes the state back when the game goes away. Without m_started the record was never opened,
// and storing then would write a state that was not loaded from it.
void QuizGame::onDestroyed() {
    if (MyGamevars == this) MyGamevars = nullptr;
    if (!m_playable || !m_started) return;
    // A shot still in the air was never judged nor scored: the question stays open.
    if (m_shotRunning) givenAnswersArray[size_t(Indexing)].clear();
    save().givenAnswersArray = givenAnswersArray;
    save().notAnsweredQuestionsList = notAnsweredQuestionsList;
    storeSave();
}

// ---- preparing the sentences ----

void QuizGame::CreateSubArrays() {
    rt::Text* q = QuestionText.get();
    auto width = [q](const std::string& s) {
        return q ? q->measure(s, 1e6f).preferredWidth : float(s.size()) * 10;
    };
    for (size_t i = 0; i < QuestionArray.size(); ++i) {
        splitAnswersArray[i] = quiz::splitOn(AnswersArray[i], quiz::kAlternativeSeparator);
        wordArray[i] = quiz::widenBlanks(QuestionArray[i], splitAnswersArray[i], width);
    }
    RandomizeAnswersArray();
}

// Draws without replacement from a pool of indexes. For a, b, c the pool is 0, 1, 2; drawing
// position 1 gives b and leaves 0, 2; drawing position 1 again gives c, and a comes last.
// AnswersArray itself keeps its order, which correctOf depends on.
void QuizGame::RandomizeAnswersArray() {
    for (size_t i = 0; i < AnswersArray.size(); ++i) {
        auto alts = quiz::splitOn(AnswersArray[i], quiz::kAlternativeSeparator);
        std::vector<int> pool(alts.size());
        for (size_t k = 0; k < pool.size(); ++k)
            pool[k] = int(k);
        splitAnswersArray[i].assign(alts.size(), "");
        for (size_t slot = 0; slot < alts.size(); ++slot) {
            int at = rt::random::range(0, int(pool.size()));
            splitAnswersArray[i][slot] = alts[size_t(pool[size_t(at)])];
            pool.erase(pool.begin() + at);
        }
    }
}

// The right answer is the first alternative in the content. Read it from AnswersArray, not from
// splitAnswersArray, which is shuffled.
std::string QuizGame::correctOf(int q) const {
    return quiz::splitOn(AnswersArray[size_t(q)], quiz::kAlternativeSeparator).front();
}

// Opens every question and queues them in content order. It leaves the score alone but displays
// it, so a caller that wants zero must set it first, as RestartClick does.
void QuizGame::Initialize() {
    notAnsweredQuestionsList.clear();
    for (int i = 0; i < totalQuestions; ++i) {
        givenAnswersArray[size_t(i)] = "";
        notAnsweredQuestionsList.push_back(i);
    }
    onInitialize();
    UpdateScore();
}

// Uses the same test as RestartClick, so the label tells which of its two branches a click will
// take.
std::string QuizGame::restartLabel() const {
    return activityData && activityData->score == totalQuestions ? "RESTART" : "TRY AGAIN";
}

void QuizGame::UpdateScore() {
    const std::string s =
        std::to_string(activityData ? activityData->score : 0) + "/" + std::to_string(totalQuestions);
    if (rt::Text* t = scoreText.get()) t->setText(s);
    if (rt::Text* t = finalScoreText.get()) t->setText(s);
    if (rt::Button* r = restart.get())
        if (rt::Text* l = firstText(&r->node())) l->setText(restartLabel());
}

// Acts only while play has not begun. Once gamePlayState is saved as true, both scenes stay as
// they are.
void QuizGame::checkGameState() {
    if (save().gamePlayState) return;
    show(startScene, true);
    show(gameScene, false);
}

// Leaves the start screen. The attempt is counted here only for the first play in the record;
// later attempts are counted by RestartClick, so starting again after a full restart does not
// count twice.
void QuizGame::SetGameState() {
    if (!m_playable) return;
    onEnterGame();
    save().gamePlayState = true;
    if (save().firstPlay) {
        activityData->attempts += 1;
        save().firstPlay = false;
    }
    show(startScene, false);
    show(gameScene, true);
}

// ---- one question ----

rt::Text* QuizGame::label(int button) const {
    if (button < 0 || button >= int(Answers.size())) return nullptr;
    rt::Button* b = Answers[size_t(button)].get();
    return b ? firstText(&b->node()) : nullptr;
}

void QuizGame::setActive(const rt::Ref<rt::Button>& b, bool on) {
    if (rt::Button* x = b.get()) x->node().setActive(on);
}

// Passes the current question count to the timer. If m_asked is 4 and the question arrives in
// time, FadeInPanels makes it 5 and the timer ends without effect.
void QuizGame::expectQuestion() {
    startRoutine(askIfStuck(m_asked));
}

rt::Routine QuizGame::askIfStuck(int asked) {
    // The game's trip or intro brings the next question by an animation event; without it (a broken
    // scene) the learner would wait for ever.
    co_await rt::seconds(kLongestResult);
    if (asked == m_asked && !m_shotRunning && !notAnsweredQuestionsList.empty() &&
        !(FinalPanel && FinalPanel->activeSelf())) {
        rt::logError(name(), ": the next question did not come; it is shown now");
        FadeInPanels();
    }
}

// Brings in the front of the queue, or the final panel when the queue is empty. The counter goes
// up in both cases, so a waiting askIfStuck knows that its question was dealt with.
void QuizGame::FadeInPanels() {
    if (!m_playable) return;
    ++m_asked;
    if (notAnsweredQuestionsList.empty()) {
        BuildFinalPanel();
        onFinalPanel();
        return;
    }
    setActive(continueButton, false);
    setActive(shotButton, false); // until this question's pick
    setActive(skipAnswer, true);
    setActive(goToResults, activityData->isChecked); // the summary is open once something was judged
    DestroyAllGeneratedAnswers();
    ResetAllToInitialState();
    rt::Tweens& tw = runtime().tweens();
    if (ControlPanel) tw.moveLocalAxis(*ControlPanel, rt::Axis::X, startXPositionOfControlPanel, 1);
    if (QuestionPanel) tw.moveLocalAxis(*QuestionPanel, rt::Axis::Y, startYPositionOfQuestion, 1);
    if (AnswersPanel) moveAnswers(0);
    AdjustQuestion();
}

// Writes the sentence word by word and lays an empty text over each blank for the picked answer.
// sum follows the pen along the current line and must break lines where the text itself does.
void QuizGame::AdjustQuestion() {
    // At this point Indexing and numOfAns still belong to the previous question; onAdjust below
    // sees the new ones.
    beforeAdjust();
    if (!notAnsweredQuestionsList.empty()) {
        // The question is read but stays in the queue. Check removes it once judged, and
        // SkipAnswerClick moves it to the back.
        Indexing = notAnsweredQuestionsList.front();
        numOfAns = int(splitAnswersArray[size_t(Indexing)].size());
        for (size_t i = 0; i < Answers.size(); ++i)
            if (rt::Button* b = Answers[i].get()) b->node().setActive(int(i) < numOfAns);
        // A question with more alternatives than the last one shows buttons that question left alone.
        ResetAllToInitialState();
        onAdjust();
    }
    rt::Text* q = QuestionText.get();
    if (!q) return;
    q->setText("");
    float sum = 0;
    int n = 0;
    for (const std::string& w : wordArray[size_t(Indexing)]) {
        // A line feed or a word that does not fit starts a new line. With a line width of 300 and
        // the pen at 260, a word 60 wide would end at 320, so it is placed at 0.
        if (w.find('\n') != std::string::npos || maxLineWidth < sum + q->measure(w, 1e6f).preferredWidth)
            sum = 0;
        if (quiz::isBlank(w)) {
            // Cloning the question's own node gives the overlay its font settings and guarantees
            // that it has a Text, which is why the pointer below is used unchecked.
            rt::Node& overlay = rt::instantiate(q->node(), q->node().parent());
            overlay.setName("Answer" + std::to_string(++n));
            const rt::Vec2 home = q->node().anchoredPosition();
            overlay.setAnchoredPosition({home.x + sum, home.y});
            rt::Text* t = overlay.get<rt::Text>();
            t->alignment = rt::TextAnchor::LowerCenter;
            // The blank's own text is set only to measure its width. Punctuation is left out so
            // that the answer is centred on the gap alone.
            t->setText(quiz::withoutPunctuation(w[0] == '\n' ? w.substr(1) : w));
            q->setText(q->text + w + " ");
            // The height is that of the sentence up to and including this blank, so the lower
            // alignment puts the answer on the blank's line. The word must therefore be added to
            // the sentence first.
            overlay.setSize({t->measure(t->text, 1e6f).preferredWidth, q->preferredHeight()});
            t->setText("");
            AnswersTextList.emplace_back(t);
        } else {
            q->setText(q->text + w + " ");
        }
        sum += penAdvance(*q, w + " ");
    }
    if (rt::Text* num = Number.get())
        num->setText(std::to_string(Indexing + 1) + (m_variant.numberWithStop ? "." : ""));
    ShowAnswers();
}

void QuizGame::ShowAnswers() {
    for (int i = 0; i < numOfAns; ++i)
        if (rt::Text* l = label(i)) l->setText(splitAnswersArray[size_t(Indexing)][size_t(i)]);
}

void QuizGame::ResetAllToInitialState() {
    const int n = m_variant.resetEveryButton ? int(Answers.size()) : numOfAns;
    for (int i = 0; i < n && i < int(Answers.size()); ++i) {
        if (rt::Text* l = label(i)) l->setColor(initialColor);
        if (rt::Button* b = Answers[size_t(i)].get()) b->setInteractable(true);
    }
}

// The overlays are siblings of the question text, not its children, so clearing the sentence does
// not remove them.
void QuizGame::DestroyAllGeneratedAnswers() {
    for (auto& t : AnswersTextList)
        if (rt::Text* x = t.get()) x->node().destroy();
    AnswersTextList.clear();
}

// A pick can be changed until the shot. Each one resets the colours, writes part k of the
// alternative into blank k and replaces tempAns, which ShotClick later commits as the given
// answer.
void QuizGame::pick(rt::Button& button) {
    if (m_shotRunning) return;
    setActive(shotButton, true);
    ResetAllToInitialState();
    rt::Text* l = firstText(&button.node());
    if (!l) return;
    l->setColor(kPicked);
    for (size_t k = 0; k < AnswersTextList.size(); ++k)
        if (rt::Text* t = AnswersTextList[k].get()) t->setText(quiz::partOf(l->text, k));
    tempAns = l->text;
}

// Commits the pick and starts the result animation. It does nothing during a shot, with an empty
// queue or before a pick; an empty tempAns means that nothing is picked.
void QuizGame::ShotClick() {
    if (m_shotRunning || notAnsweredQuestionsList.empty() || tempAns.empty()) return;
    setActive(goToResults, false);
    givenAnswersArray[size_t(Indexing)] = tempAns;
    // The labels stay in sight: Check colours them.
    for (int i = 0; i < numOfAns && i < int(Answers.size()); ++i)
        if (rt::Button* b = Answers[size_t(i)].get()) b->setInteractable(false);
    setActive(shotButton, false);
    setActive(skipAnswer, false);
    // Must be set before playResult: a game without its animation may call judgeAtOnce from there,
    // and Check ignores calls while no shot is running.
    m_shotRunning = true;
    const int shot = ++m_shots;
    playResult(isRight(Indexing));
    // Still running means that playResult did not judge at once, so a timer guards the missing end
    // event.
    if (m_shotRunning) startRoutine(judgeIfStuck(shot));
}

void QuizGame::judgeAtOnce(const std::string& missing) {
    rt::logError(name(), ": no ", missing, " in the scene; the shot is judged at once");
    Check();
}

// The shot number keeps an old timer off a new shot. If shot 3 ended normally and shot 4 is in the
// air when the timer of 3 fires, 3 differs from 4 and nothing is judged.
rt::Routine QuizGame::judgeIfStuck(int shot) {
    // A result animation without its end event (a broken scene) would leave the learner with no way on.
    co_await rt::seconds(kLongestResult);
    if (m_shotRunning && shot == m_shots) {
        rt::logError(name(), ": the result animation never ended; the shot is judged now");
        Check();
    }
}

// Judges the running shot once. The flag is cleared first, so the animation event and the timer
// cannot both score it.
void QuizGame::Check() {
    // Only the end of a shot judges; a stray animation event on the way back to rest does nothing.
    if (!m_shotRunning) return;
    m_shotRunning = false;
    tempAns.clear();
    const std::string given = givenAnswersArray[size_t(Indexing)];
    const std::string right = correctOf(Indexing);
    for (int i = 0; i < numOfAns; ++i)
        if (rt::Text* l = label(i)) {
            // The right label turns green whether or not it was picked, and a wrong pick turns
            // red. The order matters only for a right pick, which matches both tests and stays
            // green.
            if (l->text == right)
                l->setColor(greenColor);
            else if (l->text == given)
                l->setColor(redColor);
        }
    if (given == right) {
        onRightAnswer();
        activityData->score += 1;
        if (activityData->score == activityData->totalScore) activityData->isCompleted = true;
        UpdateScore();
    }
    setActive(continueButton, true);
    setActive(goToResults, true);
    setActive(skipAnswer, true);
    activityData->isChecked = true;
    nextActivityEvent.isEnabled = true;
    EventManager::Instance().Dispatch(nextActivityEvent);
    // A judged question leaves the queue even when the answer was wrong; it comes back only
    // through FindWrongAnswers. Indexing still names it until the next AdjustQuestion.
    if (!notAnsweredQuestionsList.empty()) notAnsweredQuestionsList.erase(notAnsweredQuestionsList.begin());
}

// ---- leaving a question ----

void QuizGame::ContinueClick() {
    FadeOutPanels();
}

// Puts an open question at the back: 2, 5, 7 becomes 5, 7, 2. A single remaining question simply
// comes up again.
void QuizGame::SkipAnswerClick() {
    if (m_shotRunning) return;
    onSkip();
    // A question already judged has left the queue: skipping it then is moving on.
    if (!notAnsweredQuestionsList.empty() && notAnsweredQuestionsList.front() == Indexing &&
        givenAnswersArray[size_t(Indexing)].empty()) {
        notAnsweredQuestionsList.erase(notAnsweredQuestionsList.begin());
        notAnsweredQuestionsList.push_back(Indexing);
    }
    tempAns.clear();
    FadeOutPanels();
}

// Emptying the queue is what makes the next FadeInPanels build the final panel. Questions not yet
// answered keep their empty answer and get a dropdown there.
void QuizGame::GoToResultsClick() {
    if (m_shotRunning) return;
    notAnsweredQuestionsList.clear();
    tempAns.clear();
    if (m_variant.start == QuizVariant::Start::Soccer)
        ContinueClick();
    else
        FadeOutPanels();
}

// Without travel, the end of the slide asks for the next question. With travel, the trip does, and
// expectQuestion covers a trip that does not deliver it. An empty queue needs no trip, so the
// final panel opens at once.
void QuizGame::FadeOutPanels() {
    onFadeOut();
    if (m_variant.travelBetween) {
        if (notAnsweredQuestionsList.empty()) {
            tweenOut(false);
            FadeInPanels();
            return;
        }
        travel();
        expectQuestion();
    }
    tweenOut(!m_variant.travelBetween);
}

// Slides the panels out and, if asked, brings in the next question when the answers panel arrives.
// That panel's tween alone carries the callback, so FadeInPanels runs once; without the panel it
// runs immediately.
void QuizGame::tweenOut(bool thenFadeIn) {
    // Nothing to press while the panels slide: a second skip or leave would ask for the next question twice.
    setActive(shotButton, false);
    setActive(continueButton, false);
    setActive(skipAnswer, false);
    setActive(goToResults, false);
    for (auto& b : Answers)
        if (rt::Button* x = b.get()) x->setInteractable(false);
    rt::Tweens& tw = runtime().tweens();
    if (ControlPanel)
        tw.moveLocalAxis(*ControlPanel, rt::Axis::X, startXPositionOfControlPanel + m_variant.outControlX, 1);
    if (QuestionPanel)
        tw.moveLocalAxis(*QuestionPanel, rt::Axis::Y, startYPositionOfQuestion + m_variant.outQuestionY, 1);
    if (AnswersPanel) {
        rt::Tween t = moveAnswers(m_variant.outAnswersX);
        if (thenFadeIn) {
            // The game may be destroyed during the slide, so the callback holds a reference and
            // checks it instead of using this.
            rt::Ref<QuizGame> self(this);
            t.onComplete([self] {
                if (QuizGame* g = self.get()) g->FadeInPanels();
            });
        }
    } else if (thenFadeIn) {
        FadeInPanels();
    }
}

// The offset counts from the recorded home, so 0 brings the panel back. AnswersPanel is
// dereferenced here; callers check it first.
rt::Tween QuizGame::moveAnswers(float offset) {
    if (m_variant.answersVertical)
        return runtime().tweens().moveLocalAxis(*AnswersPanel, rt::Axis::Y, startYPositionOfAnswers + offset,
                                                1);
    return runtime().tweens().moveLocalAxis(*AnswersPanel, rt::Axis::X, startXPositionOfAnswers + offset, 1);
}

// ---- the final panel ----

void QuizGame::removeRows() {
    for (auto& r : FinalPanelQuestionContainerList)
        if (rt::Node* n = r.get()) n->destroy();
    FinalPanelQuestionContainerList.clear();
}

// Builds one row a question from the template. Answered rows show the right answer in the blanks
// and a sign for the learner's result; open rows keep empty blanks and a dropdown to choose from.
void QuizGame::BuildFinalPanel() {
    // Hidden first, then shown again by any open row below. RestartClick reads this state to tell
    // whether questions were left open.
    setActive(checkFinalPanel, false);
    show(FinalPanel, true);
    removeRows(); // a panel shown twice never doubles its rows
    rt::Node* tmpl = FinalPanelQuestionContainer.get();
    if (!tmpl || !tmpl->parent()) {
        rt::logError(name(), ": the final panel has no row template");
        return;
    }
    for (int q = 0; q < totalQuestions; ++q) {
        // Rows follow the template in question order: with the template at index 2, questions 0, 1
        // and 2 go to 3, 4 and 5.
        rt::Node& row = rt::instantiate(*tmpl, tmpl->parent(), tmpl->siblingIndex() + 1 + q);
        row.setActive(true);
        row.setName("Question" + std::to_string(q + 1));
        FinalPanelQuestionContainerList.emplace_back(&row);
        auto* c = row.get<QuestionContainer>();
        if (!c) continue;
        if (rt::Text* num = c->number.get()) num->setText(std::to_string(q + 1) + ".");
        rt::Text* sentence = c->questionText.get();
        const bool answered = !givenAnswersArray[size_t(q)].empty();
        const std::string right = correctOf(q);
        if (sentence) {
            sentence->setText("");
            float sum = 0;
            size_t k = 0;
            for (const std::string& w : wordArray[size_t(q)]) {
                if (w.find('\n') != std::string::npos ||
                    maxFinalPanelLineWidth < sum + sentence->measure(w, 1e6f).preferredWidth)
                    sum = 0;
                sentence->setText(sentence->text + w + " ");
                if (quiz::isBlank(w)) {
                    // A copy of the template's sentence: the row's own already holds the earlier overlays.
                    rt::Text* model = FinalPanelText ? FinalPanelText.get() : sentence;
                    // Here the overlay is a child of the sentence, unlike in AdjustQuestion. Its
                    // position among the children equals its blank's number, which the dropdown
                    // and the check rely on.
                    rt::Node& overlay = rt::instantiate(model->node(), &sentence->node());
                    overlay.setActive(true);
                    // When the row's own sentence is the model, its copy brings the earlier
                    // overlays along. They must go immediately, because the loop ends when the
                    // child count reaches zero.
                    while (model == sentence && overlay.childCount() > 0)
                        overlay.child(0)->destroyImmediate();
                    overlay.setName("Answer" + std::to_string(q + 1) + "_" + std::to_string(k + 1));
                    overlay.setAnchors({0, 1}, {0, 1});
                    rt::Text* t = overlay.get<rt::Text>();
                    t->alignment = rt::TextAnchor::LowerCenter;
                    t->setText(quiz::withoutPunctuation(w[0] == '\n' ? w.substr(1) : w));
                    const float h = t->measure(t->text, 1e6f).preferredHeight;
                    // Measured from the top left corner. With a line height of 40 and the sentence
                    // 80 high so far, y is -40, the top of the second line.
                    overlay.setAnchoredPosition({sum, h - sentence->preferredHeight()});
                    overlay.setSize({t->measure(t->text, 1e6f).preferredWidth, h});
                    t->setText(answered ? quiz::partOf(right, k) : std::string());
                    ++k;
                }
                sum += penAdvance(*sentence, w + " ");
            }
        }
        auto* d = dynamic_cast<rt::Dropdown*>(c->dropdown.get());
        if (d) {
            d->clearOptions();
            d->addOptions(splitAnswersArray[size_t(q)]);
            // No option chosen yet: any choice, the first included, tells the row.
            d->value = -1;
            if (rt::Text* cap = d->captionText.get())
                cap->setText(answered ? givenAnswersArray[size_t(q)] : "...");
        }
        show(c->correctSign, answered && givenAnswersArray[size_t(q)] == right);
        show(c->wrongSign, answered && givenAnswersArray[size_t(q)] != right);
        if (answered) {
            if (d) d->node().setActive(false);
        } else {
            setActive(checkFinalPanel, true);
        }
    }
}

// Judges the rows left open, taking the dropdown's caption as the given answer. A row left at
// "..." is therefore judged wrong. Wrong rows then show the right answer in their blanks.
void QuizGame::CheckFinalPanelClick() {
    activityData->isChecked = true;
    nextActivityEvent.isEnabled = true;
    EventManager::Instance().Dispatch(nextActivityEvent);
    setActive(checkFinalPanel, false);
    for (int q = 0; q < totalQuestions && q < int(FinalPanelQuestionContainerList.size()); ++q) {
        if (!givenAnswersArray[size_t(q)].empty()) continue;
        rt::Node* row = FinalPanelQuestionContainerList[size_t(q)].get();
        auto* c = row ? row->get<QuestionContainer>() : nullptr;
        if (!c) continue;
        givenAnswersArray[size_t(q)] = c->caption();
        const std::string right = correctOf(q);
        if (givenAnswersArray[size_t(q)] == right) {
            show(c->correctSign, true);
            onRightAnswer();
            activityData->score += 1;
            UpdateScore();
        } else {
            show(c->wrongSign, true);
            if (rt::Text* s = c->questionText.get())
                for (int k = 0; k < s->node().childCount(); ++k)
                    if (auto* t = s->node().child(k)->get<rt::Text>())
                        t->setText(quiz::partOf(right, size_t(k)));
        }
        if (auto* d = dynamic_cast<rt::Dropdown*>(c->dropdown.get())) d->node().setActive(false);
    }
    if (activityData->score == activityData->totalScore) activityData->isCompleted = true;
}

// After a full score everything is reset and the start screen returns. Otherwise the score stays
// and only the wrong or open questions are asked again.
void QuizGame::RestartClick() {
    removeRows();
    show(FinalPanel, false);
    // Uses the button's own active flag, so hiding the final panel just above does not change the
    // result. If the button is still shown, open rows were not checked and the attempt is not
    // counted as a new one.
    const bool nothingOpen = !checkFinalPanel || !checkFinalPanel->node().activeSelf();
    if (nothingOpen) activityData->attempts += 1;
    if (activityData->score == totalQuestions) {
        activityData->isChecked = false;
        nextActivityEvent.isEnabled = false;
        EventManager::Instance().Dispatch(nextActivityEvent);
        activityData->isCompleted = false;
        save().gamePlayState = false;
        save().notAnsweredQuestionsList.reset();
        // Must be zero before Initialize, which writes the score to the texts and the restart
        // label.
        activityData->score = 0;
        beforeFullRestart();
        Initialize();
        show(gameScene, true);
        checkGameState();
        RandomizeAnswersArray();
        onRestart(true);
    } else {
        FindWrongAnswers();
        notAnsweredQuestionsList = wrongAnswersGiven;
        RandomizeAnswersArray();
        // The trip's end asks the first of them; with nothing to travel it asks at once, so the queue
        // comes first.
        if (m_variant.travelBetween) {
            travel();
            expectQuestion();
        }
        onRestart(false);
    }
}

// Collects the questions without the right answer, unanswered ones included, and empties their
// answers so that they count as open again. With right, wrong and empty answers, the result is 1,
// 2.
void QuizGame::FindWrongAnswers() {
    wrongAnswersGiven.clear();
    for (int q = 0; q < totalQuestions; ++q)
        if (givenAnswersArray[size_t(q)] != correctOf(q)) {
            givenAnswersArray[size_t(q)] = "";
            wrongAnswersGiven.push_back(q);
        }
}

// ---- companions ----

void QuizAnswerClick::onStart() {
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { OnBtnClick(); }, this);
}

// Goes through the static pointer, so the button needs no reference to the game; without a running
// game the click does nothing.
void QuizAnswerClick::OnBtnClick() {
    if (QuizGame* g = QuizGame::MyGamevars)
        if (auto* b = get<rt::Button>()) g->pick(*b);
}

void SetGamePlayState::onStart() {
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { SetGameState(); }, this);
}

// Passes the start button's click to the running game, which ignores it when it is not playable.
void SetGamePlayState::SetGameState() {
    if (QuizGame* g = QuizGame::MyGamevars) g->SetGameState();
}
