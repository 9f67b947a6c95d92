/*
 * Runs the small behaviours of the quiz scenes and gives the games' component types their
 * registered names. The behaviours work alone: each acts in a lifecycle call, such as start,
 * activation or a frame step, and those that need an image, scroll bar or target node do nothing
 * when it is absent. The one piece of shared state is RandGlobal, through which other code reaches
 * the shuffled number list. Thin per-game types then derive from the shared quiz companions, and
 * registerQuizComponents ties them and the games' own classes to strings. That call has to come
 * before a scene using those names is loaded.
 */
#include "games/quiz/QuizParts.h"

#include <cmath>

#include "games/quiz/Fishing.h"
#include "games/quiz/Golf.h"
#include "games/quiz/QuizGame.h"
#include "games/quiz/Soccer.h"
#include "games/quiz/SpaceCow.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Slider.h"

// Null until a RandomValues has started and again after the current one is destroyed, so readers
// must test it first.
RandomValues* RandomValues::RandGlobal = nullptr;

// A threshold of 1 is the top of the alpha range, so even a slightly translucent edge pixel lets
// the click through.
void Threshold::onStart() {
    if (auto* img = get<rt::Image>()) img->alphaHitTestMinimumThreshold = 1;
}

void AlphaThrBtn::onStart() {
    if (auto* img = get<rt::Image>()) img->alphaHitTestMinimumThreshold = AlphaThreshold;
}

// Turns first and walks second, once per fixed step. Only yaw is replaced; the x and z angles keep
// their values, and the height is never changed by the walk.
void Aiz::onFixedUpdate() {
    rt::Node* t = target.get();
    if (!t) return;
    const rt::Vec3 at = node().position(), to = t->position();
    const float dx = to.x - at.x, dz = to.z - at.z;
    // Face the target about the vertical axis, then a quarter turn: the figure walks along its -x.
    const float yaw = std::atan2(dx, dz) * 180.0f / 3.14159265f + 90;
    node().setLocalEuler({node().localEuler().x, yaw, node().localEuler().z});
    const float dist = std::sqrt(dx * dx + (to.y - at.y) * (to.y - at.y) + dz * dz);
    // Within one unit the walk stops, but the turn above has already been applied, so the figure
    // goes on facing a target that moves around it. The distance includes the height difference.
    if (dist <= 1) return;
    const float rad = yaw * 3.14159265f / 180.0f;
    // Scaling by the fixed step makes speed units per second: speed 3 with a step of 0.02 s moves
    // 0.06 units. For a target straight along +x, yaw is 90 + 90 = 180, so -cos gives 1 and sin
    // gives 0, and the move is along +x.
    const float step = speed * runtime().clock().fixedDeltaTime();
    // The node's -x axis after a turn of `yaw` about y.
    node().setPosition(at + rt::Vec3{-std::cos(rad) * step, 0, std::sin(rad) * step});
}

// Done on activation rather than at start, because the panel can be closed while scrolled down and
// opened again.
void QuizScrollbar::onActivated() {
    if (auto* bar = get<rt::Scrollbar>()) bar->setValue(1);
}

// Copies only x from the ball, so the shadow keeps its own height and depth while the ball flies.
// A ball at x = 40 puts the shadow at 24.
void CannonBallShadow::onUpdate() {
    rt::Node* ball = cannonBall.get();
    if (!ball) return;
    rt::Vec3 p = node().position();
    p.x = ball->position().x - 16;
    node().setPosition(p);
}

// Shuffles by drawing without replacement: uniqueNumbers holds what is left and ends empty, while
// RandomNumList receives each value once. A maxNumbers of 0 or less leaves both lists empty.
void RandomValues::onStart() {
    RandGlobal = this;
    // Both lists are emptied first so that a repeated start cannot append a second set of numbers.
    uniqueNumbers.clear();
    RandomNumList.clear();
    for (int i = 0; i < maxNumbers; ++i)
        uniqueNumbers.push_back(i);
    for (int i = 0; i < maxNumbers; ++i) {
        // The upper bound shrinks with the list and has to be exclusive, since the result is used
        // as an index. From 0 1 2 3 4, a draw of 2 takes the 2 and leaves 0 1 3 4; a second draw
        // of 2 then takes the 3.
        int at = rt::random::range(0, int(uniqueNumbers.size()));
        RandomNumList.push_back(uniqueNumbers[size_t(at)]);
        uniqueNumbers.erase(uniqueNumbers.begin() + at);
    }
}

// The check keeps an instance that is destroyed late from clearing the slot after another one has
// claimed it.
void RandomValues::onDestroyed() {
    if (RandGlobal == this) RandGlobal = nullptr;
}

namespace {
// Each game names its companions its own way; the behaviour is shared.
struct SoccerOnAnswerClickScript : QuizAnswerClick {};
struct SoccerScrollbarScript : QuizScrollbar {};
struct FishScrollbarScript : QuizScrollbar {};
struct FishOnAnswerClickScript : QuizAnswerClick {};
// The method list is declared again because the inherited one accepts only a MethodList of
// QuestionContainer; the handler it binds is still the base's.
struct FishQuestionContainer : QuestionContainer {
    static void methods(rt::MethodList<FishQuestionContainer>& m) {
        m("OnDropDownValueChange", &FishQuestionContainer::OnDropDownValueChange);
    }
};
// Needs its own list for the same reason as the row types. The answer-click and scroll bar types
// have none, as their bases expose no methods by name.
struct SoccerSetGamePlayState : SetGamePlayState {
    static void methods(rt::MethodList<SoccerSetGamePlayState>& m) {
        m("SetGameState", &SoccerSetGamePlayState::SetGameState);
    }
};
struct FishingSetGamePlayState : SetGamePlayState {
    static void methods(rt::MethodList<FishingSetGamePlayState>& m) {
        m("SetGameState", &FishingSetGamePlayState::SetGameState);
    }
};
struct CrazyGolfOnAnswerClickScript : QuizAnswerClick {};
struct CrazyGolfScrollbarScript : QuizScrollbar {};
struct CrazyGolfQuestionContainer : QuestionContainer {
    static void methods(rt::MethodList<CrazyGolfQuestionContainer>& m) {
        m("OnDropDownValueChange", &CrazyGolfQuestionContainer::OnDropDownValueChange);
    }
};
struct GolfSetGamePlayState : SetGamePlayState {
    static void methods(rt::MethodList<GolfSetGamePlayState>& m) {
        m("SetGameState", &GolfSetGamePlayState::SetGameState);
    }
};
struct SpaceCowAnswerOnClickScript : QuizAnswerClick {};
struct SpaceCowScrollbarScript : QuizScrollbar {};
struct SpaceCowQuestionContainer : QuestionContainer {
    static void methods(rt::MethodList<SpaceCowQuestionContainer>& m) {
        m("OnDropDownValueChange", &SpaceCowQuestionContainer::OnDropDownValueChange);
    }
};
struct CowSetGamePlayState : SetGamePlayState {
    static void methods(rt::MethodList<CowSetGamePlayState>& m) {
        m("SetGameState", &CowSetGamePlayState::SetGameState);
    }
};
} // namespace

// The strings are the names scene documents use, so renaming a C++ type is harmless while changing
// its string breaks the scenes that mention it. A new component needs a line here, and the
// per-game types above can be registered only in this file because their namespace is unnamed.
void registerQuizComponents() {
    rt::registerComponent<MultipleChoiceData>("MultipleChoiceData");
    rt::registerComponent<SoccerGameSceneScript>("SoccerGameSceneScript");
    rt::registerComponent<FishGameSceneScript>("FishGameSceneScript");
    rt::registerComponent<SoccerOnAnswerClickScript>("SoccerOnAnswerClickScript");
    rt::registerComponent<FishOnAnswerClickScript>("FishOnAnswerClickScript");
    // The shared row is registered directly, beside the three types derived from it; the
    // answer-click, scroll bar and play-state bases are reachable only through their derived
    // types.
    rt::registerComponent<QuestionContainer>("QuestionContainer");
    rt::registerComponent<FishQuestionContainer>("FishQuestionContainer");
    rt::registerComponent<SoccerSetGamePlayState>("SoccerSetGamePlayState");
    rt::registerComponent<FishingSetGamePlayState>("FishingSetGamePlayState");
    rt::registerComponent<SoccerAnimManagerScript>("SoccerAnimManagerScript");
    rt::registerComponent<SoccerModeManagerScript>("SoccerModeManagerScript");
    rt::registerComponent<SoccerPlayerMode>("SoccerPlayerMode");
    rt::registerComponent<Fish_GameManager>("Fish_GameManager");
    rt::registerComponent<ShowBasketFish>("ShowBasketFish");
    rt::registerComponent<RunFishAnim>("RunFishAnim");
    rt::registerComponent<BgTravelChecl>("BgTravelChecl");
    rt::registerComponent<DynamicPlayer>("DynamicPlayer");
    rt::registerComponent<PlayerMode>("PlayerMode");
    rt::registerComponent<CurrentFishSkinBody>("CurrentFishSkinBody");
    rt::registerComponent<CurrentFishSkinOura>("CurrentFishSkinOura");
    rt::registerComponent<CurrentFishSkinFtero>("CurrentFishSkinFtero");
    rt::registerComponent<CurrentFishSkinDownMouth>("CurrentFishSkinDownMouth");
    rt::registerComponent<CurrentFishSkinDownRightLeg>("CurrentFishSkinDownRightLeg");
    rt::registerComponent<CurrentFishSkinDownFteroLeft>("CurrentFishSkinDownFteroLeft");
    rt::registerComponent<FishEye_Skin>("FishEye_Skin");
    rt::registerComponent<FishEye_Skin_1>("FishEye_Skin_1");
    rt::registerComponent<FishSkinButton>("FishSkinButton");
    rt::registerComponent<SoccerScrollbarScript>("SoccerScrollbarScript");
    rt::registerComponent<FishScrollbarScript>("FishScrollbarScript");
    rt::registerComponent<SpaceCowGameSceneScript>("SpaceCowGameSceneScript");
    rt::registerComponent<SpaceCowAnswerOnClickScript>("SpaceCowAnswerOnClickScript");
    rt::registerComponent<SpaceCowQuestionContainer>("SpaceCowQuestionContainer");
    rt::registerComponent<SpaceCowScrollbarScript>("SpaceCowScrollbarScript");
    rt::registerComponent<CowSetGamePlayState>("CowSetGamePlayState");
    rt::registerComponent<CowGameManager>("CowGameManager");
    rt::registerComponent<ModeSelected>("ModeSelected");
    rt::registerComponent<SpaceCowEnableContinue>("SpaceCowEnableContinue");
    rt::registerComponent<ShipPositionManager>("ShipPositionManager");
    rt::registerComponent<PlayerChoiceManager>("PlayerChoiceManager");
    rt::registerComponent<EnableDisableCheck>("EnableDisableCheck");
    rt::registerComponent<StartMainGame>("StartMainGame");
    rt::registerComponent<IntroToStart>("IntroToStart");
    rt::registerComponent<GameplayToScoreboard>("GameplayToScoreboard");
    rt::registerComponent<Threshold>("Threshold");
    rt::registerComponent<AlphaThrBtn>("AlphaThrBtn");
    rt::registerComponent<Aiz>("Aiz");
    rt::registerComponent<CannonBallShadow>("CannonBallShadow");
    rt::registerComponent<RandomValues>("RandomValues");
    rt::registerComponent<CrazyGolfGameSceneScript>("CrazyGolfGameSceneScript");
    rt::registerComponent<CrazyGolfOnAnswerClickScript>("CrazyGolfOnAnswerClickScript");
    rt::registerComponent<CrazyGolfQuestionContainer>("CrazyGolfQuestionContainer");
    rt::registerComponent<CrazyGolfScrollbarScript>("CrazyGolfScrollbarScript");
    rt::registerComponent<GolfSetGamePlayState>("GolfSetGamePlayState");
    rt::registerComponent<CrazyGolfRemoveMyAnimator>("CrazyGolfRemoveMyAnimator");
    rt::registerComponent<CrazyGolfmanager>("CrazyGolfmanager");
    rt::registerComponent<CrazyGolfPlayerMode>("CrazyGolfPlayerMode");
    rt::registerComponent<CrazyGolfModeManagerScript>("CrazyGolfModeManagerScript");
    rt::registerComponent<CrazyGolfEnablePressedButton>("CrazyGolfEnablePressedButton");
    rt::registerComponent<GolfCameraFit>("GolfCameraFit");
}
