#pragma once
// The fishing game: the quiz played from a fisher's boat. The hook is cast at every shot and a right answer
// lands a fish in the basket; between questions the boat travels along a background of ten spots.
//
// The boat node carries its animator, Fish_GameManager and ShowBasketFish (its clips' events call them);
// the background carries its animator and BgTravelChecl; the fish figure its animator and RunFishAnim.

#include <string>
#include <vector>

#include "games/quiz/QuizGame.h"
#include "runtime/anim/Animator.h"
#include "runtime/scene/Asset.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Sprite.h"

class FishGameSceneScript : public QuizGame {
public:
    FishingSave Save;
    rt::Ref<rt::Node> gameManager;
    std::vector<rt::Asset<rt::Sprite>> ModeImagesPlayer;

    FishGameSceneScript();
    template <class V>
    void fields(V& v) {
        QuizGame::fields(v);
        v("gameManager", gameManager);
        v("ModeImagesPlayer", ModeImagesPlayer);
    }
    static void methods(rt::MethodList<FishGameSceneScript>& m) { quizMethods(m); }

    SoccerSave& save() override { return Save; }
    void CallWhateverDoContinueBtn();

protected:
    void playResult(bool right) override;
    void onRightAnswer() override;
    void onInitialize() override;
    void onSkip() override;
    void onFinalPanel() override;
    void travel() override;
    void showManager() override;
    void afterStart() override;
    void onEnterGame() override;
};

class Fish_GameManager : public rt::Component {
public:
    static Fish_GameManager* MyPublicFishValues;
    int MyQInt = 0;
    std::vector<std::string> MyAnimationNames{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    rt::Ref<rt::Animator> MyBoatAnimator; // the travelling background
    rt::Ref<rt::Node> Fisher_Boat, Fish_Player;

    template <class V>
    void fields(V& v) {
        v("MyAnimationNames", MyAnimationNames);
        v("MyBoatAnimator", MyBoatAnimator);
        v("Fisher_Boat", Fisher_Boat);
        v("Fish_Player", Fish_Player);
    }
    static void methods(rt::MethodList<Fish_GameManager>& m) {
        m("SkinFishChange", &Fish_GameManager::SkinFishChange);
        m("StartGameAnimations", &Fish_GameManager::StartGameAnimations);
        m("IntroArrived", &Fish_GameManager::IntroArrived);
    }

    /// Every skin part of the fish shows its sprite k.
    void SkinFishChange(int k);
    void StartGameAnimations();
    void RunWinFunction();
    void RunLoseFunction();
    void BgTravelToNextPoint(int k);
    void NextBgTravelLoaded() { StartGameAnimations(); }
    void WhateverDoContinueBtn();
    /// The end of the boat's opening trip: the first question comes.
    void IntroArrived();
    void playBoat(const std::string& state);
    void playFish(const std::string& state);

protected:
    void onCreated() override { MyPublicFishValues = this; }
    void onActivated() override;
    void onDestroyed() override;
};

class ShowBasketFish : public rt::Component {
public:
    static ShowBasketFish* Instance;
    std::vector<rt::Ref<rt::Node>> MyBasketFishes;

    template <class V>
    void fields(V& v) {
        v("MyBasketFishes", MyBasketFishes);
    }
    static void methods(rt::MethodList<ShowBasketFish>& m) {
        m("ShowAFish", &ShowBasketFish::ShowAFish);
        m("EnableContinue", &ShowBasketFish::EnableContinue);
    }
    void ShowAFish();
    void EnableContinue();
    void SetBasketFishes();
    void showFish(int k);

protected:
    void onCreated() override { Instance = this; }
    void onDestroyed() override;
};

class RunFishAnim : public rt::Component {
public:
    static RunFishAnim* MyFishAnimVars;
    rt::Ref<rt::Animator> FishAnim_;

    template <class V>
    void fields(V& v) {
        v("FishAnim_", FishAnim_);
    }
    static void methods(rt::MethodList<RunFishAnim>& m) {
        m("PlayFadeInPanels", &RunFishAnim::PlayFadeInPanels);
        m("function_Play_Correct", &RunFishAnim::function_Play_Correct);
        m("function_Play_Wrong", &RunFishAnim::function_Play_Wrong);
    }
    void PlayFadeInPanels();
    void function_Play_Correct() { play("correct"); }
    void function_Play_Wrong() { play("wrong"); }
    void play(const std::string& state);

protected:
    void onCreated() override { MyFishAnimVars = this; }
    void onUpdate() override { MyFishAnimVars = this; }
    void onDestroyed() override;
};

class BgTravelChecl : public rt::Component {
public:
    static BgTravelChecl* BgTravelVars;
    template <class V>
    void fields(V&) {}
    static void methods(rt::MethodList<BgTravelChecl>& m) {
        m("CheckBgTravelEnd", &BgTravelChecl::CheckBgTravelEnd);
        m("ResetBGToInitialX", &BgTravelChecl::ResetBGToInitialX);
    }
    void CheckBgTravelEnd();
    void ResetBGToInitialX();

protected:
    void onCreated() override { BgTravelVars = this; }
    void onUpdate() override { BgTravelVars = this; }
    void onDestroyed() override;
};

/// Shows the chosen player's picture on its own image.
class DynamicPlayer : public rt::Component {
public:
    static DynamicPlayer* Instance;
    template <class V>
    void fields(V&) {}
    void SetPlayer();

protected:
    void onCreated() override { Instance = this; }
    void onDestroyed() override;
};

/// The player choice of the start part.
class PlayerMode : public rt::Component {
public:
    static PlayerMode* PlayerMode_values;
    rt::Ref<rt::Node> PlayerSelected;
    std::vector<rt::Asset<rt::Sprite>> ModeImages;
    std::vector<rt::Ref<rt::Button>> choices; // button k chooses player k
    int ModePlayerValue = 0;

    template <class V>
    void fields(V& v) {
        v("PlayerSelected", PlayerSelected);
        v("ModeImages", ModeImages);
        v("choices", choices);
    }
    static void methods(rt::MethodList<PlayerMode>& m) { m("ModeSelection", &PlayerMode::ModeSelection); }
    void ModeSelection(int k);

protected:
    void onActivated() override;
    void onStart() override;
    void onDestroyed() override;
};

/// One part of the fish figure that changes with the skin: its image shows sprite k of its own list.
class FishSkinPart : public rt::Component {
public:
    std::vector<rt::Asset<rt::Sprite>> sprites;
    virtual void ChangeTheSkin(int k);

protected:
    // At creation, not before the first frame: a skin chosen while the figure is still hidden stays.
    void onCreated() override { ChangeTheSkin(0); }
};

// The parts by the names the scenes use, each with its own list.
#define TETRADIO_SKIN_PART(Type, list)                                                                       \
    class Type : public FishSkinPart {                                                                       \
    public:                                                                                                  \
        template <class V>                                                                                   \
        void fields(V& v) {                                                                                  \
            v(list, sprites);                                                                                \
        }                                                                                                    \
    };
TETRADIO_SKIN_PART(CurrentFishSkinBody, "MySkinBodySprites")
TETRADIO_SKIN_PART(CurrentFishSkinOura, "MySkinOuraSprites")
TETRADIO_SKIN_PART(CurrentFishSkinFtero, "MySkinFteroSprites")
TETRADIO_SKIN_PART(CurrentFishSkinDownMouth, "MySkinMouthSprites")
TETRADIO_SKIN_PART(CurrentFishSkinDownRightLeg, "MySkinDownRightLegSprites")
TETRADIO_SKIN_PART(CurrentFishSkinDownFteroLeft, "MySkinDownLeftLegSprites")
#undef TETRADIO_SKIN_PART

/// An eye: its own sprite and its cover's.
class FishEye_Skin : public FishSkinPart {
public:
    std::vector<rt::Asset<rt::Sprite>> MySkinSprites_CoverEye;
    rt::Ref<rt::Node> MySkinEyeCover;
    template <class V>
    void fields(V& v) {
        v("MySkinSprites", sprites);
        v("MySkinSprites_CoverEye", MySkinSprites_CoverEye);
        v("MySkinEyeCover", MySkinEyeCover);
    }
    void ChangeTheSkin(int k) override;
};
class FishEye_Skin_1 : public FishEye_Skin {};

/// On a skin button of the start part: its click dresses the fish in skin `skin`.
class FishSkinButton : public rt::Component {
public:
    int skin = 0;
    template <class V>
    void fields(V& v) {
        v("skin", skin);
    }

protected:
    void onStart() override;
};
