/*
 * Builds the node tree of a quiz game, loads it into a runtime and lets a test play it by clicking
 * its buttons. The constructor wires the game script to the nodes, adds the scenery of the chosen
 * game, hands the scene to the runtime and only then sets the ids and the record. enter comes
 * first; pick, shoot and next then click and run enough frames for the animation events to carry
 * the game on. QuizTest sets the database path and the random seed before a test makes its worlds.
 */
#pragma once
// A headless quiz game scene built in code: question, answers, controls, the final panel with its row
// template, the game's own scenery with its animators, and a SceneData whose record goes to a real SQLite
// file. Results end through their animations' events on the virtual clock.

#include <gtest/gtest.h>

#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "games/quiz/Fishing.h"
#include "games/quiz/Golf.h"
#include "games/quiz/QuizGame.h"
#include "games/quiz/Soccer.h"
#include "games/quiz/SpaceCow.h"
#include "lessons/setup/SceneData.h"
#include "runtime/anim/Animator.h"
#include "runtime/anim/MotionTrail.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Camera.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace quiztest {

inline const rt::Color kLabel = rt::Color::bytes(10, 20, 30);
inline const rt::Color kPicked = rt::Color::bytes(255, 100, 0);

// Returns the kick animator's controller as JSON: the resting state, then Goal_01 to Goal_05 and
// Lose_01 to Lose_05. The ten kicks call EndAnimation at 0.5 s, their last moment; the resting
// state calls nothing, so resting ends no shot.
inline std::string kickController() {
    std::string states, clips;
    auto add = [&](const std::string& name, bool endEvent) {
        // Both lists grow together, so the check on states serves clips too; the comma goes before
        // every entry but the first.
        if (!states.empty()) states += ",", clips += ",";
        states += R"({"name":")" + name + R"(","clip":")" + name + R"("})";
        clips += R"({"name":")" + name + R"(","length":0.5,"tracks":[],"events":[)" +
                 (endEvent ? R"({"time":0.5,"method":"EndAnimation"})" : "") + "]}";
    };
    add("Manage_Animation", false);
    for (int i = 1; i <= 5; ++i) {
        add("Goal_0" + std::to_string(i), true);
        add("Lose_0" + std::to_string(i), true);
    }
    return R"({"parameters":[],"defaultState":"Manage_Animation","states":[)" + states +
           R"(],"transitions":[],"clips":[)" + clips + "]}";
}

/// A controller of `states`, each 0.5 s long and calling `method` at its end (none for ""; several
/// separated by ","), with `more` (parameters and transitions) as JSON members.
inline std::string controllerOf(const std::vector<std::pair<std::string, std::string>>& states,
                                const std::string& more = R"("parameters":[],"transitions":[])") {
    std::string st, clips;
    for (auto& [name, method] : states) {
        if (!st.empty()) st += ",", clips += ",";
        st += R"({"name":")" + name + R"(","clip":")" + name + R"("})";
        std::string events;
        // Cuts method at its commas: "A,B" gives an event for A, then one for B. For the last name
        // find returns npos, min turns that into the length, and at then passes the end. An empty
        // method skips the loop and leaves a clip without events.
        for (size_t at = 0; at < method.size();) {
            size_t end = std::min(method.find(',', at), method.size());
            if (!events.empty()) events += ",";
            events += R"({"time":0.5,"method":")" + method.substr(at, end - at) + R"("})";
            at = end + 1;
        }
        clips += R"({"name":")" + name + R"(","length":0.5,"tracks":[],"events":[)" + events + "]}";
    }
    // more is put in as it stands and a comma follows it, so it must hold at least one member and
    // no comma at its end.
    return "{" + more + R"(,"states":[)" + st + R"(],"clips":[)" + clips + "]}";
}

inline rt::Animator& animated(rt::Node& n, const std::string& controller) {
    auto& a = n.add<rt::Animator>();
    // value() is taken without a check first, so the text must parse as a controller.
    a.setController(rt::AnimatorController::parse(controller, n.name()).value());
    return a;
}

// questions[i] belongs to answers[i]. An answer string holds its alternatives between # signs, the
// right one first, and " ... " parts the words of an alternative when the sentence has several
// blanks.
struct Source {
    std::vector<std::string> questions, answers;
};

/// One soccer game scene; `record` is the entry's ActivityData (shared across visits, as the lesson's).
class QuizWorld {
public:
    enum class Game { Soccer, Fishing, SpaceCow, Golf };
    // Without withData the board gets no question data at all. The record is shared: a caller that
    // keeps its own pointer can give the same record to a later world.
    QuizWorld(const Source& src, std::shared_ptr<ActivityData> record, bool enableSave = true,
              bool withData = true, Game kind = Game::Soccer) {
        rt::setLogToStderr(false);
        // Component types are registered before any node is built, since buildSpaceCow fetches one
        // from the type registry by name.
        rt::registerUiComponents();
        rt::registerAnimComponents();
        registerQuizComponents();
        auto scene = std::make_unique<rt::Scene>("Act1");
        rt::Node& board = scene->addRoot("Board");
        sd = &board.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        sd->enableSave = enableSave;
        if (withData) {
            auto& data = board.add<MultipleChoiceData>();
            data.questions = src.questions;
            data.answers = src.answers;
        }
        // game is set for each kind, and fish, cow or golf besides it for the three other than
        // soccer; shoot and next test these pointers to know how long to wait.
        if (kind == Game::Soccer)
            game = &board.add<SoccerGameSceneScript>();
        else if (kind == Game::Fishing)
            game = fish = &board.add<FishGameSceneScript>();
        else if (kind == Game::SpaceCow)
            game = cow = &board.add<SpaceCowGameSceneScript>();
        else
            game = golf = &board.add<CrazyGolfGameSceneScript>();
        rt::Node& start = board.addChild("StartScene");
        start.setActive(false);
        game->startScene = &start;
        rt::Node& play = start.addChild("Play");
        play.add<rt::Button>();
        playState = &play.add<SetGamePlayState>();
        rt::Node& scene_ = board.addChild("GameScene");
        game->gameScene = &scene_;

        rt::Node& qp = scene_.addChild("QuestionPanel");
        game->QuestionPanel = &qp;
        rt::Node& qt = qp.addChild("QuestionText");
        qt.setPivot({0, 1});
        qt.setSize({600, 120});
        game->QuestionText = &qt.add<rt::Text>();
        game->Number = &qp.addChild("Number").add<rt::Text>();
        rt::Node& ap = scene_.addChild("AnswersPanel");
        game->AnswersPanel = &ap;
        // Three buttons, so a source for this world can give a question three alternatives at
        // most.
        for (int i = 0; i < 3; ++i) {
            rt::Node& b = ap.addChild("Answer" + std::to_string(i + 1));
            b.setSize({200, 60});
            game->Answers.emplace_back(&b.add<rt::Button>());
            b.addChild("Label").add<rt::Text>().color = kLabel;
            b.add<QuizAnswerClick>();
        }
        rt::Node& cp = scene_.addChild("ControlPanel");
        game->ControlPanel = &cp;
        auto button = [&](rt::Node& parent, const char* name) {
            rt::Node& n = parent.addChild(name);
            n.addChild("Label").add<rt::Text>();
            return &n.add<rt::Button>();
        };
        game->shotButton = button(cp, "Shot");
        game->continueButton = button(cp, "Continue");
        game->skipAnswer = button(cp, "Skip");
        game->goToResults = button(cp, "Results");
        game->scoreText = &cp.addChild("Score").add<rt::Text>();

        rt::Node& fp = board.addChild("FinalPanel");
        fp.setActive(false);
        game->FinalPanel = &fp;
        rt::Node& rows = fp.addChild("Rows");
        rt::Node& row = rows.addChild("RowTemplate");
        row.setActive(false);
        auto& c = row.add<QuestionContainer>();
        c.number = &row.addChild("Number").add<rt::Text>();
        rt::Node& sentence = row.addChild("Sentence");
        sentence.setPivot({0, 1});
        sentence.setSize({600, 60});
        c.questionText = &sentence.add<rt::Text>();
        c.correctSign = &row.addChild("Correct");
        c.wrongSign = &row.addChild("Wrong");
        c.correctSign->setActive(false);
        c.wrongSign->setActive(false);
        rt::Node& dd = row.addChild("Dropdown");
        auto& drop = dd.add<rt::Dropdown>();
        drop.captionText = &dd.addChild("Caption").add<rt::Text>();
        c.dropdown = &drop;
        game->FinalPanelQuestionContainer = &row;
        game->checkFinalPanel = button(fp, "Check");
        game->restart = button(fp, "Restart");
        game->finalScoreText = &fp.addChild("FinalScore").add<rt::Text>();

        if (kind == Game::Soccer) {
            rt::Node& kick = scene_.addChild("Kick");
            animator = &kick.add<rt::Animator>();
            animator->setController(rt::AnimatorController::parse(kickController(), "kick").value());
            kicks = &kick.add<SoccerAnimManagerScript>();
        } else if (kind == Game::SpaceCow) {
            buildSpaceCow(board, start, scene_);
        } else if (kind == Game::Golf) {
            // Ten at most, as buildCourse makes ball clips for holes 0 to 9 only; a source of
            // twelve questions still gets ten levels.
            buildCourse(start, scene_, std::min<size_t>(src.questions.size(), 10));
        } else {
            // The background's trips, the boat's hook and the fish figure, each ending in its event.
            std::vector<std::pair<std::string, std::string>> trips{{"Question_1_Idle", ""}};
            // Ten trips named "1" to "10", each calling CheckBgTravelEnd when it is over; the idle
            // state before them calls nothing.
            for (int k = 1; k <= 10; ++k)
                trips.push_back({std::to_string(k), "CheckBgTravelEnd"});
            rt::Node& bg = scene_.addChild("Background");
            rt::Animator& bgAnim = animated(bg, controllerOf(trips));
            bg.add<BgTravelChecl>();
            rt::Node& figure = scene_.addChild("FishPlayer");
            rt::Animator& figAnim = animated(figure, controllerOf({{"FishIntro", ""},
                                                                   {"FishWaitingToStartHide", ""},
                                                                   {"correct", ""},
                                                                   {"wrong", ""},
                                                                   {"skipAnswer", ""}}));
            figure.add<RunFishAnim>().FishAnim_ = &figAnim;
            rt::Node& boat = scene_.addChild("Boat");
            // The hook clips end in different calls, ShowAFish after BoatGoHook_Correct and
            // EnableContinue after BoatGoHook_Wrong, so the result of a shot comes only after the
            // 0.5 s of the clip.
            boatAnim = &animated(boat, controllerOf({{"BoatGoToSpot_0", "IntroArrived"},
                                                     {"Boat_Idle", ""},
                                                     {"BoatTravelling", ""},
                                                     {"BoatGoHook_Correct", "ShowAFish"},
                                                     {"BoatGoHook_Wrong", "EnableContinue"}}));
            manager = &boat.add<Fish_GameManager>();
            // Despite its name this takes the background's animator, the one that has the trips;
            // the boat's own is kept in boatAnim.
            manager->MyBoatAnimator = &bgAnim;
            manager->Fisher_Boat = &boat;
            manager->Fish_Player = &figure;
            basket = &boat.add<ShowBasketFish>();
            rt::Node& fishes = scene_.addChild("Basket");
            // Hidden at the start, so fishShown counts only those uncovered during play.
            for (int i = 0; i < 4; ++i) {
                rt::Node& f = fishes.addChild("Fish" + std::to_string(i + 1));
                f.setActive(false);
                basket->MyBasketFishes.emplace_back(&f);
            }
            fish->gameManager = &boat;
            for (const char* name : {"plain", "star"})
                fish->ModeImagesPlayer.push_back({name, std::make_shared<rt::Sprite>()});
            rt::Node& fisher = boat.addChild("Fisher");
            fisherImage = &fisher.add<rt::Image>();
            fisher.add<DynamicPlayer>();
            playerMode = &start.addChild("Players").add<PlayerMode>();
            bgAnimator = &bgAnim;
        }

        // The runtime takes the scene over. The raw pointers kept in this class stay good, since
        // moving the owning pointer does not move the nodes.
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        // Set after loading but before the first frame, so that frame already finds the ids and
        // the record. lessonID and sceneID join to the key L1Act1, which stored() reads.
        sd->lessonID = "L1";
        sd->sceneID = "Act1";
        sd->activityData = std::move(record);
        frames(2);
    }
    // Shuts down while every member still exists; h and the references are destroyed only after
    // this body.
    ~QuizWorld() { h.runtime.shutdown(); }

    /// One level a question, each with two figures that swing with root motion, two scenery states, a
    /// wide and a close-up camera; the ball whose shot clips call ChangeCamera twice and end the shot.
    void buildCourse(rt::Node& start, rt::Node& parent, size_t levels) {
        // The empty path means the track moves the figure itself. Over 0.5 s its position goes
        // from 0, 0 to 40, 10; taken as root motion this is added to where the figure stands, from
        // -100, -50 to -60, -40.
        std::string swing =
            R"({"parameters":[],"defaultState":"Idle","states":[{"name":"Idle","clip":"Idle"},)"
            R"({"name":"motion5","clip":"motion5"}],"transitions":[],"clips":[)"
            R"({"name":"Idle","length":0.5,"tracks":[],"events":[]},)"
            R"({"name":"motion5","length":0.5,"tracks":[{"path":"","property":"position",)"
            R"("keys":[{"t":0,"v":[0,0]},{"t":0.5,"v":[40,10]}]}],"events":[]}]})";
        rt::Node& world = parent.addChild("World");
        // Tests reach the parts of a level by child index, so this order must hold: 0 Players, 1
        // SceneryA, 2 SceneryB, 3 WideCamera, 4 CloseCamera, 5 Hole. A new child belongs at the
        // end.
        for (size_t q = 0; q < levels; ++q) {
            rt::Node& level = world.addChild("Level" + std::to_string(q + 1));
            level.setActive(false);
            rt::Node& holder = level.addChild("Players");
            for (int j = 0; j < 2; ++j) {
                rt::Node& f = holder.addChild("Figure" + std::to_string(j + 1));
                f.setLocalPosition({-100, -50, 0});
                animated(f, swing);
            }
            level.addChild("SceneryA");
            level.addChild("SceneryB").setActive(false);
            level.addChild("WideCamera").add<rt::Camera>();
            rt::Node& close = level.addChild("CloseCamera");
            close.add<rt::Camera>();
            close.setActive(false);
            golfHoles.push_back(&level.addChild("Hole"));
            golf->QuestionLevels.emplace_back(&level);
        }
        std::string states, clips;
        // Pairs a state with a clip of the same name; these clips last 1 s, twice as long as those
        // of controllerOf.
        auto clip = [&](const std::string& name, const std::string& events) {
            if (!states.empty()) states += ",", clips += ",";
            states += R"({"name":")" + name + R"(","clip":")" + name + R"("})";
            clips += R"({"name":")" + name + R"(","length":1,"tracks":[],"events":[)" + events + "]}";
        };
        for (int i = 0; i < 10; ++i) {
            // One leading zero is enough for holes 0 to 9: hole 3 has Ball_Idle_3, but
            // Ball_Shot_W_03_0.
            const std::string ii = "0" + std::to_string(i);
            clip("Ball_Idle_" + std::to_string(i), "");
            // The winning clip calls for the roll at 0.2 s, turns to the close-up at 0.3 s and
            // back at 0.8 s, and ends the shot at 1 s. The losing clip below only ends the shot.
            clip("Ball_Shot_W_" + ii + "_0", R"({"time":0.2,"method":"EnableNaviGation"},)"
                                             R"({"time":0.3,"method":"ChangeCamera"},)"
                                             R"({"time":0.8,"method":"ChangeCamera"},)"
                                             R"({"time":1,"method":"DisableMyAnimator"})");
            clip("Ball_Shot_L_" + ii + "_0", R"({"time":1,"method":"DisableMyAnimator"})");
        }
        rt::Node& ball = world.addChild("Ball");
        ballAnimator = &animated(ball, R"({"parameters":[],"states":[)" + states +
                                           R"(],"transitions":[],"clips":[)" + clips + "]}");
        trail = &ball.add<rt::MotionTrail>();
        trail->emitting = false;
        // The agent gets no mesh here; the roll on a real mesh is tested with the packed course in
        // Golf_test.cpp.
        ballAgent = &ball.add<rt::NavAgent>();
        rt::Node& managerNode = world.addChild("CrazyGmanager");
        golfManager = &managerNode.add<CrazyGolfmanager>();
        golfManager->Golf_Ball = &ball;
        // Copied after the loop has filled it, so Goal_Hole[q] is the hole of level q.
        golfManager->Goal_Hole = golfHoles;
        auto& remover = ball.add<CrazyGolfRemoveMyAnimator>();
        remover.CrazyGManager_ = &managerNode;
        golf->GolfBall = &ball;
        golfMode = &start.addChild("PlayerChoice").add<CrazyGolfPlayerMode>();
        auto& panels = parent.addChild("Panels").add<CrazyGolfModeManagerScript>();
        for (int j = 0; j < 2; ++j)
            panels.Panels.emplace_back(&panels.node().addChild("Panel" + std::to_string(j + 1)));
        golfPanels = &panels;
    }
    // Only for a golf world: golf is null in the others. at() throws for a level that was not
    // built.
    rt::Node& golfLevel(int q) { return *golf->QuestionLevels.at(size_t(q)); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            h.runtime.frame();
    }
    /// Long enough for a kick (0.5 s) or the panels' slide (1 s).
    void settle() { frames(90); }
    void enter() {
        playState->SetGameState();
        frames(1);
    }
    rt::Button& answer(int i) { return *game->Answers[size_t(i)]; }
    rt::Text& label(int i) { return *answer(i).node().findInChildren<rt::Text>(); }
    /// The answer button showing `text`.
    int buttonOf(const std::string& text) {
        // Buttons past numOfAns are left out, so text still standing on one of them is not found.
        for (int i = 0; i < QuizGame::numOfAns; ++i)
            if (label(i).text == text) return i;
        // Marks the test as failed but goes on to return a valid index, so the caller's click does
        // not reach outside Answers.
        ADD_FAILURE() << "no answer shows " << text;
        return 0;
    }
    void pick(const std::string& text) {
        answer(buttonOf(text)).click();
        frames(1);
    }
    void shoot(const std::string& text) {
        pick(text);
        game->shotButton->click();
        settle();
        // The first 90 frames are 1.5 s, but the 0.85 s pause and the 1 s clip take 1.85 s; a
        // second round makes 3 s.
        if (golf) settle(); // the pause before the ball rolls, then its roll
    }
    void next() {
        game->continueButton->click();
        settle();
        if (fish || cow) settle(); // the boat's or the ship's trip brings the next question
    }
    std::string overlay(size_t k) { return game->AnswersTextList.at(k)->text; }
    QuestionContainer& row(int q) {
        // The row must have been made already: at() throws for one that is missing, and the
        // component is taken without a check.
        return *game->FinalPanelQuestionContainerList.at(size_t(q))->get<QuestionContainer>();
    }
    rt::Dropdown& dropdown(int q) { return *dynamic_cast<rt::Dropdown*>(row(q).dropdown.get()); }
    int score() const { return game->activityData->score; }

    // Declared first, so it is destroyed last: the pointers and references below lead into the
    // nodes it runs.
    test::SceneHarness h;
    // None of these raw pointers own anything. One stays null unless the constructor built that
    // part, so a test may use only those of its own game.
    SceneData* sd = nullptr;
    QuizGame* game = nullptr;
    SetGamePlayState* playState = nullptr;
    rt::Animator* animator = nullptr;
    SoccerAnimManagerScript* kicks = nullptr;
    FishGameSceneScript* fish = nullptr;
    Fish_GameManager* manager = nullptr;
    ShowBasketFish* basket = nullptr;
    rt::Animator* boatAnim = nullptr;
    rt::Animator* bgAnimator = nullptr;
    rt::Image* fisherImage = nullptr;
    PlayerMode* playerMode = nullptr;
    CrazyGolfGameSceneScript* golf = nullptr;
    rt::Animator* ballAnimator = nullptr;
    rt::MotionTrail* trail = nullptr;
    rt::NavAgent* ballAgent = nullptr;
    CrazyGolfmanager* golfManager = nullptr;
    CrazyGolfPlayerMode* golfMode = nullptr;
    CrazyGolfModeManagerScript* golfPanels = nullptr;
    std::vector<rt::Ref<rt::Node>> golfHoles;

    SpaceCowGameSceneScript* cow = nullptr;
    CowGameManager* cows = nullptr;
    PlayerChoiceManager* pilots = nullptr;
    ModeSelected* pilotInShip = nullptr;
    rt::Animator* shipAnim = nullptr;
    rt::Animator* choiceShipAnim = nullptr;
    rt::Button* startButton = nullptr;

    /// The ship, its route of ten cows, the pilot choice and the doors, each animation ending in its event.
    void buildSpaceCow(rt::Node& board, rt::Node& start, rt::Node& game) {
        // The parameter game hides the member of the same name: in this method it is the GameScene
        // node, not the script.
        std::vector<std::pair<std::string, std::string>> trips{{"Waiting", ""}};
        // Read from a throwaway manager, so the clip names follow its MySteps whatever they are.
        const std::vector<std::string> steps = CowGameManager().MySteps;
        // Each step's clip ends in GotoIdlePosSpaceShip, and the last one calls
        // ResetBGToFirstFrame as well. With ten steps, indexes 0 to 8 make one call and index 9
        // makes two.
        for (size_t k = 0; k < steps.size(); ++k)
            trips.push_back({steps[k], k + 1 < steps.size() ? "GotoIdlePosSpaceShip"
                                                            : "GotoIdlePosSpaceShip,ResetBGToFirstFrame"});
        rt::Node& bg = game.addChild("Route");
        bgAnimator = &animated(bg, controllerOf(trips));
        bg.add<ShipPositionManager>();
        rt::Node& ship = game.addChild("Ship");
        // ShipTravelling_ has no event of its own; it gives way to ShipTravelling_GoToCow once
        // GoTravelEnd is set, and the end of that clip calls CallFadeInPanels. This chain of clips
        // is why next() waits twice.
        shipAnim = &animated(ship, controllerOf({{"ContainerIDle", ""},
                                                 {"ShipAdaptCow", "EnableContinueButton"},
                                                 {"ShipTravelling_", ""},
                                                 {"ShipTravelling_GoToCow", "CallFadeInPanels"}},
                                                R"("parameters":[{"name":"GoTravelEnd"}],)"
                                                R"("transitions":[{"from":"ShipTravelling_",)"
                                                R"("to":"ShipTravelling_GoToCow",)"
                                                R"("conditions":[{"param":"GoTravelEnd"}]}])"));
        cows = &ship.add<CowGameManager>();
        cows->SpaceShip = &ship;
        cows->MyTravelBG = &bg;
        // The cows' states call nothing when they end, so a test reads the outcome from the
        // state's name with cowState.
        for (int k = 0; k < 10; ++k) {
            rt::Node& c = bg.addChild("Cow" + std::to_string(k + 1));
            animated(c, controllerOf({{"CowIdle", ""}, {"CowGoToShiP", ""}, {"CowGoGrazy", ""}}));
            cows->Cow_Players.emplace_back(&c);
        }
        pilotInShip = &ship.add<ModeSelected>();
        for (const char* name : {"boy", "girl"})
            pilotInShip->MyShipPlayers.push_back({name, std::make_shared<rt::Sprite>()});
        pilotInShip->CurrentSprite = &ship.addChild("Pilot").add<rt::Image>();
        ship.add<SpaceCowEnableContinue>();

        rt::Node& choice = start.addChild("Choice");
        pilots = &choice.add<PlayerChoiceManager>();
        for (const char* name : {"Boy", "Girl"}) {
            rt::Node& b = choice.addChild(name);
            b.add<rt::Button>();
            pilots->BoyGirlBtns.emplace_back(&b);
        }
        rt::Node& startNode = choice.addChild("Start");
        startButton = &startNode.add<rt::Button>();
        pilots->StartBtn = &startNode;
        rt::Node& choiceShip = choice.addChild("ChoiceShip");
        choiceShipAnim = &animated(choiceShip, controllerOf({{"spacecraft_idl_boy", ""},
                                                             {"spacecraft_idl_girl", ""},
                                                             {"spacecraft_choice_boy", "CloseBoy"},
                                                             {"spacecraft_choice_girl", "CloseGirl"}}));
        pilots->PlayerAnimator = choiceShipAnim;
        choiceShip.add<EnableDisableCheck>().startBtn = startButton;

        rt::Node& launch = board.addChild("Launch");
        launch.setActive(false);
        rt::Node& doors = board.addChild("Doors");
        auto& opener = doors.add<StartMainGame>();
        // door_close calls three methods at the same moment, 0.5 s, written in the order
        // Canvas_PlayerChoiceDisable, StartMainGameFunction, SetGameState. The last is answered by
        // the component attached at the end of this method.
        opener.DoorManager = &animated(
            doors,
            controllerOf({{"door_open", ""},
                          {"door_close", "Canvas_PlayerChoiceDisable,StartMainGameFunction,SetGameState"}}));
        opener.Canvas_PlayerChoice = &start;
        opener.Canvas_GamePlay = &game;
        opener.PlayerContent = &launch;
        opener.startButton = startButton;
        // By its scene name: the doors' clip calls its SetGameState.
        doors.attachComponent(rt::TypeRegistry::instance().find("CowSetGamePlayState")->create());
    }
    std::string cowState(int k) { return cows->Cow_Players[size_t(k)]->get<rt::Animator>()->currentState(); }
    bool shown(int pilotButton) { return pilots->BoyGirlBtns[size_t(pilotButton)]->activeSelf(); }
    // For comparing by identity with the sprites in MyShipPlayers; the caller does not own it.
    const rt::Sprite* pilotPicture() { return pilotInShip->CurrentSprite->sprite.value.get(); }

    // Needs a fishing world, the only kind that sets basket.
    int fishShown() const {
        int n = 0;
        for (auto& f : basket->MyBasketFishes)
            n += f->activeSelf() ? 1 : 0;
        return n;
    }
};

// sceneID is the name of the scene QuizWorld builds, and total is the number of points to be had,
// one a question. The shared pointer lets a test pass the same record to several worlds.
inline std::shared_ptr<ActivityData> entry(int total) {
    auto a = std::make_shared<ActivityData>();
    a->sceneID = "Act1";
    a->totalScore = total;
    return a;
}

// The third sentence has two blanks: its right alternative fills them with ruler and bag, in that
// order.
inline const Source kThree{{"The cat is _ the box.", "A dog _ woof.", "The _ is in my _."},
                           {"in#on#under", "says#sees#sits", "ruler ... bag#rubber ... desk#book ... desk"}};

class QuizTest : public ::testing::Test {
protected:
    // dir exists by now, as members are built before this body. The path is set before a test
    // builds its first world, and the fixed seed makes the random choices repeat from run to run.
    QuizTest() {
        Storage::setDatabasePath(dir.path() / "preferences.sqlite");
        rt::random::seedForTests(3);
    }
    // Reads the record from storage at each call, under the lessonID and sceneID that QuizWorld
    // sets. The golf tests read theirs as a SoccerSave too.
    SoccerSave stored() {
        SoccerSave s;
        Storage::Instance().LoadData("L1Act1", s);
        return s;
    }
    test::IsolatedHome home;
    test::TempDir dir;
};

} // namespace quiztest
