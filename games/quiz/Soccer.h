#pragma once
// The soccer game: the quiz played as penalty kicks. A right answer plays one of five goal animations, a
// wrong one one of five misses, each drawn from its own bag so all five play before any repeats.

#include <string>
#include <vector>

#include "games/quiz/QuizGame.h"
#include "runtime/anim/Animator.h"

class SoccerGameSceneScript : public QuizGame {
public:
    SoccerSave Save;

    SoccerGameSceneScript();
    template <class V>
    void fields(V& v) {
        QuizGame::fields(v);
    }
    static void methods(rt::MethodList<SoccerGameSceneScript>& m) { quizMethods(m); }

    SoccerSave& save() override { return Save; }
    void ContinueClick() override;

protected:
    void prepare() override;
    void playResult(bool right) override;
    void onEnterGame() override;
    void onRestart(bool full) override;
};

/// On the kick scene, beside its animator: the goal and miss bags.
class SoccerAnimManagerScript : public rt::Component {
public:
    static SoccerAnimManagerScript* AnimValues;
    rt::Animator* AnimatorSoccer = nullptr;
    std::vector<std::string> MyWins{"Goal_01", "Goal_02", "Goal_03", "Goal_04", "Goal_05"};
    std::vector<std::string> MyLoses{"Lose_01", "Lose_02", "Lose_03", "Lose_04", "Lose_05"};
    std::vector<std::string> MyRandomWins, MyRandomLoses;

    template <class V>
    void fields(V& v) {
        v("MyWins", MyWins);
        v("MyLoses", MyLoses);
    }
    static void methods(rt::MethodList<SoccerAnimManagerScript>& m) {
        m("EndAnimation", &SoccerAnimManagerScript::EndAnimation);
        m("resetPoses", &SoccerAnimManagerScript::resetPoses);
    }

    void Win_();
    void Lose_();
    /// Animation event at the end of every kick.
    void EndAnimation();
    void resetPoses();
    /// The entries of `list` in a fresh random order.
    static std::vector<std::string> BuildRandomArray(const std::vector<std::string>& list);

protected:
    void onCreated() override { AnimValues = this; }
    void onStart() override;
    void onUpdate() override { AnimValues = this; }
    void onDestroyed() override;

private:
    void playNext(std::vector<std::string>& bag, const std::vector<std::string>& all);
};

/// Shows the chosen player figure of the kick scene.
class SoccerModeManagerScript : public rt::Component {
public:
    static SoccerModeManagerScript* Instance;
    std::vector<rt::Ref<rt::Node>> Players;

    template <class V>
    void fields(V& v) {
        v("Players", Players);
    }
    void setSelectedPlayer();

protected:
    void onCreated() override;
    void onDeactivated() override;
    void onDestroyed() override;
};

/// The player choice of the start part.
class SoccerPlayerMode : public rt::Component {
public:
    static SoccerPlayerMode* PlayerMode_values;
    int ModePlayerValue = 0;
    rt::Ref<rt::Node> player1, player2;
    std::vector<rt::Ref<rt::Button>> choices; // button k chooses player k

    template <class V>
    void fields(V& v) {
        v("player1", player1);
        v("player2", player2);
        v("choices", choices);
    }
    static void methods(rt::MethodList<SoccerPlayerMode>& m) {
        m("ModeSelection", &SoccerPlayerMode::ModeSelection);
    }
    void ModeSelection(int k);

protected:
    void onActivated() override;
    void onStart() override;
    void onUpdate() override { PlayerMode_values = this; }
    void onDestroyed() override;
};
