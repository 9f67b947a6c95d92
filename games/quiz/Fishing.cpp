/*
 * Plays the quiz as a fishing trip. The game script starts a cast with a boat clip, and the
 * components on the animated nodes report back through QuizGame::MyGamevars: ShowAFish() or
 * EnableContinue() plays the fish's reaction and calls Check(). Between questions a background
 * clip runs, and CheckBgTravelEnd() puts boat and fish back in place and brings the next panels.
 * The components find each other through static pointers that can be null, so a scene without one
 * of them skips its part or goes straight on to the next step.
 */
#include "games/quiz/Fishing.h"

#include "games/quiz/QuizParts.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"

Fish_GameManager* Fish_GameManager::MyPublicFishValues = nullptr;
ShowBasketFish* ShowBasketFish::Instance = nullptr;
RunFishAnim* RunFishAnim::MyFishAnimVars = nullptr;
BgTravelChecl* BgTravelChecl::BgTravelVars = nullptr;
DynamicPlayer* DynamicPlayer::Instance = nullptr;
PlayerMode* PlayerMode::PlayerMode_values = nullptr;

namespace {
FishGameSceneScript* fishGame() {
    // Null both when there is no current quiz and when it is another kind of game, so callers need
    // only one test.
    return dynamic_cast<FishGameSceneScript*>(QuizGame::MyGamevars);
}
} // namespace

// ---- the game ----

FishGameSceneScript::FishGameSceneScript()
    : QuizGame(QuizVariant{.start = QuizVariant::Start::Fishing,
                           .startOutside = true,
                           .numberWithStop = true,
                           .travelBetween = true}) {}

void FishGameSceneScript::playResult(bool right) {
    Fish_GameManager* m = Fish_GameManager::MyPublicFishValues;
    // Without the manager no boat clip would run, and nothing would lead to the Check() that ends
    // the shot.
    if (!m) {
        judgeAtOnce("Fish_GameManager");
        return;
    }
    right ? m->RunWinFunction() : m->RunLoseFunction();
}

void FishGameSceneScript::onRightAnswer() {
    if (ShowBasketFish::Instance) ShowBasketFish::Instance->showFish(activityData->score);
}

void FishGameSceneScript::onInitialize() {
    if (ShowBasketFish::Instance) ShowBasketFish::Instance->SetBasketFishes();
}

void FishGameSceneScript::onSkip() {
    if (RunFishAnim::MyFishAnimVars) RunFishAnim::MyFishAnimVars->play("skipAnswer");
}

void FishGameSceneScript::onFinalPanel() {
    Fish_GameManager* m = Fish_GameManager::MyPublicFishValues;
    if (!m) return;
    // After a perfect score the next trip starts from the first background clip again; otherwise
    // MyQInt keeps its place.
    if (activityData->score == totalQuestions) m->MyQInt = 0;
    m->playFish("FishWaitingToStartHide");
    m->playBoat("Boat_Idle");
}

void FishGameSceneScript::travel() {
    CallWhateverDoContinueBtn();
}

void FishGameSceneScript::CallWhateverDoContinueBtn() {
    if (Fish_GameManager* m = Fish_GameManager::MyPublicFishValues)
        m->WhateverDoContinueBtn();
    else
        FadeInPanels(); // nothing travels: the next question comes at once
}

void FishGameSceneScript::showManager() {
    if (rt::Node* m = gameManager.get()) m->setActive(true);
}

void FishGameSceneScript::afterStart() {
    if (save().gamePlayState) expectQuestion(); // the boat's intro brings it
    if (DynamicPlayer::Instance) DynamicPlayer::Instance->SetPlayer();
    if (ShowBasketFish::Instance) ShowBasketFish::Instance->SetBasketFishes();
}

void FishGameSceneScript::onEnterGame() {
    expectQuestion();
    if (DynamicPlayer::Instance) DynamicPlayer::Instance->SetPlayer();
}

// ---- the boat and the background ----

void Fish_GameManager::onActivated() {
    // Taken again at each activation, so the manager activated last is the one the others reach.
    MyPublicFishValues = this;
    playBoat("BoatGoToSpot_0");
}

void Fish_GameManager::onDestroyed() {
    quiz::releaseSlot(MyPublicFishValues, this);
}

void Fish_GameManager::playBoat(const std::string& state) {
    quiz::playOn(Fisher_Boat, state);
}

void Fish_GameManager::playFish(const std::string& state) {
    quiz::playOn(Fish_Player, state);
}

void Fish_GameManager::SkinFishChange(int k) {
    rt::Scene* scene = node().scene();
    if (!scene) return;
    std::vector<FishSkinPart*> parts;
    for (int i = 0; i < scene->rootCount(); ++i)
        scene->root(i)->findAllInChildren(parts, rt::Inactive::Include);
    for (FishSkinPart* p : parts)
        p->ChangeTheSkin(k);
}

void Fish_GameManager::StartGameAnimations() {
    playBoat("Boat_Idle");
    playFish("FishIntro");
}

void Fish_GameManager::RunWinFunction() {
    playBoat("BoatGoHook_Correct");
}

void Fish_GameManager::RunLoseFunction() {
    playBoat("BoatGoHook_Wrong");
}

void Fish_GameManager::BgTravelToNextPoint(int k) {
    playBoat("BoatTravelling");
    rt::Animator* bg = MyBoatAnimator.get();
    if (!bg || k < 0 || k >= int(MyAnimationNames.size())) {
        // No background to travel along: the trip ends at once.
        if (BgTravelChecl::BgTravelVars)
            BgTravelChecl::BgTravelVars->CheckBgTravelEnd();
        else if (QuizGame* g = QuizGame::MyGamevars)
            g->FadeInPanels();
        return;
    }
    // This only starts the trip. CheckBgTravelEnd() ends it: it sets the boat to idle, replays the
    // fish's intro and fades in the panels.
    bg->Play(MyAnimationNames[size_t(k)]);
}

void Fish_GameManager::WhateverDoContinueBtn() {
    // The trip uses the value from before the step. With the default names, MyQInt 0 plays "1" and
    // becomes 1; MyQInt 9 plays "10" and wraps to 0.
    const int k = MyQInt;
    MyQInt = MyQInt >= 9 ? 0 : MyQInt + 1;
    BgTravelToNextPoint(k);
}

void Fish_GameManager::IntroArrived() {
    StartGameAnimations();
    QuizGame* g = QuizGame::MyGamevars;
    // Panels must not come up over a running shot, and with no unanswered question left there is
    // nothing to ask.
    if (g && !g->notAnsweredQuestionsList.empty() && !g->shotRunning()) g->FadeInPanels();
}

void BgTravelChecl::CheckBgTravelEnd() {
    if (Fish_GameManager::MyPublicFishValues) Fish_GameManager::MyPublicFishValues->NextBgTravelLoaded();
    if (QuizGame* g = QuizGame::MyGamevars) g->FadeInPanels();
}

void BgTravelChecl::ResetBGToInitialX() {
    if (auto* a = get<rt::Animator>()) a->Play("Question_1_Idle");
    // The jump back to the first spot counts as an arrival, so boat, fish and panels follow the
    // same path as after a trip.
    CheckBgTravelEnd();
}

void BgTravelChecl::onDestroyed() {
    quiz::releaseSlot(BgTravelVars, this);
}

// ---- the basket and the fish figure ----

void ShowBasketFish::onDestroyed() {
    quiz::releaseSlot(Instance, this);
}

void ShowBasketFish::ShowAFish() {
    // The fish's reaction starts first, then the shot is judged; EnableContinue() is the
    // counterpart with the "wrong" clip.
    if (RunFishAnim::MyFishAnimVars) RunFishAnim::MyFishAnimVars->function_Play_Correct();
    if (QuizGame* g = QuizGame::MyGamevars) g->Check();
}

void ShowBasketFish::EnableContinue() {
    if (RunFishAnim::MyFishAnimVars) RunFishAnim::MyFishAnimVars->function_Play_Wrong();
    if (QuizGame* g = QuizGame::MyGamevars) g->Check();
}

void ShowBasketFish::SetBasketFishes() {
    // Everything is hidden first, so fish from an earlier, higher score do not stay. A score of 3
    // then shows fish 0, 1 and 2, and repeated calls give the same basket.
    for (auto& f : MyBasketFishes)
        if (rt::Node* n = f.get()) n->setActive(false);
    QuizGame* g = QuizGame::MyGamevars;
    const int score = g && g->activityData ? g->activityData->score : 0;
    for (int k = 0; k < score; ++k)
        showFish(k);
}

void ShowBasketFish::showFish(int k) {
    // A score beyond the basket's nodes is logged and otherwise ignored: with five nodes, k = 5 is
    // reported as fish number 6.
    if (k < 0 || k >= int(MyBasketFishes.size())) {
        rt::logError(name(), ": the basket has no fish number ", k + 1);
        return;
    }
    if (rt::Node* n = MyBasketFishes[size_t(k)].get()) n->setActive(true);
}

void RunFishAnim::PlayFadeInPanels() {
    QuizGame* g = QuizGame::MyGamevars;
    if (g && !g->notAnsweredQuestionsList.empty()) g->FadeInPanels();
}

void RunFishAnim::play(const std::string& state) {
    if (rt::Animator* a = FishAnim_.get()) a->Play(state);
}

void RunFishAnim::onDestroyed() {
    quiz::releaseSlot(MyFishAnimVars, this);
}

// ---- the player ----

void DynamicPlayer::SetPlayer() {
    FishGameSceneScript* g = fishGame();
    auto* img = get<rt::Image>();
    if (!g || !img) return;
    // A negative choice would turn into a huge index here, so the single bound below rejects it
    // too.
    const size_t k = size_t(g->Save.playerSelected);
    if (k < g->ModeImagesPlayer.size()) img->setSprite(g->ModeImagesPlayer[k].value);
}

void DynamicPlayer::onDestroyed() {
    quiz::releaseSlot(Instance, this);
}

void PlayerMode::onActivated() {
    PlayerMode_values = this;
    FishGameSceneScript* g = fishGame();
    ModeSelection(g && g->Save.playerSelected == 1 ? 1 : 0);
}

void PlayerMode::onStart() {
    // Each click handler holds its own copy of k, because the loop variable is gone by the time of
    // the click.
    for (size_t k = 0; k < choices.size(); ++k)
        if (rt::Button* b = choices[k].get()) b->onClick.add([this, k] { ModeSelection(int(k)); }, this);
}

void PlayerMode::onDestroyed() {
    quiz::releaseSlot(PlayerMode_values, this);
}

void PlayerMode::ModeSelection(int k) {
    // Whatever is not 1 counts as 0, so both the saved choice and the index into ModeImages stay 0
    // or 1.
    ModePlayerValue = k == 1 ? 1 : 0;
    if (FishGameSceneScript* g = fishGame()) g->Save.playerSelected = ModePlayerValue;
    if (rt::Node* p = PlayerSelected.get()) {
        p->setActive(true);
        auto* img = p->get<rt::Image>();
        if (img && size_t(ModePlayerValue) < ModeImages.size())
            img->setSprite(ModeImages[size_t(ModePlayerValue)].value);
    }
}

// ---- skins ----

void FishSkinPart::ChangeTheSkin(int k) {
    auto* img = get<rt::Image>();
    if (!img || k < 0 || k >= int(sprites.size())) return;
    img->setSprite(sprites[size_t(k)].value);
}

void FishEye_Skin::ChangeTheSkin(int k) {
    // Eye and cover check their own lists: a k beyond the cover's sprites still changes the eye.
    FishSkinPart::ChangeTheSkin(k);
    rt::Node* cover = MySkinEyeCover.get();
    auto* img = cover ? cover->get<rt::Image>() : nullptr;
    if (img && k >= 0 && k < int(MySkinSprites_CoverEye.size()))
        img->setSprite(MySkinSprites_CoverEye[size_t(k)].value);
}

void FishSkinButton::onStart() {
    if (auto* b = get<rt::Button>())
        b->onClick.add(
            [this] {
                // The manager is looked up at the click and not kept from the start, since it may
                // be created or replaced in between.
                if (Fish_GameManager* m = Fish_GameManager::MyPublicFishValues) m->SkinFishChange(skin);
            },
            this);
}
