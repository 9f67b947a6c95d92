#pragma once
// The space cow game: the quiz played with a spaceship that collects cows. The learner picks a boy or a
// girl pilot, then the ship flies a route of ten stops with one cow at each: a right answer beams the cow
// in, a wrong one makes it run wild. Between questions the ship travels on to the next stop.
//
// The ship node carries its animator, CowGameManager, ModeSelected and SpaceCowEnableContinue (its clips'
// events call them); the route background its animator and ShipPositionManager; the choice ship of the
// pilot screen its animator and EnableDisableCheck; the doors their animator, StartMainGame and
// CowSetGamePlayState.

#include <string>
#include <vector>

#include "games/quiz/QuizGame.h"
#include "runtime/anim/Animator.h"
#include "runtime/scene/Asset.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Sprite.h"

/// The quiz games' record, with the stop of the route the ship stands at.
struct CowSave : SoccerSave {
    int MyCounterStep = 0;
    template <class V>
    void fields(V& v) {
        SoccerSave::fields(v);
        v("MyCounterStep", MyCounterStep);
    }
};

class SpaceCowGameSceneScript : public QuizGame {
public:
    CowSave Save;

    SpaceCowGameSceneScript();
    template <class V>
    void fields(V& v) {
        QuizGame::fields(v);
    }
    static void methods(rt::MethodList<SpaceCowGameSceneScript>& m) { quizMethods(m); }

    SoccerSave& save() override { return Save; }

protected:
    void onActivated() override;
    void onDestroyed() override;
    void playResult(bool right) override;
    void onFinalPanel() override;
    void travel() override;
    void afterStart() override;
    void onEnterGame() override;
    SceneData* loadSave() override;
    void storeSave() override;
};

class CowGameManager : public rt::Component {
public:
    static constexpr int kStops = 10;
    static CowGameManager* MyVars;
    std::vector<std::string> MySteps{"1_2_travel", "2_3_travel", "3_4_travel", "4_5_travel",  "5_6_travel",
                                     "6_7_travel", "7_8_travel", "8_9_travel", "9_10_travel", "10_1_travel"};
    int MyCounterStep = 0; // the stop the ship stands at, 0 to 9
    std::vector<rt::Ref<rt::Node>> Cow_Players;
    rt::Ref<rt::Node> SpaceShip, MyTravelBG;

    template <class V>
    void fields(V& v) {
        v("MySteps", MySteps);
        v("Cow_Players", Cow_Players);
        v("SpaceShip", SpaceShip);
        v("MyTravelBG", MyTravelBG);
    }
    static void methods(rt::MethodList<CowGameManager>& m) {
        m("MyResetPosAfterContinue", &CowGameManager::MyResetPosAfterContinue);
    }

    /// The shot: the ship adapts to the cow, which is beamed in (right) or runs wild 0.3 s later (wrong).
    void ActSpaceShipWin();
    void ActSpacShipLos();
    /// The ship flies on to the next stop.
    void MyContinueSpaceShip();
    void MyResetPosAfterContinue();
    /// The ship comes (back) to the stop it stands at; its arrival brings the question.
    void arrive();
    /// Stop k of the route, kept within the ten.
    void setStep(int k);

    void playShip(const std::string& state);
    void playBackground(const std::string& state);
    void playCow(int k, const std::string& state);

protected:
    void onCreated() override { MyVars = this; }
    void onDestroyed() override;

private:
    rt::Routine CowGoCrazy(int cow);
};

/// Shows the chosen pilot in the ship.
class ModeSelected : public rt::Component {
public:
    static ModeSelected* Instance;
    std::vector<rt::Asset<rt::Sprite>> MyShipPlayers;
    rt::Ref<rt::Image> CurrentSprite;

    template <class V>
    void fields(V& v) {
        v("MyShipPlayers", MyShipPlayers);
        v("CurrentSprite", CurrentSprite);
    }
    static void methods(rt::MethodList<ModeSelected>& m) {
        m("CallFadeInPanels", &ModeSelected::CallFadeInPanels);
    }
    void SetSelectedPlayer();
    /// The end of a trip: the next question.
    void CallFadeInPanels();

protected:
    void onCreated() override;
    void onDestroyed() override;
};

class SpaceCowEnableContinue : public rt::Component {
public:
    template <class V>
    void fields(V&) {}
    static void methods(rt::MethodList<SpaceCowEnableContinue>& m) {
        m("EnableContinueButton", &SpaceCowEnableContinue::EnableContinueButton);
    }
    /// The end of the shot's animation: judged.
    void EnableContinueButton();
};

/// On the route background, beside its animator.
class ShipPositionManager : public rt::Component {
public:
    template <class V>
    void fields(V&) {}
    static void methods(rt::MethodList<ShipPositionManager>& m) {
        m("GotoIdlePosSpaceShip", &ShipPositionManager::GotoIdlePosSpaceShip);
        m("ResetBGToFirstFrame", &ShipPositionManager::ResetBGToFirstFrame);
    }
    void GotoIdlePosSpaceShip();
    void ResetBGToFirstFrame();
};

/// The pilot choice screen.
class PlayerChoiceManager : public rt::Component {
public:
    static PlayerChoiceManager* MyVars;
    rt::Ref<rt::Animator> PlayerAnimator;
    std::vector<std::string> MySelectPlayerAnims{"spacecraft_choice_boy", "spacecraft_choice_girl"};
    int current = 0;
    std::vector<rt::Ref<rt::Node>> BoyGirlBtns; // 0 boy, 1 girl
    rt::Ref<rt::Node> StartBtn;

    template <class V>
    void fields(V& v) {
        v("PlayerAnimator", PlayerAnimator);
        v("MySelectPlayerAnims", MySelectPlayerAnims);
        v("BoyGirlBtns", BoyGirlBtns);
        v("StartBtn", StartBtn);
    }
    static void methods(rt::MethodList<PlayerChoiceManager>& m) {
        m("PlayerChoiceFunction", &PlayerChoiceManager::PlayerChoiceFunction);
    }
    void PlayerChoiceFunction(int k);
    /// The saved pilot in the choice ship, and the other pilot's button offered.
    void showSaved();
    void setButtons(bool boy, bool girl, bool start);

protected:
    void onCreated() override { MyVars = this; }
    void onStart() override;
    void onDestroyed() override;
};

/// The choice ship of the pilot screen, beside its animator.
class EnableDisableCheck : public rt::Component {
public:
    static EnableDisableCheck* MyVars;
    rt::Ref<rt::Button> startBtn;
    std::vector<std::string> IdleAnimations{"spacecraft_idl_boy", "spacecraft_idl_girl"};
    bool firstEnter = true;

    template <class V>
    void fields(V& v) {
        v("startBtn", startBtn);
        v("IdleAnimations", IdleAnimations);
    }
    static void methods(rt::MethodList<EnableDisableCheck>& m) {
        m("CloseBoy", &EnableDisableCheck::CloseBoy);
        m("CloseGirl", &EnableDisableCheck::CloseGirl);
        m("EnableAllSpaceShips", &EnableDisableCheck::EnableAllSpaceShips);
    }
    /// The end of the boy's choice animation: the girl and start buttons offered.
    void CloseBoy();
    void CloseGirl();
    void EnableAllSpaceShips();

protected:
    void onCreated() override { MyVars = this; }
    void onActivated() override;
    void onDestroyed() override;
};

/// The doors between the pilot screen and the game, beside their animator.
class StartMainGame : public rt::Component {
public:
    rt::Ref<rt::Node> Canvas_PlayerChoice, Canvas_GamePlay, PlayerContent;
    rt::Ref<rt::Animator> DoorManager;
    rt::Ref<rt::Button> startButton; // its click closes the doors

    template <class V>
    void fields(V& v) {
        v("Canvas_PlayerChoice", Canvas_PlayerChoice);
        v("Canvas_GamePlay", Canvas_GamePlay);
        v("PlayerContent", PlayerContent);
        v("DoorManager", DoorManager);
        v("startButton", startButton);
    }
    static void methods(rt::MethodList<StartMainGame>& m) {
        m("CloseDoors", &StartMainGame::CloseDoors);
        m("StartMainGameFunction", &StartMainGame::StartMainGameFunction);
        m("Canvas_PlayerChoiceDisable", &StartMainGame::Canvas_PlayerChoiceDisable);
    }
    void CloseDoors();
    void StartMainGameFunction();
    void Canvas_PlayerChoiceDisable();

protected:
    void onStart() override;
};
