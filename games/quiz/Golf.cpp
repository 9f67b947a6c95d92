/*
 * Plays the quiz as a golf course with one level node per question. playResult() starts the
 * figure's swing and, after a pause, the ball component plays the clip that CrazyGolfmanager's
 * tables hold for the question and its result; DisableMyAnimator() then has the shot judged.
 * Between questions beforeAdjust() hides the old level, and onAdjust() parks the ball and shows
 * the new one. The chosen figure, 0 or 1, is kept in the save and in CrazyGolfPlayerMode, and
 * levels, panels and buttons are set from it. The components reach each other through static
 * pointers that may be null.
 */
#include "games/quiz/Golf.h"

#include <cstdio>

#include "games/quiz/QuizParts.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiSystem.h"

CrazyGolfRemoveMyAnimator* CrazyGolfRemoveMyAnimator::RemoveAnimVars = nullptr;
CrazyGolfmanager* CrazyGolfmanager::Instance = nullptr;
CrazyGolfPlayerMode* CrazyGolfPlayerMode::PlayerMode_values = nullptr;
CrazyGolfModeManagerScript* CrazyGolfModeManagerScript::Instance = nullptr;

namespace {
CrazyGolfGameSceneScript* golfGame() {
    return dynamic_cast<CrazyGolfGameSceneScript*>(QuizGame::MyGamevars);
}
/// The figure chosen: the choice component's value, or the record's when the scene has none.
int chosenFigure() {
    if (CrazyGolfPlayerMode* m = CrazyGolfPlayerMode::PlayerMode_values) return m->ModePlayerValue;
    CrazyGolfGameSceneScript* g = golfGame();
    return g && g->Save.playerSelected == 1 ? 1 : 0;
}
// Prefers the manager on the given node; an empty reference, or a node without that component,
// falls back to the shared instance.
CrazyGolfmanager* managerOf(const rt::Ref<rt::Node>& n) {
    if (rt::Node* x = n.get())
        if (auto* m = x->get<CrazyGolfmanager>()) return m;
    return CrazyGolfmanager::Instance;
}
} // namespace

// ---- the game ----

namespace {
QuizVariant golfVariant() {
    return {.start = QuizVariant::Start::Soccer,
            .outQuestionY = 420,
            .outControlX = 500,
            .outAnswersX = -680,
            .startOutside = true,
            .numberWithStop = true,
            .maxQuestions = CrazyGolfGameSceneScript::kHoles};
}
} // namespace

CrazyGolfGameSceneScript::CrazyGolfGameSceneScript() : QuizGame(golfVariant()) {}

rt::Node* CrazyGolfGameSceneScript::level(int q) {
    rt::Node* l = q >= 0 && q < int(QuestionLevels.size()) ? QuestionLevels[size_t(q)].get() : nullptr;
    // Logged once for the whole course, not once per question: loops such as
    // ActivateSelectedPlayers() ask for every level, and a short course would fill the log.
    if (!l && !m_missingLevelLogged) {
        m_missingLevelLogged = true;
        rt::logError(name(), ": the course has no level for question ", q + 1);
    }
    return l;
}

// Relies on the order of nodes in the scene: child 0 of a level holds the figures, and the chosen
// number picks the child under it. A missing level or holder gives null.
rt::Node* CrazyGolfGameSceneScript::figure(int q) {
    rt::Node* l = level(q);
    rt::Node* holder = l ? l->child(0) : nullptr;
    return holder ? holder->child(chosenFigure()) : nullptr;
}

void CrazyGolfGameSceneScript::standChosenFigure() {
    // The last swing's root motion moved it: back to the place recorded before the first frame.
    if (rt::Node* f = figure(Indexing)) {
        f->setLocalPosition(currentQuestionPlayerPosition);
        f->setLocalEuler(currentQuestionPlayerRotation);
    }
}

void CrazyGolfGameSceneScript::setTrail(bool on) {
    rt::Node* ball = GolfBall.get();
    // A hidden trail is found as well, so it can be switched off before its node is shown again.
    auto* trail = ball ? ball->findInChildren<rt::MotionTrail>(rt::Inactive::Include) : nullptr;
    if (trail) trail->SetEmitting(on);
}

void CrazyGolfGameSceneScript::prepare() {
    // Every figure stands where figure 0 of the first hole stands in the scene.
    if (rt::Node* l = level(0))
        if (rt::Node* holder = l->child(0))
            if (rt::Node* f = holder->child(0)) {
                currentQuestionPlayerPosition = f->localPosition();
                currentQuestionPlayerRotation = f->localEuler();
            }
    // This comes first because it sets ModePlayerValue from the save; the two calls below read
    // that value through chosenFigure().
    if (CrazyGolfPlayerMode* m = CrazyGolfPlayerMode::PlayerMode_values) m->OnEnablePlayerMode();
    ActivateSelectedPlayers();
    if (CrazyGolfModeManagerScript* m = CrazyGolfModeManagerScript::Instance) m->OnEnableModeManager();
}

void CrazyGolfGameSceneScript::ActivateSelectedPlayers() {
    const int chosen = chosenFigure();
    for (int q = 0; q < totalQuestions; ++q) {
        rt::Node* l = level(q);
        rt::Node* holder = l ? l->child(0) : nullptr;
        if (!holder) continue;
        // Only the first two children are treated as figures. With figure 1 chosen, child 0 is
        // hidden and child 1 shown; further children keep their state.
        for (int j = 0; j < 2 && j < holder->childCount(); ++j)
            holder->child(j)->setActive(j == chosen);
    }
}

void CrazyGolfGameSceneScript::beforeAdjust() {
    // DisableMyAnimator() left the animator off after the shot, and the idle state that onAdjust()
    // plays needs it running.
    if (CrazyGolfRemoveMyAnimator* b = CrazyGolfRemoveMyAnimator::RemoveAnimVars) b->EnableMyAnimator();
    // Hides the level that Indexing names now; onAdjust() shows the one it names by then. When no
    // question is left, the last level stays in view.
    if (!notAnsweredQuestionsList.empty())
        if (rt::Node* l = level(Indexing)) l->setActive(false);
}

void CrazyGolfGameSceneScript::onAdjust() {
    // An agent still heading for the old hole would pull the ball away from its new starting
    // place.
    if (CrazyGolfmanager* m = CrazyGolfmanager::Instance) m->stopAgent();
    if (CrazyGolfRemoveMyAnimator* b = CrazyGolfRemoveMyAnimator::RemoveAnimVars)
        b->play("Ball_Idle_" + std::to_string(Indexing));
    standChosenFigure();
    if (rt::Node* l = level(Indexing)) l->setActive(true);
}

// The result is not used yet; StartAnimation() asks isRight() once the ball is due to move.
void CrazyGolfGameSceneScript::playResult(bool) {
    CrazyGolfRemoveMyAnimator* b = CrazyGolfRemoveMyAnimator::RemoveAnimVars;
    // The judgement normally comes from DisableMyAnimator() on the ball. Without a ball animator
    // the shot would stay open, so Check() is called directly.
    if (!b || !b->MyAnimator) {
        rt::logError(name(), ": no ball animation in the scene; the shot is judged at once");
        Check();
        return;
    }
    startRoutine(StartAnimation());
    if (rt::Node* l = level(Indexing))
        if (auto* swing = l->findInChildren<rt::Animator>()) {
            // Root motion lets the clip move the figure itself; standChosenFigure() undoes that
            // displacement for the next question.
            swing->applyRootMotion = true;
            swing->Play("motion5");
        }
    setTrail(true);
}

rt::Routine CrazyGolfGameSceneScript::StartAnimation() {
    co_await rt::seconds(kShotPause);
    // The shot may have ended during the pause, and a ball clip started now would run over
    // whatever came next.
    if (!shotRunning()) co_return;
    if (CrazyGolfRemoveMyAnimator* b = CrazyGolfRemoveMyAnimator::RemoveAnimVars)
        b->PlayBallAnimation(isRight(Indexing));
}

void CrazyGolfGameSceneScript::onFadeOut() {
    setTrail(false);
}

void CrazyGolfGameSceneScript::beforeFullRestart() {
    for (size_t q = 0; q < QuestionLevels.size(); ++q)
        if (rt::Node* l = QuestionLevels[q].get()) {
            // Child 1 goes back on and child 2 off. ChangeCamera() flips the children that carry a
            // camera, so an earlier shot may have left them the other way round.
            if (rt::Node* a = l->child(1)) a->setActive(true);
            if (rt::Node* b = l->child(2)) b->setActive(false);
        }
    // Hidden while Indexing still names the level that was being played.
    if (rt::Node* l = level(Indexing)) l->setActive(false);
}

void CrazyGolfGameSceneScript::onRestart(bool) {
    FadeInPanels();
    setTrail(false);
}

void CrazyGolfGameSceneScript::onEnterGame() {
    // The choice screen may have changed the figure since the scene started.
    ActivateSelectedPlayers();
    if (CrazyGolfModeManagerScript* m = CrazyGolfModeManagerScript::Instance) m->OnEnableModeManager();
    standChosenFigure();
}

// ---- the ball ----

void CrazyGolfRemoveMyAnimator::onCreated() {
    RemoveAnimVars = this;
}

void CrazyGolfRemoveMyAnimator::onStart() {
    RemoveAnimVars = this;
    if (!MyAnimator) MyAnimator = get<rt::Animator>();
}

void CrazyGolfRemoveMyAnimator::onDestroyed() {
    quiz::releaseSlot(RemoveAnimVars, this);
}

void CrazyGolfRemoveMyAnimator::play(const std::string& state) {
    if (!MyAnimator) MyAnimator = get<rt::Animator>(); // asked before this node's first frame
    if (rt::Animator* a = MyAnimator.get()) a->Play(state);
}

void CrazyGolfRemoveMyAnimator::EnableMyAnimator() {
    if (!MyAnimator) MyAnimator = get<rt::Animator>();
    if (rt::Animator* a = MyAnimator.get()) a->setEnabled(true);
}

void CrazyGolfRemoveMyAnimator::PlayBallAnimation(bool right) {
    CrazyGolfmanager* m = managerOf(CrazyGManager_);
    QuizGame* g = QuizGame::MyGamevars;
    if (!g) return;
    // The result picks the table and the question index picks the row. With the default names, a
    // right answer at index 3 leads to DicWin[3] and plays "Ball_Shot_W_03_0", the first name of
    // that row.
    const std::map<int, std::vector<std::string>>* table = m ? (right ? &m->DicWin : &m->DicLose) : nullptr;
    auto names = table ? table->find(g->Indexing) : std::map<int, std::vector<std::string>>::const_iterator();
    // The table test has to stay first: without a manager, names is an empty iterator that must
    // not be compared or read.
    if (!table || names == table->end() || names->second.empty()) {
        rt::logError(name(), ": no shot animation for question ", g->Indexing + 1,
                     "; the shot is judged at once");
        g->Check();
        return;
    }
    play(names->second.front());
}

void CrazyGolfRemoveMyAnimator::DisableMyAnimator() {
    if (QuizGame* g = QuizGame::MyGamevars) g->Check();
    // Stays off until beforeAdjust() enables it for the next question.
    if (rt::Animator* a = MyAnimator.get()) a->setEnabled(false);
}

void CrazyGolfRemoveMyAnimator::ChangeCamera() {
    CrazyGolfGameSceneScript* g = golfGame();
    rt::Node* l = g ? g->level(g->Indexing) : nullptr;
    if (!l) return;
    // Flips each direct child that has a camera. With one on and one off this switches the view,
    // and a second call switches it back.
    for (int i = 0; i < l->childCount(); ++i) {
        rt::Node* c = l->child(i);
        if (c->get<rt::Camera>()) c->setActive(!c->activeSelf());
    }
}

void CrazyGolfRemoveMyAnimator::EnableNaviGation() {
    if (CrazyGolfmanager* m = managerOf(CrazyGManager_)) m->EnableNaviGation();
}

// ---- the course ----

std::array<std::vector<std::string>*, 10> CrazyGolfmanager::winRows() {
    return {&Ball_Shot_00_strings_Win, &Ball_Shot_01_strings_Win, &Ball_Shot_02_strings_Win,
            &Ball_Shot_03_strings_Win, &Ball_Shot_04_strings_Win, &Ball_Shot_05_strings_Win,
            &Ball_Shot_06_strings_Win, &Ball_Shot_07_strings_Win, &Ball_Shot_08_strings_Win,
            &Ball_Shot_09_strings_Win};
}

std::array<std::vector<std::string>*, 10> CrazyGolfmanager::loseRows() {
    return {&Ball_Shot_00_strings_Lose, &Ball_Shot_01_strings_Lose, &Ball_Shot_02_strings_Lose,
            &Ball_Shot_03_strings_Lose, &Ball_Shot_04_strings_Lose, &Ball_Shot_05_strings_Lose,
            &Ball_Shot_06_strings_Lose, &Ball_Shot_07_strings_Lose, &Ball_Shot_08_strings_Lose,
            &Ball_Shot_09_strings_Lose};
}

CrazyGolfmanager::CrazyGolfmanager() {
    auto win = winRows(), lose = loseRows();
    for (size_t i = 0; i < win.size(); ++i) {
        char q[3];
        // Two digits and the terminator fill q exactly: i = 3 gives "03". There are ten rows, so i
        // never goes past 9.
        std::snprintf(q, sizeof q, "%02d", int(i));
        for (int k = 0; k < 5; ++k) {
            // Default names, five per row: for i = 3 they run from "Ball_Shot_W_03_0" to
            // "Ball_Shot_W_03_4".
            win[i]->push_back("Ball_Shot_W_" + std::string(q) + "_" + std::to_string(k));
            lose[i]->push_back("Ball_Shot_L_" + std::string(q) + "_" + std::to_string(k));
        }
    }
}

void CrazyGolfmanager::onStart() {
    Instance = this;
    auto win = winRows(), lose = loseRows();
    for (size_t i = 0; i < win.size(); ++i) {
        // The tables are copied at the start and not in the constructor, so changes made to the
        // rows in between count. Changes to the rows after this point do not reach
        // PlayBallAnimation().
        DicWin[int(i)] = *win[i];
        DicLose[int(i)] = *lose[i];
    }
    // An agent that is already set wins; the one on the ball node is only the fallback.
    if (!agent)
        if (rt::Node* b = Golf_Ball.get()) agent = b->get<rt::NavAgent>();
}

void CrazyGolfmanager::onDestroyed() {
    quiz::releaseSlot(Instance, this);
}

void CrazyGolfmanager::EnableNaviGation() {
    rt::logInfo("EnableNaviGation");
    QuizGame* g = QuizGame::MyGamevars;
    rt::NavAgent* a = agent.get();
    if (!g || !a) return;
    const size_t q = size_t(g->Indexing);
    // An index past the list and an empty entry are treated alike: the ball is not sent anywhere
    // and the gap is logged.
    rt::Node* hole = q < Goal_Hole.size() ? Goal_Hole[q].get() : nullptr;
    if (!hole) {
        rt::logError(name(), ": no hole for question ", q + 1);
        return;
    }
    // The mesh is set before the destination, so that the route is looked for on this hole's
    // ground. An empty entry leaves the agent on the mesh it has.
    if (q < holeMeshes.size() && holeMeshes[q]) a->navMesh = holeMeshes[q];
    const rt::Vec3 at = hole->position();
    a->SetDestination({at.x, at.y});
}

void CrazyGolfmanager::stopAgent() {
    if (rt::NavAgent* a = agent.get()) a->Stop();
}

// ---- the cameras ----

float GolfCameraFit::fitted(float units, float screenHeight, float scale) {
    // The size equals units when the screen is 1080 * scale high, and grows in proportion to the
    // height beyond that. With units 6, height 1440 and scale 1 it is 6 * 1440 / 1080 = 8; with
    // height 2160 and scale 2 it is 6 again. A scale of zero or less returns units and avoids the
    // division.
    return scale > 0 ? units * screenHeight / (1080 * scale) : units;
}

void GolfCameraFit::fit() {
    auto* cam = get<rt::Camera>();
    rt::UiSystem* ui = rt::UiSystem::current();
    if (!cam || !ui) return;
    // The scale of the screen's canvases: the first shown one that is not a world.
    for (rt::Canvas* c : rt::Canvas::active())
        if (c->renderMode != rt::Canvas::RenderMode::WorldSpace) {
            // Only the first match counts. When no such canvas is active, the loop ends and the
            // camera keeps its size.
            cam->orthographicSize = fitted(units, ui->screenSize().y, c->scaleFactor());
            return;
        }
}

// ---- the player choice ----

void CrazyGolfPlayerMode::onActivated() {
    // The choice screen opens on the figure chosen last time.
    PlayerMode_values = this;
    OnEnablePlayerMode();
}

void CrazyGolfPlayerMode::onStart() {
    for (size_t k = 0; k < choices.size(); ++k)
        if (rt::Button* b = choices[k].get()) b->onClick.add([this, k] { ModeSelection(int(k)); }, this);
}

void CrazyGolfPlayerMode::onDestroyed() {
    quiz::releaseSlot(PlayerMode_values, this);
}

void CrazyGolfPlayerMode::OnEnablePlayerMode() {
    CrazyGolfGameSceneScript* g = golfGame();
    // Reads the saved choice and writes it back through ModeSelection(), so a saved value other
    // than 1 becomes 0.
    ModeSelection(g && g->Save.playerSelected == 1 ? 1 : 0);
}

void CrazyGolfPlayerMode::ModeSelection(int k) {
    ModePlayerValue = k == 1 ? 1 : 0;
    // The component's value and the save change together, because chosenFigure() reads the first
    // and chosenButton() the second.
    if (CrazyGolfGameSceneScript* g = golfGame()) g->Save.playerSelected = ModePlayerValue;
}

void CrazyGolfModeManagerScript::onDestroyed() {
    quiz::releaseSlot(Instance, this);
}

void CrazyGolfModeManagerScript::OnEnableModeManager() {
    const int chosen = chosenFigure();
    // At most one panel stays visible; if the list is too short for the chosen number, all of them
    // are hidden.
    for (size_t i = 0; i < Panels.size(); ++i)
        if (rt::Node* p = Panels[i].get()) p->setActive(int(i) == chosen);
}

// Goes by the saved choice at the moment of the call, so the result changes as soon as another
// figure is selected. Null when the list has no button for it.
rt::Button* CrazyGolfEnablePressedButton::chosenButton() const {
    CrazyGolfGameSceneScript* g = golfGame();
    const size_t k = size_t(g && g->Save.playerSelected == 1 ? 1 : 0);
    return k < PlayerSelectionButtons.size() ? PlayerSelectionButtons[k].get() : nullptr;
}

namespace {
rt::Image* imageOf(rt::Button* b) {
    // A button's graphic need not be an image; the cast then gives null and callers leave the
    // button as it is.
    return b ? dynamic_cast<rt::Image*>(b->graphic()) : nullptr;
}
} // namespace

void CrazyGolfEnablePressedButton::onStart() {
    // The screen opens with the figure chosen last time pressed.
    StoreCurrentButtonPressedNormalImage();
    ChangeImageSpriteToPressedSprite();
}

void CrazyGolfEnablePressedButton::StoreCurrentButtonPressedNormalImage() {
    if (rt::Image* img = imageOf(chosenButton())) normalImageSprite = img->sprite.value;
}

void CrazyGolfEnablePressedButton::ChangeImageSpriteToPressedSprite() {
    rt::Button* b = chosenButton();
    if (rt::Image* img = imageOf(b)) {
        // The normal picture has to be kept before the pressed one replaces it. Calls should
        // alternate with ResetButtonSpriteToInitial(): a second call in a row on the same button
        // would keep the pressed picture as the normal one.
        normalImageSprite = img->sprite.value;
        if (b->spriteState.pressedSprite) img->setSprite(b->spriteState.pressedSprite.value);
    }
    CrazyGolfGameSceneScript* g = golfGame();
    const bool second = g && g->Save.playerSelected != 0;
    if (rt::Node* p = player1.get()) p->setActive(!second);
    if (rt::Node* p = player2.get()) p->setActive(second);
}

void CrazyGolfEnablePressedButton::ResetButtonSpriteToInitial() {
    // Acts on the button chosen now, so it has to run before the save takes a new choice.
    // Afterwards the old button would stay pressed and the new one would get the old one's
    // picture.
    if (rt::Image* img = imageOf(chosenButton()))
        if (normalImageSprite) img->setSprite(normalImageSprite);
}
