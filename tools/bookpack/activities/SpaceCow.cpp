// The space cow quiz game:
//
//   activity: spacecow | Collect the cows | Μάζεψε τις αγελάδες
//   item: The cat is _ the box. | in#on#under          (the items of every quiz game, see Quiz.cpp)
//
// The start part is the pilot choice: a boy and a girl button beside the choice ship, and the start button,
// which closes the doors over the screen and opens them on the game. The ship flies a route of ten stops in
// space, one cow on the ground at each; a right answer beams the cow up, a wrong one makes it run wild.
// Everything is drawn as flat shapes and keyframed here.

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/UiKit.h"
#include "tools/bookpack/activities/QuizKit.h"

namespace bookpack {

using namespace quizkit;

namespace {

constexpr int kStops = 10;
constexpr float kStopW = 760; // one stop of the route: the stage's width
const Color kSpace = Color::bytes(28, 36, 74);
const Color kGround = Color::bytes(118, 176, 92);
const Color kHull = Color::bytes(206, 212, 224);
const Color kDome = Color::bytes(170, 224, 246);
const Color kBeam = Color::bytes(255, 236, 140);
const Color kBoy = Color::bytes(47, 102, 144);
const Color kGirl = Color::bytes(196, 70, 126);
const Color kDoor = Color::bytes(120, 130, 150);

const char* const kSteps[kStops] = {"1_2_travel", "2_3_travel", "3_4_travel", "4_5_travel",  "5_6_travel",
                                    "6_7_travel", "7_8_travel", "8_9_travel", "9_10_travel", "10_1_travel"};

void transition(Controller& c, const std::string& from, const std::string& to,
                const char* trigger = nullptr) {
    Json t{{"from", from}, {"to", to}};
    if (trigger)
        t["conditions"] = Json::array({Json{{"param", trigger}}});
    else
        t["exitTime"] = 1;
    c.doc["transitions"].push_back(std::move(t));
}

// ---- animations ----

Json routeController() {
    Controller c;
    Json& wait = c.clip("Waiting", 0.1f);
    Controller::track(wait, "", "position", {{0, {0, 0}}});
    // Trip k slides the strip one stop on; the strip repeats its first stop after the tenth, so the last
    // trip ends on a copy of it and the reset event puts the strip back unseen.
    for (int k = 0; k < kStops; ++k) {
        Json& clip = c.clip(kSteps[k], 2.4f);
        Controller::track(clip, "", "position",
                          {{0, {-float(k) * kStopW, 0}, "InOutQuad"}, {2.4f, {-float(k + 1) * kStopW, 0}}});
        Controller::event(clip, 2.4f, "GotoIdlePosSpaceShip");
        if (k == kStops - 1) Controller::event(clip, 2.4f, "ResetBGToFirstFrame");
    }
    c.defaultState("Waiting");
    return c.doc;
}

Json shipController() {
    Controller c;
    const std::vector<float> home{0, 110}, high{0, 180};
    c.doc["parameters"].push_back(Json{{"name", "GoTravelEnd"}, {"type", "trigger"}});
    auto pose = [](Json& clip, float t, bool beam, bool flame) {
        Controller::track(clip, "Beam", "active", {{0, {beam ? 1.0f : 0.0f}}, {t, {beam ? 1.0f : 0.0f}}});
        Controller::track(clip, "Flame", "active", {{0, {flame ? 1.0f : 0.0f}}});
    };
    Json& idle = c.clip("ContainerIDle", 2, true);
    Controller::track(idle, "", "position", {{0, home, "InOutQuad"}, {1, {0, 120}, "InOutQuad"}, {2, home}});
    Controller::track(idle, "", "rotation", {{0, {0, 0, 0}}});
    pose(idle, 2, false, false);
    // Down over the cow, the beam on, back up: the judging comes at its end.
    Json& adapt = c.clip("ShipAdaptCow", 2);
    Controller::track(adapt, "", "position",
                      {{0, home, "OutQuad"}, {0.3f, {0, 80}}, {1.7f, {0, 80}, "InOutQuad"}, {2, home}});
    Controller::track(adapt, "", "rotation", {{0, {0, 0, 0}}});
    Controller::track(adapt, "Beam", "active", {{0, {0}}, {0.3f, {1}}, {1.7f, {0}}});
    Controller::track(adapt, "Beam", "scale", {{0.3f, {0.3f, 1}, "OutQuad"}, {0.6f, {1, 1}}});
    Controller::track(adapt, "Flame", "active", {{0, {0}}});
    Controller::event(adapt, 2, "EnableContinueButton");
    // Up to travelling height, tilted forward, until the route says the ship has arrived.
    Json& travel = c.clip("ShipTravelling_", 0.6f);
    Controller::track(travel, "", "position", {{0, home, "OutQuad"}, {0.6f, high}});
    Controller::track(travel, "", "rotation", {{0, {0, 0, 0}, "OutQuad"}, {0.6f, {0, 0, -8}}});
    pose(travel, 0.6f, false, true);
    Json& arrive = c.clip("ShipTravelling_GoToCow", 1);
    Controller::track(arrive, "", "position", {{0, high, "InOutQuad"}, {1, home}});
    Controller::track(arrive, "", "rotation", {{0, {0, 0, -8}, "InOutQuad"}, {1, {0, 0, 0}}});
    pose(arrive, 1, false, false);
    Controller::event(arrive, 1, "CallFadeInPanels");
    transition(c, "ShipAdaptCow", "ContainerIDle");
    transition(c, "ShipTravelling_", "ShipTravelling_GoToCow", "GoTravelEnd");
    transition(c, "ShipTravelling_GoToCow", "ContainerIDle");
    c.defaultState("ContainerIDle");
    return c.doc;
}

Json cowController() {
    Controller c;
    // The cow's figure moves inside the cow's place on the route.
    auto all = [](Json& clip, std::vector<Key> position, std::vector<Key> scale, std::vector<Key> turn,
                  std::vector<Key> shown) {
        Controller::track(clip, "Figure", "position", position);
        Controller::track(clip, "Figure", "scale", scale);
        Controller::track(clip, "Figure", "rotation", turn);
        Controller::track(clip, "Figure", "active", shown);
    };
    all(c.clip("CowIdle", 2, true), {{0, {0, 0}, "InOutQuad"}, {1, {0, 4}, "InOutQuad"}, {2, {0, 0}}},
        {{0, {1, 1}}}, {{0, {0, 0, 0}}}, {{0, {1}}});
    all(c.clip("CowGoToShiP", 1.6f), {{0, {0, 0}, "InQuad"}, {1.4f, {0, 190}}},
        {{0, {1, 1}}, {1.4f, {0.2f, 0.2f}}}, {{0, {0, 0, 0}}, {1.4f, {0, 0, 30}}}, {{0, {1}}, {1.5f, {0}}});
    all(c.clip("CowGoGrazy", 1.6f),
        {{0, {0, 0}, "OutQuad"},
         {0.2f, {-40, 40}, "InQuad"},
         {0.4f, {-80, 0}, "OutQuad"},
         {0.7f, {0, 50}, "InQuad"},
         {1.0f, {90, 0}, "OutQuad"},
         {1.3f, {170, 40}, "InQuad"},
         {1.6f, {240, 0}}},
        {{0, {1, 1}}},
        {{0, {0, 0, 0}},
         {0.2f, {0, 0, 20}},
         {0.4f, {0, 0, -15}},
         {0.7f, {0, 0, 25}},
         {1.0f, {0, 0, -20}},
         {1.3f, {0, 0, 15}},
         {1.6f, {0, 0, 0}}},
        {{0, {1}}});
    c.defaultState("CowIdle");
    return c.doc;
}

Json choiceShipController() {
    Controller c;
    auto pilots = [](Json& clip, bool girl, float at) {
        Controller::track(clip, "Dome/Boy", "active",
                          {{0, {girl ? 1.0f : 0.0f}}, {at, {girl ? 0.0f : 1.0f}}});
        Controller::track(clip, "Dome/Girl", "active",
                          {{0, {girl ? 0.0f : 1.0f}}, {at, {girl ? 1.0f : 0.0f}}});
    };
    for (int g = 0; g < 2; ++g) {
        Json& idle = c.clip(g ? "spacecraft_idl_girl" : "spacecraft_idl_boy", 2, true);
        Controller::track(idle, "", "position",
                          {{0, {0, 0}, "InOutQuad"}, {1, {0, 10}, "InOutQuad"}, {2, {0, 0}}});
        Controller::track(idle, "", "scale", {{0, {1, 1}}});
        pilots(idle, g == 1, 0);
        // The ship spins away and comes back with the other pilot on board.
        Json& choose = c.clip(g ? "spacecraft_choice_girl" : "spacecraft_choice_boy", 1.2f);
        Controller::track(choose, "", "position",
                          {{0, {0, 0}, "InQuad"}, {0.5f, {0, 40}, "OutQuad"}, {1.2f, {0, 0}}});
        Controller::track(choose, "", "scale",
                          {{0, {1, 1}, "InQuad"}, {0.5f, {0.1f, 1}, "OutBack"}, {1.2f, {1, 1}}});
        pilots(choose, g == 1, 0.5f);
        Controller::event(choose, 1.2f, g ? "CloseGirl" : "CloseBoy");
        transition(c, g ? "spacecraft_choice_girl" : "spacecraft_choice_boy",
                   g ? "spacecraft_idl_girl" : "spacecraft_idl_boy");
    }
    c.defaultState("spacecraft_idl_boy");
    return c.doc;
}

Json doorsController() {
    Controller c;
    const float open = 1500, shut = 450;
    Json& rest = c.clip("door_open", 0.1f);
    for (float side : {-1.0f, 1.0f}) {
        Controller::track(rest, side < 0 ? "Left" : "Right", "position", {{0, {side * open, 0}}});
        Controller::track(rest, side < 0 ? "Left" : "Right", "active", {{0, {0}}});
    }
    // Shut on the pilot screen, open on the launch card, shut again, open on the game.
    Json& clip = c.clip("door_close", 2.8f);
    for (float side : {-1.0f, 1.0f})
        Controller::track(clip, side < 0 ? "Left" : "Right", "position",
                          {{0, {side * open, 0}, "InQuad"},
                           {0.4f, {side * shut, 0}},
                           {0.5f, {side * shut, 0}, "OutQuad"},
                           {0.9f, {side * open, 0}},
                           {1.9f, {side * open, 0}, "InQuad"},
                           {2.3f, {side * shut, 0}},
                           {2.4f, {side * shut, 0}, "OutQuad"},
                           {2.8f, {side * open, 0}}});
    for (const char* side : {"Left", "Right"})
        Controller::track(clip, side, "active", {{0, {1}}, {2.8f, {0}}});
    Controller::event(clip, 0.4f, "Canvas_PlayerChoiceDisable");
    Controller::event(clip, 2.3f, "StartMainGameFunction");
    Controller::event(clip, 2.3f, "SetGameState");
    c.defaultState("door_open");
    return c.doc;
}

// ---- figures ----

/// A cow at its place on the route: the figure inside is what its clips move.
DocNode& cow(Ui& ui, DocNode& route, const std::string& name, float x) {
    DocNode& place = route.child(name).at(x, -150).sized(150, 110);
    DocNode& fig = place.child("Figure").sized(150, 110);
    const Color white = Color::bytes(250, 250, 246), patch = kInk, pink = Color::bytes(240, 170, 180);
    for (int leg = 0; leg < 4; ++leg)
        box(ui, fig, "Leg" + std::to_string(leg + 1), -40 + float(leg) * 24, -36, 14, 34, white, 6);
    box(ui, fig, "Body", -6, 0, 110, 62, white, 28);
    discShape(ui, fig, "Patch1", -30, 8, 26, patch);
    discShape(ui, fig, "Patch2", 10, -8, 20, patch);
    DocNode& head = discShape(ui, fig, "Head", 50, 26, 48, white);
    box(ui, head, "Snout", 8, -12, 34, 22, pink, 11);
    discShape(ui, head, "Eye", -4, 6, 8, kInk);
    box(ui, head, "HornLeft", -14, 26, 8, 16, Color::bytes(230, 200, 140), 4);
    box(ui, head, "HornRight", 10, 26, 8, 16, Color::bytes(230, 200, 140), 4);
    return place;
}

/// One stop of the route: a hill, a planet or two and stars, laid out a little differently at each.
void stopScenery(Ui& ui, DocNode& route, int i) {
    const int k = i % kStops; // the copy after the tenth looks like the first
    const float x = float(i) * kStopW;
    box(ui, route, "Ground" + std::to_string(i), x, -225, kStopW + 4, 90, kGround, 0);
    box(ui, route, "Hill" + std::to_string(i), x - 200 + float((k * 53) % 160), -175, 260, 60,
        Color::bytes(104, 160, 82), 30);
    // Planets keep to the sides, clear of the ship in the middle.
    const float side = k % 2 ? 1.0f : -1.0f;
    discShape(ui, route, "Planet" + std::to_string(i), x + side * (220 + float((k * 37) % 110)),
              160 - float((k * 31) % 90), 50 + float((k * 17) % 40),
              k % 2 ? Color::bytes(242, 160, 90) : Color::bytes(150, 120, 220));
    for (int s = 0; s < 5; ++s)
        discShape(ui, route, "Star" + std::to_string(i) + "_" + std::to_string(s),
                  x - 340 + float((k * 41 + s * 151) % 680), 20 + float((k * 23 + s * 67) % 220),
                  float(6 + (s + k) % 3 * 3), Color::bytes(255, 250, 220));
}

/// The ship: hull, dome with the pilot's picture, beam and flame. Returns the picture's image.
int64_t ship(Ui& ui, DocNode& parent, DocNode*& shipOut) {
    DocNode& sh = parent.child("Ship").at(0, 110).sized(260, 170);
    shipOut = &sh;
    DocNode& beam = sh.child("Beam").at(0, -40).sized(130, 230);
    beam.pivot = {0.5f, 1};
    beam.active = false;
    Ui::image(beam, withAlpha(kBeam, 0.55f), ui.rounded(130, 230, 20), false);
    DocNode& flame = box(ui, sh, "Flame", -140, -10, 50, 26, Color::bytes(255, 150, 60), 13);
    flame.active = false;
    discShape(ui, sh, "Dome", 0, 30, 110, kDome);
    int64_t pilot = Ui::image(sh.child("Pilot").at(0, 34).sized(70, 70), kWhite, {}, false);
    box(ui, sh, "Hull", 0, -14, 250, 64, kHull, 32);
    for (int l = 0; l < 4; ++l)
        discShape(ui, sh, "Light" + std::to_string(l + 1), -84 + float(l) * 56, -14, 18,
                  l % 2 ? Color::bytes(255, 214, 90) : Color::bytes(120, 220, 160));
    return pilot;
}

void buildSpaceCow(ActivityScene& s) {
    Ui& ui = s.ui;
    QuizNodes q = furniture(s, "SpaceCow", "Space cows · Διαστημικές αγελάδες",
                            "Choose your pilot, then answer right to beam up the cows · Διάλεξε πιλότο και "
                            "απάντησε σωστά για να μαζέψεις τις αγελάδες");
    const std::vector<std::string> pilots{ui.marked(70, 70, 35, "♂", kBoy, false, "pilot_boy"),
                                          ui.marked(70, 70, 35, "♀", kGirl, false, "pilot_girl")};

    // The stage: space over the ground, the route sliding under the ship.
    DocNode& space = box(ui, *q.stage, "Space", 0, 0, 760, 520, kSpace, 24);
    space.add("RectMask");
    DocNode& route = space.child("Route").sized(760, 520);
    Json cows = Json::array();
    for (int i = 0; i <= kStops; ++i) {
        stopScenery(ui, route, i);
        DocNode& c =
            cow(ui, route, i < kStops ? "Cow" + std::to_string(i + 1) : "CowAgain", float(i) * kStopW);
        if (i == kStops) continue; // only a picture of the first cow, for the trip back to it
        c.add("Animator", Json{{"controller", "anim/spacecow_cow.json"}});
        cows.push_back(c.id);
    }
    DocNode* shipNode = nullptr;
    int64_t pilotImage = ship(ui, space, shipNode);
    s.plan.documents["anim/spacecow_route.json"] = routeController();
    s.plan.documents["anim/spacecow_ship.json"] = shipController();
    s.plan.documents["anim/spacecow_cow.json"] = cowController();
    s.plan.documents["anim/spacecow_choice.json"] = choiceShipController();
    s.plan.documents["anim/spacecow_doors.json"] = doorsController();
    route.add("Animator", Json{{"controller", "anim/spacecow_route.json"}});
    route.add("ShipPositionManager");
    shipNode->add("Animator", Json{{"controller", "anim/spacecow_ship.json"}});
    shipNode->add("CowGameManager",
                  Json{{"Cow_Players", cows}, {"SpaceShip", shipNode->id}, {"MyTravelBG", route.id}});
    shipNode->add("ModeSelected", Json{{"MyShipPlayers", pilots}, {"CurrentSprite", pilotImage}});
    shipNode->add("SpaceCowEnableContinue");

    // The pilot choice: boy at the left, girl at the right, the choice ship between them.
    DocNode& choice = q.start->child("Choice").at(0, 0).sized(1100, 300);
    Json buttons = Json::array();
    for (int g = 0; g < 2; ++g) {
        DocNode& b = choice.child(g ? "Girl" : "Boy").at(g ? 390 : -390, 0).sized(260, 200);
        int64_t img = Ui::image(b, tintOf(g ? kGirl : kBoy, 0.8f), ui.rounded(260, 200, 30));
        Ui::button(b, img);
        Ui::image(b.child("Picture").at(0, 28).sized(90, 90), kWhite, pilots[size_t(g)], false);
        Ui::text(b.child("Label").at(0, -62).sized(240, 50), g ? "Girl · Κορίτσι" : "Boy · Αγόρι", 30, kInk,
                 MiddleCenter, true, false);
        buttons.push_back(b.id);
    }
    DocNode& choiceShip = choice.child("ChoiceShip").at(0, 0).sized(300, 220);
    DocNode& dome = discShape(ui, choiceShip, "Dome", 0, 40, 130, kDome);
    for (int g = 0; g < 2; ++g) {
        DocNode& p = dome.child(g ? "Girl" : "Boy").sized(84, 84);
        Ui::image(p, kWhite, pilots[size_t(g)], false);
        p.active = g == 0;
    }
    box(ui, choiceShip, "Hull", 0, -20, 290, 76, kHull, 38);
    for (int l = 0; l < 4; ++l)
        discShape(ui, choiceShip, "Light" + std::to_string(l + 1), -96 + float(l) * 64, -20, 20,
                  l % 2 ? Color::bytes(255, 214, 90) : Color::bytes(120, 220, 160));
    int64_t choiceAnimator = choiceShip.add("Animator", Json{{"controller", "anim/spacecow_choice.json"}});
    int64_t startButton = q.play->componentId("Button");
    choiceShip.add("EnableDisableCheck", Json{{"startBtn", startButton}});
    choice.add("PlayerChoiceManager",
               Json{{"PlayerAnimator", choiceAnimator}, {"BoyGirlBtns", buttons}, {"StartBtn", q.play->id}});

    // The launch card between the doors' two closings.
    DocNode& launch = s.board.child("Launch").stretch();
    launch.active = false;
    Ui::image(launch, kSpace, ui.rounded(1800, 700, 40));
    Ui::text(launch.child("Line").at(0, 0).sized(1600, 120), "Ready for take-off! · Έτοιμοι για απογείωση!",
             56, kWhite, MiddleCenter, true, false);

    // The doors, over everything; they take the taps while they are shut.
    DocNode& doors = s.board.child("Doors").stretch();
    for (int side = 0; side < 2; ++side) {
        DocNode& d = doors.child(side ? "Right" : "Left").at(side ? 1500 : -1500, 0).sized(900, 700);
        d.active = false;
        Ui::image(d, kDoor, ui.rounded(900, 700, 30));
        box(ui, d, "Stripe", side ? -420 : 420, 0, 24, 700, Color::bytes(250, 200, 70));
    }
    int64_t doorAnimator = doors.add("Animator", Json{{"controller", "anim/spacecow_doors.json"}});
    doors.add("StartMainGame", Json{{"Canvas_PlayerChoice", q.start->id},
                                    {"Canvas_GamePlay", q.game->id},
                                    {"PlayerContent", launch.id},
                                    {"DoorManager", doorAnimator},
                                    {"startButton", startButton}});
    doors.add("CowSetGamePlayState");

    s.board.add("SpaceCowGameSceneScript", q.fields);
}

} // namespace

ActivityKind spaceCowActivity() {
    ActivityKind kind;
    kind.name = "spacecow";
    kind.componentTypes = {"MultipleChoiceData",
                           "SpaceCowGameSceneScript",
                           "SpaceCowAnswerOnClickScript",
                           "SpaceCowQuestionContainer",
                           "CowSetGamePlayState",
                           "CowGameManager",
                           "ModeSelected",
                           "SpaceCowEnableContinue",
                           "ShipPositionManager",
                           "PlayerChoiceManager",
                           "EnableDisableCheck",
                           "StartMainGame"};
    kind.check = checkQuiz;
    kind.build = buildSpaceCow;
    kind.checkStrip = false;
    return kind;
}

} // namespace bookpack
