#pragma once
// The small components of the quiz game scenes, each bound to buttons or animation events there.

#include <string>
#include <vector>

#include "runtime/anim/Animator.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"

namespace quiz {
/// Plays `state` on the animator of `n`, when both are there.
inline void playOn(const rt::Ref<rt::Node>& n, const std::string& state) {
    if (rt::Node* x = n.get())
        if (auto* a = x->get<rt::Animator>()) a->Play(state);
}
/// Empties a class-wide instance slot that still names `self`.
template <class T>
void releaseSlot(T*& slot, T* self) {
    if (slot == self) slot = nullptr;
}
} // namespace quiz

class IntroToStart : public rt::Component {
public:
    rt::Ref<rt::Node> Canvas_Intro, Canvas_PlayerChoice, Canvas_GamePlay;
    template <class V>
    void fields(V& v) {
        v("Canvas_Intro", Canvas_Intro);
        v("Canvas_PlayerChoice", Canvas_PlayerChoice);
        v("Canvas_GamePlay", Canvas_GamePlay);
    }
    static void methods(rt::MethodList<IntroToStart>& m) {
        m("EndIntro", &IntroToStart::EndIntro);
        m("ShowPlayerChoice", &IntroToStart::ShowPlayerChoice);
        m("EndPlayerChoice", &IntroToStart::EndPlayerChoice);
        m("ShowMainGame", &IntroToStart::ShowMainGame);
    }
    void EndIntro() { set(Canvas_Intro, false); }
    void ShowPlayerChoice() { set(Canvas_PlayerChoice, true); }
    void EndPlayerChoice() { set(Canvas_PlayerChoice, false); }
    void ShowMainGame() { set(Canvas_GamePlay, true); }

private:
    static void set(const rt::Ref<rt::Node>& n, bool on) {
        if (rt::Node* x = n.get()) x->setActive(on);
    }
};

class GameplayToScoreboard : public rt::Component {
public:
    rt::Ref<rt::Node> Canvas_GamePlay, Canvas_Scoreboard;
    rt::Ref<rt::Animator> DoorManager;
    template <class V>
    void fields(V& v) {
        v("Canvas_GamePlay", Canvas_GamePlay);
        v("Canvas_Scoreboard", Canvas_Scoreboard);
        v("DoorManager", DoorManager);
    }
    static void methods(rt::MethodList<GameplayToScoreboard>& m) {
        m("CloseDoors", &GameplayToScoreboard::CloseDoors);
        m("GoTotResults", &GameplayToScoreboard::GoTotResults);
    }
    void CloseDoors() {
        if (rt::Animator* a = DoorManager.get()) a->Play("door_close");
    }
    void GoTotResults() {
        if (rt::Node* g = Canvas_GamePlay.get()) g->setActive(false);
        if (rt::Node* s = Canvas_Scoreboard.get()) s->setActive(true);
    }
};

/// Its image takes clicks only where fully opaque.
class Threshold : public rt::Component {
public:
    template <class V>
    void fields(V&) {}

protected:
    void onStart() override;
};

/// Its image takes clicks only where its alpha reaches AlphaThreshold.
class AlphaThrBtn : public rt::Component {
public:
    float AlphaThreshold = 0.1f;
    template <class V>
    void fields(V& v) {
        v("AlphaThreshold", AlphaThreshold);
    }

protected:
    void onStart() override;
};

/// Walks towards its target, facing along its own x axis.
class Aiz : public rt::Component {
public:
    rt::Ref<rt::Node> target;
    float speed = 3;
    template <class V>
    void fields(V& v) {
        v("target", target);
        v("speed", speed);
    }

protected:
    void onFixedUpdate() override;
};

/// Follows the cannon ball 16 units to its left.
class CannonBallShadow : public rt::Component {
public:
    rt::Ref<rt::Node> cannonBall;
    template <class V>
    void fields(V& v) {
        v("cannonBall", cannonBall);
    }

protected:
    void onUpdate() override;
};

/// A random order of 0 to maxNumbers - 1, drawn before the first frame.
class RandomValues : public rt::Component {
public:
    static RandomValues* RandGlobal;
    int maxNumbers = 5;
    std::vector<int> uniqueNumbers, RandomNumList;
    template <class V>
    void fields(V& v) {
        v("maxNumbers", maxNumbers);
    }

protected:
    void onStart() override;
    void onUpdate() override { RandGlobal = this; }
    void onDestroyed() override;
};

/// On the final panel's scroll bar: every time the panel opens it shows its top.
class QuizScrollbar : public rt::Component {
public:
    template <class V>
    void fields(V&) {}

protected:
    void onActivated() override;
};
