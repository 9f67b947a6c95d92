#pragma once
// The crazy golf game: the quiz played on a course of up to ten holes, one a question. The chosen figure
// swings, and after a short pause the ball rolls into the hole (a right answer: a path-finding agent takes
// it round the obstacles) or past it (a wrong one). The close-up camera of the hole takes over during the
// shot by animation events.
//
// The ball node carries its animator, its trail and CrazyGolfRemoveMyAnimator (its clips' events call it);
// the node "CrazyGmanager" carries CrazyGolfmanager with the animation names and the holes.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "games/quiz/QuizGame.h"
#include "runtime/anim/Animator.h"
#include "runtime/anim/MotionTrail.h"
#include "runtime/nav/NavAgent.h"
#include "runtime/scene/Asset.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Sprite.h"

struct GolfSave : SoccerSave {};

class CrazyGolfGameSceneScript : public QuizGame {
public:
    static constexpr size_t kHoles = 10; // the animation table has names for ten questions
    static constexpr float kShotPause = 0.85f;

    GolfSave Save;
    std::vector<rt::Ref<rt::Node>> QuestionLevels;
    rt::Ref<rt::Node> GolfBall;
    rt::Vec3 currentQuestionPlayerPosition;
    rt::Vec3 currentQuestionPlayerRotation; // Euler angles

    CrazyGolfGameSceneScript();
    template <class V>
    void fields(V& v) {
        QuizGame::fields(v);
        v("QuestionLevels", QuestionLevels);
        v("GolfBall", GolfBall);
    }
    static void methods(rt::MethodList<CrazyGolfGameSceneScript>& m) { quizMethods(m); }

    SoccerSave& save() override { return Save; }
    void ActivateSelectedPlayers();
    rt::Routine StartAnimation();
    /// Level q, or nullptr (with a line once) when the scene has none for it.
    rt::Node* level(int q);
    /// The chosen figure in the player holder of level q.
    rt::Node* figure(int q);
    /// The chosen figure of the current level at its recorded place.
    void standChosenFigure();
    void setTrail(bool on);

protected:
    void prepare() override;
    void playResult(bool right) override;
    void beforeAdjust() override;
    void onAdjust() override;
    void onFadeOut() override;
    void beforeFullRestart() override;
    void onRestart(bool full) override;
    void onEnterGame() override;

private:
    bool m_missingLevelLogged = false;
};

/// On the ball: its animator on and off, and what the shot clips' events call.
class CrazyGolfRemoveMyAnimator : public rt::Component {
public:
    static CrazyGolfRemoveMyAnimator* RemoveAnimVars;
    rt::Ref<rt::Animator> MyAnimator;
    rt::Ref<rt::Node> CrazyGManager_;

    template <class V>
    void fields(V& v) {
        v("MyAnimator", MyAnimator);
        v("CrazyGManager_", CrazyGManager_);
    }
    static void methods(rt::MethodList<CrazyGolfRemoveMyAnimator>& m) {
        m("DisableMyAnimator", &CrazyGolfRemoveMyAnimator::DisableMyAnimator);
        m("ChangeCamera", &CrazyGolfRemoveMyAnimator::ChangeCamera);
        m("EnableNaviGation", &CrazyGolfRemoveMyAnimator::EnableNaviGation);
    }
    void EnableMyAnimator();
    void PlayBallAnimation(bool right);
    /// The end of a shot clip: the game judges, then the ball's animator stops.
    void DisableMyAnimator();
    /// Every child of the current level that carries a camera changes its shown state.
    void ChangeCamera();
    /// The clip's event reaches the manager on its own node through here.
    void EnableNaviGation();
    void play(const std::string& state);

protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;
};

class CrazyGolfmanager : public rt::Component {
public:
    static CrazyGolfmanager* Instance;
    rt::Ref<rt::Node> Golf_Ball;
    // The names of the win and miss clips of questions 00 to 09 (only element 0 is played).
    std::vector<std::string> Ball_Shot_00_strings_Win, Ball_Shot_01_strings_Win, Ball_Shot_02_strings_Win,
        Ball_Shot_03_strings_Win, Ball_Shot_04_strings_Win, Ball_Shot_05_strings_Win,
        Ball_Shot_06_strings_Win, Ball_Shot_07_strings_Win, Ball_Shot_08_strings_Win,
        Ball_Shot_09_strings_Win;
    std::vector<std::string> Ball_Shot_00_strings_Lose, Ball_Shot_01_strings_Lose, Ball_Shot_02_strings_Lose,
        Ball_Shot_03_strings_Lose, Ball_Shot_04_strings_Lose, Ball_Shot_05_strings_Lose,
        Ball_Shot_06_strings_Lose, Ball_Shot_07_strings_Lose, Ball_Shot_08_strings_Lose,
        Ball_Shot_09_strings_Lose;
    std::vector<rt::Ref<rt::Node>> Goal_Hole;
    std::map<int, std::vector<std::string>> DicWin, DicLose;
    rt::Ref<rt::NavAgent> agent;
    /// The walkable area of each hole; the agent is given the current hole's before it rolls.
    std::vector<rt::Asset<rt::NavMesh>> holeMeshes;

    CrazyGolfmanager();
    template <class V>
    void fields(V& v) {
        v("Golf_Ball", Golf_Ball);
        v("Goal_Hole", Goal_Hole);
        v("agent", agent);
        v("holeMeshes", holeMeshes);
    }
    static void methods(rt::MethodList<CrazyGolfmanager>& m) {
        m("EnableNaviGation", &CrazyGolfmanager::EnableNaviGation);
    }
    void EnableNaviGation();
    /// A question shows: the ball stays where its idle clip puts it.
    void stopAgent();

protected:
    void onCreated() override { Instance = this; }
    void onStart() override;
    void onDestroyed() override;

private:
    std::array<std::vector<std::string>*, 10> winRows();
    std::array<std::vector<std::string>*, 10> loseRows();
};

class CrazyGolfPlayerMode : public rt::Component {
public:
    static CrazyGolfPlayerMode* PlayerMode_values;
    int ModePlayerValue = 0;
    std::vector<rt::Ref<rt::Button>> choices; // button k chooses figure k

    template <class V>
    void fields(V& v) {
        v("choices", choices);
    }
    static void methods(rt::MethodList<CrazyGolfPlayerMode>& m) {
        m("ModeSelection", &CrazyGolfPlayerMode::ModeSelection);
        m("OnEnablePlayerMode", &CrazyGolfPlayerMode::OnEnablePlayerMode);
    }
    void OnEnablePlayerMode();
    void ModeSelection(int k);

protected:
    void onCreated() override { PlayerMode_values = this; }
    void onActivated() override;
    void onStart() override;
    void onDestroyed() override;
};

/// Shows the panel of the chosen figure.
class CrazyGolfModeManagerScript : public rt::Component {
public:
    static CrazyGolfModeManagerScript* Instance;
    std::vector<rt::Ref<rt::Node>> Panels;

    template <class V>
    void fields(V& v) {
        v("Panels", Panels);
    }
    void OnEnableModeManager();

protected:
    void onCreated() override { Instance = this; }
    void onDestroyed() override;
};

/// On a hole's camera: keeps the course drawn at the scale of the screen's canvases, so the hole stays under
/// the quiz's stage on every window shape. `units` is the view's half height on the book's 1920 x 1080
/// reference screen.
class GolfCameraFit : public rt::Component {
public:
    float units = 540;
    template <class V>
    void fields(V& v) {
        v("units", units);
    }
    /// The half height that draws `units` at canvas scale `scale` on a screen `screenHeight` pixels high.
    static float fitted(float units, float screenHeight, float scale);

protected:
    void onActivated() override { fit(); }
    void onUpdate() override { fit(); }

private:
    void fit();
};

/// The player-choice screen: the pressed look of the chosen figure's button and that figure shown.
class CrazyGolfEnablePressedButton : public rt::Component {
public:
    rt::Ref<rt::Node> player1, player2;
    std::vector<rt::Ref<rt::Button>> PlayerSelectionButtons;
    rt::SpritePtr normalImageSprite;

    template <class V>
    void fields(V& v) {
        v("player1", player1);
        v("player2", player2);
        v("PlayerSelectionButtons", PlayerSelectionButtons);
    }
    static void methods(rt::MethodList<CrazyGolfEnablePressedButton>& m) {
        m("StoreCurrentButtonPressedNormalImage",
          &CrazyGolfEnablePressedButton::StoreCurrentButtonPressedNormalImage);
        m("ChangeImageSpriteToPressedSprite",
          &CrazyGolfEnablePressedButton::ChangeImageSpriteToPressedSprite);
        m("ResetButtonSpriteToInitial", &CrazyGolfEnablePressedButton::ResetButtonSpriteToInitial);
    }
    void StoreCurrentButtonPressedNormalImage();
    void ChangeImageSpriteToPressedSprite();
    void ResetButtonSpriteToInitial();

protected:
    void onStart() override;

private:
    rt::Button* chosenButton() const;
};
