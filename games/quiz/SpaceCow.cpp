/*
 * Runs the quiz as a ship's flight from cow to cow, with a pilot choice and closing doors before
 * it. A verdict goes from playResult to CowGameManager, whose clips end in EnableContinueButton
 * and so in Check; travel then moves the ship on, and CallFadeInPanels brings the next question.
 * The current stop lives in CowGameManager while the scene runs and is copied to and from Save at
 * its ends. Much of the order is set by animation events, so several methods have a direct path
 * for when an animator is absent.
 */
#include "games/quiz/SpaceCow.h"

#include "core/storage/StorageRecords.h"
#include "games/quiz/QuizParts.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"

CowGameManager* CowGameManager::MyVars = nullptr;
ModeSelected* ModeSelected::Instance = nullptr;
PlayerChoiceManager* PlayerChoiceManager::MyVars = nullptr;
EnableDisableCheck* EnableDisableCheck::MyVars = nullptr;

namespace {
SpaceCowGameSceneScript* cowGame() {
    return dynamic_cast<SpaceCowGameSceneScript*>(QuizGame::MyGamevars);
}
// Anything but a saved 1, including no space cow game at all, counts as pilot 0, the boy.
int savedPilot() {
    SpaceCowGameSceneScript* g = cowGame();
    return g && g->Save.playerSelected == 1 ? 1 : 0;
}
void show(const rt::Ref<rt::Node>& n, bool on) {
    if (rt::Node* x = n.get()) x->setActive(on);
}
} // namespace

// ---- the game ----

SpaceCowGameSceneScript::SpaceCowGameSceneScript()
    : QuizGame(QuizVariant{.start = QuizVariant::Start::Fishing,
                           .outQuestionY = 680,
                           .outControlX = 400,
                           .outAnswersX = 680,
                           .startOutside = true,
                           .numberWithStop = true,
                           .travelBetween = true,
                           .answersVertical = true,
                           .resetEveryButton = true}) {}

SceneData* SpaceCowGameSceneScript::loadSave() {
    return m_record.open(runtime(), name(), Save);
}

void SpaceCowGameSceneScript::storeSave() {
    m_record.store(Save);
}

void SpaceCowGameSceneScript::onActivated() {
    if (ModeSelected::Instance) ModeSelected::Instance->SetSelectedPlayer();
}

void SpaceCowGameSceneScript::onDestroyed() {
    // The panels' slides end with the scene.
    if (playable()) {
        rt::Tweens& tw = runtime().tweens();
        for (rt::Node* n : {QuestionPanel.get(), AnswersPanel.get(), ControlPanel.get()})
            if (n && tw.isTweening(n)) tw.stop(n);
    }
    // Copied before the base class shuts down, so Save already holds the current stop by then. If
    // the manager went first, its own onDestroyed has done this.
    if (CowGameManager* m = CowGameManager::MyVars) Save.MyCounterStep = m->MyCounterStep;
    QuizGame::onDestroyed();
}

void SpaceCowGameSceneScript::playResult(bool right) {
    CowGameManager* m = CowGameManager::MyVars;
    // With no manager there is no shot to wait for, so the answer is judged directly.
    if (!m) {
        judgeAtOnce("CowGameManager");
        return;
    }
    right ? m->ActSpaceShipWin() : m->ActSpacShipLos();
}

void SpaceCowGameSceneScript::onFinalPanel() {
    CowGameManager* m = CowGameManager::MyVars;
    // The route is reset only after a full score; otherwise the ship keeps its stop.
    if (!m || activityData->score != totalQuestions) return;
    // The cow is calmed before setStep(0), while MyCounterStep still names the stop it stands at.
    m->playCow(m->MyCounterStep, "CowIdle");
    m->setStep(0);
    m->playShip("ContainerIDle");
    // The route starts again at its first stop, so the background goes back there too.
    m->playBackground("Waiting");
}

void SpaceCowGameSceneScript::travel() {
    if (CowGameManager* m = CowGameManager::MyVars)
        m->MyContinueSpaceShip();
    else
        FadeInPanels(); // nothing travels: the next question comes at once
}

void SpaceCowGameSceneScript::afterStart() {
    CowGameManager* m = CowGameManager::MyVars;
    // The saved stop must reach the manager before arrive() below, which picks its clip from it.
    if (m) m->setStep(Save.MyCounterStep);
    if (PlayerChoiceManager::MyVars) PlayerChoiceManager::MyVars->showSaved();
    if (ModeSelected::Instance) ModeSelected::Instance->SetSelectedPlayer();
    if (!Save.gamePlayState) return;
    // Back in a game already entered: the ship flies to its stop and brings the question.
    if (m) m->arrive();
    // With no question left the ship still arrives, but none is awaited.
    if (!notAnsweredQuestionsList.empty()) expectQuestion();
}

void SpaceCowGameSceneScript::onEnterGame() {
    // Here afterStart has already called arrive(); a second call would start the flight over.
    if (Save.gamePlayState) return; // entered already: the ship is on its way
    if (ModeSelected::Instance) ModeSelected::Instance->SetSelectedPlayer();
    if (CowGameManager* m = CowGameManager::MyVars)
        m->arrive();
    else
        FadeInPanels();
    expectQuestion();
}

// ---- the ship, the cows and the route ----

void CowGameManager::onDestroyed() {
    // Scene objects die in any order: whichever of the game and the route goes first hands the stop over.
    if (SpaceCowGameSceneScript* g = cowGame()) g->Save.MyCounterStep = MyCounterStep;
    quiz::releaseSlot(MyVars, this);
}

void CowGameManager::setStep(int k) {
    // The double remainder also wraps negative numbers: 10 becomes 0, and -1 becomes -1 + 10 = 9.
    MyCounterStep = ((k % kStops) + kStops) % kStops;
}

void CowGameManager::playShip(const std::string& state) {
    quiz::playOn(SpaceShip, state);
}

void CowGameManager::playBackground(const std::string& state) {
    quiz::playOn(MyTravelBG, state);
}

void CowGameManager::playCow(int k, const std::string& state) {
    // Cows are indexed from 0 but reported from 1, hence the k + 1 in the message.
    if (k < 0 || k >= int(Cow_Players.size())) {
        rt::logError(name(), ": the route has no cow number ", k + 1);
        return;
    }
    quiz::playOn(Cow_Players[size_t(k)], state);
}

void CowGameManager::ActSpaceShipWin() {
    playShip("ShipAdaptCow");
    playCow(MyCounterStep, "CowGoToShiP");
}

void CowGameManager::ActSpacShipLos() {
    playShip("ShipAdaptCow");
    // The cow's number is handed over by value, so the delayed clip still reaches the cow of this
    // shot if the step changes meanwhile.
    startRoutine(CowGoCrazy(MyCounterStep));
}

rt::Routine CowGameManager::CowGoCrazy(int cow) {
    // The cow notices the ship first, then runs.
    co_await rt::seconds(0.3f);
    playCow(cow, "CowGoGrazy");
}

void CowGameManager::MyContinueSpaceShip() {
    playShip("ShipTravelling_");
    // The step moves on at take-off, so the old one is kept to choose the clip: from 9 plays
    // "10_1_travel" while MyCounterStep is already 0.
    const int from = MyCounterStep;
    setStep(MyCounterStep + 1);
    rt::Node* bg = MyTravelBG.get();
    if (!bg || !bg->get<rt::Animator>() || from >= int(MySteps.size())) {
        // No route to travel along: the trip ends at once.
        if (from == kStops - 1) playCow(kStops - 1, "CowIdle");
        MyResetPosAfterContinue();
        // ModeSelected is preferred because it also refreshes the pilot and calms the cow left
        // behind; the plain fade only brings the question.
        if (ModeSelected::Instance)
            ModeSelected::Instance->CallFadeInPanels();
        else if (QuizGame* g = QuizGame::MyGamevars)
            g->FadeInPanels();
        return;
    }
    bg->get<rt::Animator>()->Play(MySteps[size_t(from)]);
}

void CowGameManager::MyResetPosAfterContinue() {
    playShip("ShipTravelling_GoToCow");
}

// Replays the approach without changing the step. At step 3, the fourth stop, it plays MySteps[2],
// "3_4_travel". Step 0 has no stretch before it on a fresh route, so the background waits and the
// ship goes straight to the cow.
void CowGameManager::arrive() {
    playShip("ShipTravelling_");
    if (MyCounterStep == 0 || MyCounterStep > int(MySteps.size())) {
        playBackground("Waiting");
        MyResetPosAfterContinue();
        return;
    }
    // The last stretch of the route again, into the stop the ship stands at.
    playBackground(MySteps[size_t(MyCounterStep - 1)]);
}

// ---- the pilot in the ship ----

void ModeSelected::onCreated() {
    Instance = this;
}

void ModeSelected::onDestroyed() {
    quiz::releaseSlot(Instance, this);
}

void ModeSelected::SetSelectedPlayer() {
    rt::Image* img = CurrentSprite.get();
    const size_t k = size_t(savedPilot());
    // With no sprite for this pilot the image keeps the one it has.
    if (img && k < MyShipPlayers.size()) img->setSprite(MyShipPlayers[k].value);
}

void ModeSelected::CallFadeInPanels() {
    SetSelectedPlayer();
    QuizGame* g = QuizGame::MyGamevars;
    // No panels come in when all questions are answered or while a shot is still running.
    if (g && !g->notAnsweredQuestionsList.empty() && !g->shotRunning()) g->FadeInPanels();
    CowGameManager* m = CowGameManager::MyVars;
    // The step has already advanced, so the cow just left is one back: at step 3 it is index 2.
    // Step 0 is left out because the last cow is calmed where the route wraps, as in
    // ResetBGToFirstFrame.
    if (m && m->MyCounterStep != 0) m->playCow(m->MyCounterStep - 1, "CowIdle");
}

void SpaceCowEnableContinue::EnableContinueButton() {
    if (QuizGame* g = QuizGame::MyGamevars) g->Check();
}

void ShipPositionManager::GotoIdlePosSpaceShip() {
    // This component sits on the background, so it reaches the ship's animator through the
    // manager.
    CowGameManager* m = CowGameManager::MyVars;
    rt::Node* ship = m ? m->SpaceShip.get() : nullptr;
    if (auto* a = ship ? ship->get<rt::Animator>() : nullptr) a->SetTrigger("GoTravelEnd");
}

void ShipPositionManager::ResetBGToFirstFrame() {
    if (auto* a = get<rt::Animator>()) a->Play("Waiting");
    if (CowGameManager* m = CowGameManager::MyVars) {
        // Puts the step in line with the background's first frame, whatever it was before.
        m->setStep(0);
        m->playCow(CowGameManager::kStops - 1, "CowIdle");
    }
}

// ---- the pilot choice ----

void PlayerChoiceManager::onStart() {
    MyVars = this;
    // The position in the list is the pilot's number, so the boy's button has to come first.
    for (size_t k = 0; k < BoyGirlBtns.size(); ++k)
        if (rt::Node* n = BoyGirlBtns[k].get())
            if (auto* b = n->get<rt::Button>())
                b->onClick.add([this, k] { PlayerChoiceFunction(int(k)); }, this);
    showSaved();
}

void PlayerChoiceManager::onDestroyed() {
    quiz::releaseSlot(MyVars, this);
}

void PlayerChoiceManager::setButtons(bool boy, bool girl, bool start) {
    // Each button is checked by itself, so a list with one entry or none is accepted.
    if (BoyGirlBtns.size() > 0) show(BoyGirlBtns[0], boy);
    if (BoyGirlBtns.size() > 1) show(BoyGirlBtns[1], girl);
    show(StartBtn, start);
}

void PlayerChoiceManager::showSaved() {
    setButtons(false, false, false);
    current = savedPilot();
    if (rt::Animator* a = PlayerAnimator.get())
        a->Play(current == 1 ? "spacecraft_idl_girl" : "spacecraft_idl_boy");
    // EnableDisableCheck calls back into setButtons and also turns on its own start button;
    // without it the same buttons are set directly. Pilot 1 gets the boy's button offered, pilot 0
    // the girl's.
    EnableDisableCheck* e = EnableDisableCheck::MyVars;
    if (current == 1)
        e ? e->CloseGirl() : setButtons(true, false, true);
    else
        e ? e->CloseBoy() : setButtons(false, true, true);
}

void PlayerChoiceManager::PlayerChoiceFunction(int k) {
    k = k == 1 ? 1 : 0;
    // All buttons stay hidden while the choice clip plays, so no second choice can be tapped until
    // CloseBoy or CloseGirl brings them back.
    setButtons(false, false, false);
    current = k;
    if (SpaceCowGameSceneScript* g = cowGame()) g->Save.playerSelected = k;
    rt::Animator* a = PlayerAnimator.get();
    if (a && size_t(k) < MySelectPlayerAnims.size()) {
        a->Play(MySelectPlayerAnims[size_t(k)]); // its end offers the other pilot
        return;
    }
    // No clip to play means no end event either, so the buttons are offered right away.
    EnableDisableCheck* e = EnableDisableCheck::MyVars;
    if (k == 1)
        e ? e->CloseGirl() : setButtons(true, false, true);
    else
        e ? e->CloseBoy() : setButtons(false, true, true);
}

void EnableDisableCheck::onDestroyed() {
    quiz::releaseSlot(MyVars, this);
}

void EnableDisableCheck::onActivated() {
    MyVars = this;
    // The first activation plays nothing; later ones put the saved pilot's idle clip back on.
    if (firstEnter) {
        firstEnter = false;
        return;
    }
    const size_t k = size_t(savedPilot());
    if (auto* a = get<rt::Animator>(); a && k < IdleAnimations.size()) a->Play(IdleAnimations[k]);
}

void EnableDisableCheck::CloseBoy() {
    PlayerChoiceManager* p = PlayerChoiceManager::MyVars;
    if (p) p->setButtons(false, true, true);
    if (rt::Button* b = startBtn.get()) b->node().setActive(true);
}

void EnableDisableCheck::CloseGirl() {
    PlayerChoiceManager* p = PlayerChoiceManager::MyVars;
    if (p) p->setButtons(true, false, true);
    if (rt::Button* b = startBtn.get()) b->node().setActive(true);
}

void EnableDisableCheck::EnableAllSpaceShips() {
    // Only direct children are switched on; deeper nodes keep their own state.
    for (int i = 0; i < node().childCount(); ++i)
        node().child(i)->setActive(true);
    if (rt::Button* b = startBtn.get()) b->node().setActive(true);
}

// ---- the doors ----

void StartMainGame::onStart() {
    if (rt::Button* b = startButton.get()) b->onClick.add([this] { CloseDoors(); }, this);
}

void StartMainGame::CloseDoors() {
    rt::Animator* a = DoorManager.get();
    if (!a) {
        // No doors to close: straight into the game.
        Canvas_PlayerChoiceDisable();
        StartMainGameFunction();
        if (QuizGame* g = QuizGame::MyGamevars) g->SetGameState();
        return;
    }
    // A second tap while the doors move does not start them over.
    if (a->isPlaying("door_close") && a->normalizedTime() < 1) return;
    // No canvas changes yet; that is left to the two methods below, which are bound by name for
    // the clip to call.
    a->Play("door_close");
}

void StartMainGame::Canvas_PlayerChoiceDisable() {
    // Done while the choice canvas is still shown, so its ship has all its parts on again before
    // it is hidden.
    if (EnableDisableCheck::MyVars) EnableDisableCheck::MyVars->EnableAllSpaceShips();
    show(Canvas_PlayerChoice, false);
    show(PlayerContent, true);
}

void StartMainGame::StartMainGameFunction() {
    show(PlayerContent, false);
    show(Canvas_GamePlay, true);
}
