// The crazy golf game, in the quiz games' item format (Quiz.cpp):
//
//   activity: golf | Putt the ball in the hole | Βάλε το μπαλάκι στην τρύπα
//   item: I eat an _ every day. | apple#bread#milk
//
// One hole a question, at most ten. The course is a world-space canvas behind the quiz panels: each hole
// lies 3000 units right of the last with its own wide and close-up camera, so only the shown hole is
// seen. On every second hole a wall stands between the tee and the cup; the hole's walkable area becomes
// the navigation mesh the ball's agent rolls round it on. All the animations are keyframed here.

#include <cmath>
#include <cstdio>

#include "tools/bookpack/NavMeshBuild.h"
#include "tools/bookpack/activities/QuizKit.h"

namespace bookpack {

namespace {

using namespace quizkit;

constexpr size_t kHoles = 10;        // the game's animation table names ten questions
constexpr float kHoleSpacing = 3000; // world units between two holes
const rt::Vec2 kStageAt{60, -80};    // the overlay's stage, from the screen's centre
const rt::Vec2 kFairway{720, 460};   // the walkable green of a hole
constexpr float kBall = 28;          // the ball's diameter
constexpr float kCloseUp = 230;      // the close-up camera's half height
constexpr float kShotLength = 3.2f;  // a holed shot, seconds
constexpr float kMissLength = 2.6f;  // a missed one
constexpr float kAgentSpeed = 420;   // units a second: the longest way round takes under two seconds
const Color kFairwayGreen = Color::bytes(124, 196, 96);
const Color kRail = Color::bytes(120, 84, 50);
const Color kCup = Color::bytes(36, 52, 40);
const Color kFlag = Color::bytes(226, 70, 60);
const Color kCaps[2] = {Color::bytes(200, 85, 61), Color::bytes(47, 102, 144)};

/// One hole's layout, in the hole's own coordinates (its centre at 0, 0).
struct HoleLayout {
    rt::Vec2 tee, cup;
    bool wall = false;
    rt::Vec2 wallAt, wallSize;
    std::vector<rt::Vec2> miss; // where a missed ball rolls, after the tee
};

HoleLayout layoutOf(size_t q) {
    // Every tee is in the same place, so the golfer stands beside it on every hole (the game puts each
    // hole's golfer where the first hole's stands); the cups and the walls make the holes differ.
    HoleLayout h;
    h.tee = {-240, -130};
    h.wall = q % 2 == 1;
    if (h.wall) {
        // The cup level with the tee, behind a wall from the bottom rail: the way in goes over its top.
        h.cup = {250, -120};
        h.wallAt = {-10, -70};
        h.wallSize = {60, 320};
        h.miss = {{-10, 150}, {h.cup.x - 10, h.cup.y + 52}, {h.cup.x + 80, h.cup.y + 84}};
    } else {
        h.cup = {250, q % 4 == 0 ? 120.0f : 40.0f};
        h.miss = {{h.cup.x - 10, h.cup.y - 52}, {h.cup.x + 80, h.cup.y - 84}};
    }
    return h;
}

rt::Vec2 holeOrigin(size_t q) {
    return {float(q) * kHoleSpacing, 0};
}

std::vector<float> v2(rt::Vec2 p) {
    return {p.x, p.y};
}

WalkableArea walkableArea(size_t q) {
    const HoleLayout h = layoutOf(q);
    const rt::Vec2 o = holeOrigin(q);
    WalkableArea a;
    const float w = kFairway.x / 2 - 14, hh = kFairway.y / 2 - 14; // inside the rails
    a.outline = {{o.x - w, o.y - hh}, {o.x + w, o.y - hh}, {o.x + w, o.y + hh}, {o.x - w, o.y + hh}};
    if (h.wall) {
        const rt::Vec2 c{o.x + h.wallAt.x, o.y + h.wallAt.y}, s{h.wallSize.x / 2, h.wallSize.y / 2};
        a.obstacles.push_back(
            {{c.x - s.x, c.y - s.y}, {c.x + s.x, c.y - s.y}, {c.x + s.x, c.y + s.y}, {c.x - s.x, c.y + s.y}});
    }
    a.cellSize = 4;
    a.agentRadius = kBall / 2;
    return a;
}

std::string twoDigits(size_t q) {
    char s[4];
    std::snprintf(s, sizeof s, "%02d", int(q));
    return s;
}

// ---- animator controllers ----

Json ballController(size_t holes) {
    Controller c;
    for (size_t q = 0; q < holes; ++q) {
        const HoleLayout h = layoutOf(q);
        const rt::Vec2 o = holeOrigin(q);
        const rt::Vec2 tee{o.x + h.tee.x, o.y + h.tee.y};
        Json& idle = c.clip("Ball_Idle_" + std::to_string(q), 1.6f, true);
        Controller::track(idle, "", "position", {{0, v2(tee)}});
        Controller::track(idle, "Face", "scale",
                          {{0, {1, 1}, "InOutQuad"}, {0.8f, {1.08f, 1.08f}, "InOutQuad"}, {1.6f, {1, 1}}});
        Controller::track(idle, "Face", "alpha", {{0, {1}}});
        // The agent rolls the ball: the clip leaves its position alone and only drops it into the cup.
        Json& win = c.clip("Ball_Shot_W_" + twoDigits(q) + "_0", kShotLength);
        Controller::event(win, 0.05f, "EnableNaviGation");
        // The close-up once the ball is in its view: past the wall's top where there is one.
        Controller::event(win, h.wall ? 1.1f : 0.35f, "ChangeCamera");
        Controller::track(win, "Face", "scale",
                          {{0, {1, 1}}, {2.2f, {1, 1}, "InQuad"}, {2.5f, {0.5f, 0.5f}}});
        Controller::track(win, "Face", "alpha", {{0, {1}}, {2.3f, {1}}, {2.5f, {0.3f}}});
        Controller::event(win, 2.8f, "ChangeCamera");
        Controller::event(win, kShotLength, "DisableMyAnimator");
        Json& lose = c.clip("Ball_Shot_L_" + twoDigits(q) + "_0", kMissLength);
        std::vector<Key> path{{0, v2(tee), "OutQuad"}};
        const float step = 1.8f / float(h.miss.size());
        for (size_t i = 0; i < h.miss.size(); ++i)
            path.push_back({step * float(i + 1), v2({o.x + h.miss[i].x, o.y + h.miss[i].y}),
                            i + 2 < h.miss.size() ? nullptr : "OutQuad"});
        Controller::track(lose, "", "position", path);
        Controller::track(lose, "Face", "scale", {{0, {1, 1}}});
        Controller::track(lose, "Face", "alpha", {{0, {1}}});
        Controller::event(lose, kMissLength, "DisableMyAnimator");
    }
    c.defaultState("Ball_Idle_0");
    return c.doc;
}

Json figureController() {
    Controller c;
    Json& idle = c.clip("Idle", 2, true);
    Controller::track(idle, "Club", "rotation",
                      {{0, {0, 0, -8}, "InOutQuad"}, {1, {0, 0, -14}, "InOutQuad"}, {2, {0, 0, -8}}});
    // The swing: the club back, through the ball and up; the golfer steps after it (root motion).
    Json& swing = c.clip("motion5", 1.4f);
    Controller::track(swing, "Club", "rotation",
                      {{0, {0, 0, -8}, "InOutQuad"},
                       {0.5f, {0, 0, -75}, "InQuad"},
                       {0.85f, {0, 0, 30}, "OutQuad"},
                       {1.2f, {0, 0, 95}}});
    Controller::track(swing, "", "position", {{0, {0, 0}}, {0.85f, {0, 0}, "OutQuad"}, {1.4f, {26, 0}}});
    c.doc["transitions"].push_back(Json{{"from", "motion5"}, {"to", "Idle"}, {"exitTime", 1}});
    c.defaultState("Idle");
    return c.doc;
}

// ---- the course ----

/// A golfer: legs, shirt, head under a cap, and the club that swings about the hands.
void golfer(Ui& ui, DocNode& fig, Color cap) {
    box(ui, fig, "Legs", 0, -50, 40, 60, kInk, 12);
    box(ui, fig, "Shirt", 0, 10, 58, 70, cap, 20);
    discShape(ui, fig, "Head", 0, 66, 42, Color::bytes(240, 200, 160));
    box(ui, fig, "Cap", 6, 84, 46, 14, cap, 7);
    DocNode& club = fig.child("Club").at(24, 10).sized(10, 10);
    box(ui, club, "Shaft", 0, -45, 6, 90, Color::bytes(180, 180, 190), 3);
    box(ui, club, "Head", 10, -90, 26, 10, Color::bytes(90, 90, 100), 4);
}

DocNode& camera(DocNode& level, const std::string& name, rt::Vec2 at, float size, int depth, Color clear) {
    DocNode& n = level.child(name).at(at.x, at.y);
    n.add("Camera", Json{{"depth", depth},
                         {"orthographicSize", size},
                         {"clearFlags", 1},
                         {"backgroundColor", colourJson(clear)}});
    n.add("GolfCameraFit", Json{{"units", size}});
    return n;
}

struct Course {
    Json levels = Json::array(), holes = Json::array(), meshes = Json::array();
    int64_t ball = 0, agent = 0, trail = 0;
    DocNode* world = nullptr;
    DocNode* ballNode = nullptr;
};

Course course(ActivityScene& s, size_t count) {
    Ui& ui = s.ui;
    Course out;
    const Color ground = kGrass; // round the course, where no level draws
    DocNode& world = s.doc.root("Course").sized(1920, 1080);
    world.add("Canvas", Json{{"renderMode", 1}});
    for (size_t q = 0; q < count; ++q) {
        const HoleLayout h = layoutOf(q);
        const rt::Vec2 o = holeOrigin(q);
        // Flat opaque fills: the close-up magnifies the green to the whole screen, and a blended sprite
        // that size costs the software renderer a frame's worth of time. The level draws the rail, its
        // player holder the green, so the golfers stand on the green and everything else on them.
        DocNode& level =
            world.child("Hole" + std::to_string(q + 1)).at(o.x, o.y).sized(kFairway.x + 28, kFairway.y + 28);
        level.active = false;
        Ui::image(level, kRail, {}, false);
        // 0: the player holder with the two golfers beside the tee.
        DocNode& holder = level.child("Players").sized(kFairway.x, kFairway.y);
        Ui::image(holder, kFairwayGreen, {}, false);
        for (int j = 0; j < 2; ++j) {
            DocNode& fig =
                holder.child("Golfer" + std::to_string(j + 1)).at(h.tee.x - 64, h.tee.y + 42).sized(110, 190);
            fig.active = j == 0;
            golfer(ui, fig, kCaps[j]);
            fig.add("Animator", Json{{"controller", "anim/golf_figure.json"}});
        }
        // 1: the course as it starts; 2: the same hole with its flag out, put back by a full restart.
        for (int state = 0; state < 2; ++state) {
            DocNode& g = level.child(state == 0 ? "Course" : "CourseHoled").sized(kFairway.x, kFairway.y);
            g.active = state == 0;
            box(ui, g, "Tee", h.tee.x, h.tee.y - 12, 40, 10, rt::lerp(kFairwayGreen, kInk, 0.35f), 5);
            discShape(ui, g, "Cup", h.cup.x, h.cup.y, 40, kCup);
            if (state == 0) {
                box(ui, g, "Pole", h.cup.x, h.cup.y + 60, 5, 120, kWhite);
                box(ui, g, "Flag", h.cup.x + 26, h.cup.y + 100, 48, 32, kFlag, 4);
            } else {
                box(ui, g, "Pole", h.cup.x + 60, h.cup.y - 20, 120, 5, kWhite);
            }
            if (h.wall) {
                box(ui, g, "Wall", h.wallAt.x, h.wallAt.y, h.wallSize.x, h.wallSize.y, kWood, 10);
                box(ui, g, "WallTop", h.wallAt.x, h.wallAt.y, h.wallSize.x - 16, h.wallSize.y - 16,
                    Color::bytes(176, 120, 70), 6);
            }
            DocNode& sign = box(ui, g, "Sign", 0, kFairway.y / 2 - 30, 120, 40, kInk, 12);
            Ui::text(sign.child("Number").stretch(), "Hole " + std::to_string(q + 1), 24, kWhite,
                     MiddleCenter, true, false);
        }
        // 3 and 4: the wide view puts the hole in the stage; the close-up follows the cup.
        camera(level, "WideCamera", {-kStageAt.x, -kStageAt.y}, 540, 0, ground);
        const float k = kCloseUp / 540;
        DocNode& close = camera(level, "CloseCamera", {h.cup.x - kStageAt.x * k, h.cup.y - kStageAt.y * k},
                                kCloseUp, 1, ground);
        close.active = false;
        DocNode& goal = level.child("Goal").at(h.cup.x, h.cup.y).sized(4, 4);
        out.levels.push_back(level.id);
        out.holes.push_back(goal.id);

        auto bytes = buildNavMesh(walkableArea(q));
        if (!bytes) {
            std::fprintf(stderr, "bookpack: hole %zu of %s: %s\n", q + 1, s.sceneName.c_str(),
                         bytes.error().c_str());
            out.meshes.push_back("");
            continue;
        }
        const std::string entry =
            navMeshEntry(s.lesson.id + "_" + s.sceneName + "_hole" + std::to_string(q + 1));
        s.plan.binaryAssets[entry] = std::move(*bytes);
        out.meshes.push_back(entry);
    }
    // The ball, shared by every hole, over them all; its trail under its face.
    DocNode& ball = world.child("GolfBall").sized(kBall, kBall);
    ball.position = layoutOf(0).tee;
    out.trail = ball.child("Trail")
                    .sized(kBall, kBall)
                    .add("MotionTrail", Json{{"color", colourJson(withAlpha(kWhite, 0.75f))},
                                             {"time", 0.6f},
                                             {"width", kBall * 0.8f},
                                             {"minDistance", 4},
                                             {"emitting", false},
                                             {"raycastTarget", false}});
    DocNode& face = discShape(ui, ball, "Face", 0, 0, kBall, kWhite);
    discShape(ui, face, "Dimple", 4, 4, 8, Color::bytes(220, 220, 226));
    out.ball = ball.id;
    out.ballNode = &ball;
    out.world = &world;
    out.agent = ball.add("NavAgent", Json{{"navMesh", out.meshes.empty() ? Json("") : out.meshes[0]},
                                          {"speed", kAgentSpeed},
                                          {"stoppingDistance", 2},
                                          {"radius", kBall / 2}});
    return out;
}

void buildGolf(ActivityScene& s) {
    Ui& ui = s.ui;
    const size_t count = std::min(kHoles, s.source.items.size());
    QuizNodes q = furniture(
        s, "CrazyGolf", "Crazy golf · Μίνι γκολφ",
        "Choose your golfer, then answer right to sink the ball · Διάλεξε παίκτη και απάντησε σωστά");
    // The course shows through the board: the screen's own background gives way to the cameras'.
    if (DocNode* bg = findChild(s.canvas, "Background")) bg->active = false;

    s.plan.documents["anim/golf_ball.json"] = ballController(count);
    s.plan.documents["anim/golf_figure.json"] = figureController();
    Course c = course(s, count);
    DocNode& ballNode = *c.ballNode;
    int64_t ballAnimator = ballNode.add("Animator", Json{{"controller", "anim/golf_ball.json"}});
    DocNode& manager = c.world->child("CrazyGmanager");
    manager.add(
        "CrazyGolfmanager",
        Json{{"Golf_Ball", c.ball}, {"Goal_Hole", c.holes}, {"agent", c.agent}, {"holeMeshes", c.meshes}});
    ballNode.add("CrazyGolfRemoveMyAnimator",
                 Json{{"MyAnimator", ballAnimator}, {"CrazyGManager_", manager.id}});

    // The chosen golfer's badge in the stage's corner.
    DocNode& badges = q.stage->child("Golfer").anchored(0, 1).at(16, -16).sized(230, 64);
    Json panels = Json::array();
    for (int j = 0; j < 2; ++j) {
        DocNode& p = badges.child("Panel" + std::to_string(j + 1)).stretch();
        p.active = j == 0;
        Ui::image(p, withAlpha(kWhite, 0.9f), ui.rounded(230, 64, 32), false);
        discShape(ui, p, "Cap", -84, 0, 44, kCaps[j]);
        Ui::text(p.child("Name").at(26, 0).sized(160, 50), "Golfer " + std::to_string(j + 1), 28, kInk,
                 MiddleCenter, true, false);
        panels.push_back(p.id);
    }
    badges.add("CrazyGolfModeManagerScript", Json{{"Panels", panels}});

    // The player choice on the start part: two golfers to press, and the one chosen beside them.
    DocNode& choice = q.start->child("Choice").at(0, 10).sized(1100, 220);
    int64_t modeComp = choice.add("CrazyGolfPlayerMode");
    Json buttons = Json::array(), previews = Json::array();
    std::vector<DocNode*> buttonNodes;
    for (int j = 0; j < 2; ++j) {
        DocNode& b =
            choice.child("Golfer" + std::to_string(j + 1)).at(-170 + float(j) * 340, 0).sized(280, 200);
        const std::string normal = ui.rounded(280, 200, 30);
        const std::string pressed = ui.marked(280, 200, 30, "✓", kRight, true, "golfer_pick");
        int64_t img = Ui::image(b, tintOf(kCaps[j], 0.75f), normal);
        int64_t btn = Ui::button(b, img);
        b.fieldsOf(btn)["spriteState"] = Json{{"pressedSprite", pressed}};
        DocNode& fig = b.child("Figure").at(-70, -6).sized(110, 190);
        fig.scale = {0.85f, 0.85f, 1};
        golfer(ui, fig, kCaps[j]);
        buttons.push_back(btn);
        buttonNodes.push_back(&b);
    }
    for (int j = 0; j < 2; ++j) {
        DocNode& p = choice.child("Chosen" + std::to_string(j + 1)).at(440, 0).sized(110, 190);
        p.active = j == 0;
        golfer(ui, p, kCaps[j]);
        previews.push_back(p.id);
    }
    int64_t pressedComp = choice.add(
        "CrazyGolfEnablePressedButton",
        Json{{"player1", previews[0]}, {"player2", previews[1]}, {"PlayerSelectionButtons", buttons}});
    for (int j = 0; j < 2; ++j) {
        DocNode& b = *buttonNodes[size_t(j)];
        b.fieldsOf(buttons[size_t(j)].get<int64_t>())["onClick"] = Json{
            {"persistent",
             Json::array(
                 {Json{{"target", pressedComp}, {"method", "ResetButtonSpriteToInitial"}},
                  Json{{"target", modeComp}, {"method", "ModeSelection"}, {"argument", 2}, {"intValue", j}},
                  Json{{"target", pressedComp}, {"method", "ChangeImageSpriteToPressedSprite"}}})}};
    }

    Json fields = q.fields;
    fields["QuestionLevels"] = c.levels;
    fields["GolfBall"] = c.ball;
    s.board.add("CrazyGolfGameSceneScript", fields);
}

} // namespace

ActivityKind golfActivity() {
    ActivityKind kind;
    kind.name = "golf";
    kind.componentTypes = {"MultipleChoiceData",
                           "CrazyGolfGameSceneScript",
                           "CrazyGolfOnAnswerClickScript",
                           "CrazyGolfQuestionContainer",
                           "GolfSetGamePlayState",
                           "CrazyGolfRemoveMyAnimator",
                           "CrazyGolfmanager",
                           "CrazyGolfPlayerMode",
                           "CrazyGolfModeManagerScript",
                           "CrazyGolfEnablePressedButton",
                           "GolfCameraFit"};
    kind.check = [](const Lesson&, const ActivitySource& a, const ActivityReport& report) {
        return checkQuizUpTo(a, report, kHoles, "a golf course has at most 10 holes");
    };
    kind.build = buildGolf;
    kind.checkStrip = false;
    return kind;
}

} // namespace bookpack
