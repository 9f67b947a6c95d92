/*
 * Plays each quiz verdict as a penalty kick and keeps the chosen player figure in view. playResult
 * starts a clip through SoccerAnimManagerScript, and the question is judged only when that clip's
 * end calls EndAnimation, which calls Check on the game. The choice travels through the game's
 * Save: SoccerPlayerMode writes it, SoccerModeManagerScript reads it. The components find each
 * other through static pointers, which may be null.
 */
#include "games/quiz/Soccer.h"

#include "runtime/base/Log.h"
#include "runtime/base/Random.h"

SoccerAnimManagerScript* SoccerAnimManagerScript::AnimValues = nullptr;
SoccerModeManagerScript* SoccerModeManagerScript::Instance = nullptr;
SoccerPlayerMode* SoccerPlayerMode::PlayerMode_values = nullptr;

namespace {
SoccerSave* soccerSave() {
    // The cast gives null both when no game is running and when another quiz game is; the callers
    // then use player 0.
    auto* g = dynamic_cast<SoccerGameSceneScript*>(QuizGame::MyGamevars);
    return g ? &g->Save : nullptr;
}
} // namespace

// ---- the game ----

SoccerGameSceneScript::SoccerGameSceneScript() : QuizGame(QuizVariant{}) {}

void SoccerGameSceneScript::prepare() {
    if (SoccerModeManagerScript::Instance) SoccerModeManagerScript::Instance->setSelectedPlayer();
}

void SoccerGameSceneScript::onEnterGame() {
    prepare();
}

void SoccerGameSceneScript::playResult(bool right) {
    SoccerAnimManagerScript* kick = SoccerAnimManagerScript::AnimValues;
    // Without an animator no clip would ever end, so the verdict is given here instead of waiting
    // for EndAnimation.
    if (!kick || !kick->get<rt::Animator>()) {
        judgeAtOnce("kick animation");
        return;
    }
    right ? kick->Win_() : kick->Lose_();
}

void SoccerGameSceneScript::ContinueClick() {
    if (SoccerAnimManagerScript* kick = SoccerAnimManagerScript::AnimValues) kick->resetPoses();
    FadeOutPanels();
}

void SoccerGameSceneScript::onRestart(bool) {
    FadeInPanels();
}

// ---- the kicks ----

void SoccerAnimManagerScript::onStart() {
    AnimValues = this;
    AnimatorSoccer = get<rt::Animator>();
    if (!AnimatorSoccer) rt::logError(name(), ": SoccerAnimManagerScript needs an Animator on its node");
    MyRandomWins = BuildRandomArray(MyWins);
    MyRandomLoses = BuildRandomArray(MyLoses);
}

void SoccerAnimManagerScript::onDestroyed() {
    if (AnimValues == this) AnimValues = nullptr;
}

std::vector<std::string> SoccerAnimManagerScript::BuildRandomArray(const std::vector<std::string>& list) {
    std::vector<std::string> pool = list, out;
    while (!pool.empty()) {
        // The upper bound has to be exclusive, since the result indexes the pool. Removing each
        // drawn entry keeps it from being drawn twice.
        int at = rt::random::range(0, int(pool.size()));
        out.push_back(pool[size_t(at)]);
        pool.erase(pool.begin() + at);
    }
    return out;
}

void SoccerAnimManagerScript::playNext(std::vector<std::string>& bag, const std::vector<std::string>& all) {
    if (!AnimatorSoccer) AnimatorSoccer = get<rt::Animator>(); // shot before this node's first frame
    // A bag is refilled only once it is empty, so a clip can still follow itself across a refill:
    // Goal_03 may end one bag and start the next.
    if (bag.empty()) bag = BuildRandomArray(all);
    // Still empty after the refill means the clip list itself is empty; ending at once keeps the
    // question from waiting for ever.
    if (bag.empty() || !AnimatorSoccer) {
        EndAnimation();
        return;
    }
    AnimatorSoccer->Play(bag.front());
    bag.erase(bag.begin());
}

void SoccerAnimManagerScript::Win_() {
    playNext(MyRandomWins, MyWins);
}

void SoccerAnimManagerScript::Lose_() {
    playNext(MyRandomLoses, MyLoses);
}

void SoccerAnimManagerScript::EndAnimation() {
    if (QuizGame* g = QuizGame::MyGamevars) g->Check();
}

void SoccerAnimManagerScript::resetPoses() {
    if (!AnimatorSoccer) AnimatorSoccer = get<rt::Animator>();
    if (AnimatorSoccer) AnimatorSoccer->Play("Manage_Animation");
}

// ---- the player figures ----

void SoccerModeManagerScript::onCreated() {
    // The first manager stays. A later one removes its whole node, and its onDestroyed leaves
    // Instance alone because the pointer is not its own.
    if (Instance && Instance != this) {
        node().destroy();
        return;
    }
    Instance = this;
}

void SoccerModeManagerScript::onDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void SoccerModeManagerScript::setSelectedPlayer() {
    SoccerSave* s = soccerSave();
    const int chosen = s ? s->playerSelected : 0;
    // An index without a figure hides them all: with two players, a saved 2 matches neither 0 nor
    // 1.
    for (size_t i = 0; i < Players.size(); ++i)
        if (rt::Node* p = Players[i].get()) p->setActive(int(i) == chosen);
}

void SoccerModeManagerScript::onDeactivated() {
    SoccerSave* s = soccerSave();
    // A negative choice becomes a huge unsigned number and fails the range test below.
    const size_t chosen = size_t(s ? s->playerSelected : 0);
    if (chosen < Players.size())
        if (rt::Node* p = Players[chosen].get()) p->setActive(false);
}

void SoccerPlayerMode::onActivated() {
    PlayerMode_values = this;
    SoccerSave* s = soccerSave();
    ModeSelection(s && s->playerSelected == 1 ? 1 : 0);
}

void SoccerPlayerMode::onStart() {
    for (size_t k = 0; k < choices.size(); ++k)
        if (rt::Button* b = choices[k].get()) b->onClick.add([this, k] { ModeSelection(int(k)); }, this);
}

void SoccerPlayerMode::onDestroyed() {
    if (PlayerMode_values == this) PlayerMode_values = nullptr;
}

void SoccerPlayerMode::ModeSelection(int k) {
    ModePlayerValue = k == 1 ? 1 : 0;
    // Saved before setSelectedPlayer is called, because that reads the choice back from the save.
    if (SoccerSave* s = soccerSave()) s->playerSelected = ModePlayerValue;
    if (player1) player1->setActive(ModePlayerValue == 0);
    if (player2) player2->setActive(ModePlayerValue == 1);
    if (SoccerModeManagerScript::Instance) SoccerModeManagerScript::Instance->setSelectedPlayer();
}
