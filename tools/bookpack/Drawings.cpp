// The sample book's drawings, each a few flat shapes in a unit square (0..1 from the top left).
//
// Sections: the pen - people - greetings - school - animals - food - weather - travel - holidays -
// the list.

#include "tools/bookpack/Drawings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "tools/bookpack/Raster.h"

namespace bookpack {

// ---- the pen ----

/// Shapes in unit coordinates, drawn into a square of a raster; each shape looks only at its own box.
class Pen {
public:
    // (x, y) is the top left corner of the square and side its length, in raster pixels. The
    // raster is held by reference, so it must outlive the pen.
    Pen(Raster& r, float x, float y, float side) : m_r(r), m_x(x), m_y(y), m_s(side) {}

    // Like the other shapes, this hands shape() a bounding box and a distance that is negative
    // inside, zero on the edge and positive outside.
    void circle(float cx, float cy, float radius, rt::Color c) {
        shape(c, cx - radius, cy - radius, cx + radius, cy + radius,
              [&](float x, float y) { return std::hypot(x - cx, y - cy) - radius; });
    }
    void ellipse(float cx, float cy, float rx, float ry, rt::Color c) {
        shape(c, cx - rx, cy - ry, cx + rx, cy + ry, [&](float x, float y) {
            // A close estimate of the distance to an ellipse, good enough for a one-pixel edge.
            float px = (x - cx) / rx, py = (y - cy) / ry;
            // k0 is 1 on the edge, which makes the result 0 there. Along an axis the estimate is
            // exact: with rx 0.3 and a point 0.6 from the centre, k0 is 2, k1 is 6.67 and the
            // result is 0.3.
            float k0 = std::hypot(px, py), k1 = std::hypot(px / rx, py / ry);
            // At the centre k1 is 0 and the formula would divide 0 by 0; the nearest edge is the
            // smaller radius away.
            return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
        });
    }
    void box(float x0, float y0, float x1, float y1, rt::Color c, float radius = 0) {
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
        // A corner radius larger than half a side would break the rounded shape, so it is capped.
        // A box 0.16 wide with radius 0.08 gets fully round ends.
        float r = std::min({radius, hw, hh});
        shape(c, x0, y0, x1, y1, [&](float x, float y) { return roundedRectSdf(x, y, cx, cy, hw, hh, r); });
    }
    /// A stroke with round ends.
    void line(float x0, float y0, float x1, float y1, float width, rt::Color c) {
        // The box grows by half the width on each side, otherwise the round ends and the edges of
        // a level stroke would be cut off.
        float h = width / 2;
        shape(c, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
              [&](float x, float y) { return segmentDistance(x, y, x0, y0, x1, y1) - h; });
    }
    // The outline closes itself from the last point back to the first, and the points may run
    // either way round.
    void polygon(std::initializer_list<rt::Vec2> points, rt::Color c) {
        std::vector<rt::Vec2> v(points);
        // The limits start inside out, so the first point replaces all four.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& p : v)
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        shape(c, x0, y0, x1, y1, [&](float x, float y) { return polygonDistance(x, y, v); });
    }
    /// A band along a circle from angle `a0` to `a1` (degrees, clockwise from the right), round ends.
    void arc(float cx, float cy, float radius, float width, float a0, float a1, rt::Color c) {
        const float rad = 3.14159265f / 180;
        float h = width / 2;
        // The middles of the two round ends. Raster y grows downwards, so 90 degrees is the bottom
        // of the circle and 270 the top.
        float ex0 = cx + radius * std::cos(a0 * rad), ey0 = cy + radius * std::sin(a0 * rad);
        float ex1 = cx + radius * std::cos(a1 * rad), ey1 = cy + radius * std::sin(a1 * rad);
        shape(c, cx - radius - h, cy - radius - h, cx + radius + h, cy + radius + h, [&](float x, float y) {
            float a = std::atan2(y - cy, x - cx) / rad;
            // atan2 gives -180 to 180, so the angle is raised by full turns until it reaches a0.
            // An arc can therefore cross the right-hand side by ending above 360: for 340 to 390,
            // a point at 10 degrees becomes 370 and lies within the sweep. Angles are only ever
            // raised, so a0 must not be below -180, nor a1 below a0.
            while (a < a0)
                a += 360;
            if (a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - radius) - h;
            // Outside the sweep the nearest part of the band is one of its ends, and the distance
            // to that point less h gives a round cap.
            return std::min(std::hypot(x - ex0, y - ey0), std::hypot(x - ex1, y - ey1)) - h;
        });
    }
    // A closed band, with neither the angle test nor the end caps of arc().
    void ring(float cx, float cy, float radius, float width, rt::Color c) {
        float h = width / 2;
        shape(c, cx - radius - h, cy - radius - h, cx + radius + h, cy + radius + h,
              [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - h; });
    }

private:
    // Distance to the nearest point of the segment. t is how far along it that point lies, clamped
    // to 0..1 so that points beyond an end measure to the end itself. len is the squared length;
    // when it is 0 the segment is treated as a single point, so a stroke of no length draws a dot.
    static float segmentDistance(float x, float y, float x0, float y0, float x1, float y1) {
        float dx = x1 - x0, dy = y1 - y0, len = dx * dx + dy * dy;
        float t = len > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len, 0.0f, 1.0f) : 0.0f;
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
    }
    // The size of the result is the distance to the nearest edge; its sign comes from counting the
    // edges that a ray towards larger x crosses. For the triangle (0,0), (1,0), (0,1) and the
    // point (0.25, 0.25) the ray crosses only the slanted edge, so the sign flips once and the
    // result is -0.25.
    static float polygonDistance(float x, float y, const std::vector<rt::Vec2>& v) {
        float d = 1e9f, sign = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            d = std::min(d, segmentDistance(x, y, v[i].x, v[i].y, v[j].x, v[j].y));
            // One comparison includes equality and the other does not, so a ray through a corner
            // shared by a rising and a falling edge, or by two edges in line, is counted
            // consistently. Changing either would leave streaks at corner heights.
            bool above = y >= v[i].y, below = y < v[j].y;
            bool left = (v[j].x - v[i].x) * (y - v[i].y) > (v[j].y - v[i].y) * (x - v[i].x);
            if ((above && below && left) || (!above && !below && !left)) sign = -sign;
        }
        return sign * d;
    }
    /// Fills a shape whose distance is measured in unit coordinates, within its unit box.
    template <class Sdf>
    void shape(rt::Color c, float x0, float y0, float x1, float y1, Sdf sdf) {
        // The box goes from unit to raster coordinates, and each pixel position goes back to unit
        // coordinates for sdf. The distance is then multiplied by the side to be in pixels again,
        // so edges stay equally sharp at any size: in a square of 200 pixels, 0.01 becomes 2.
        m_r.fillWithin(c, m_x + x0 * m_s, m_y + y0 * m_s, m_x + x1 * m_s, m_y + y1 * m_s,
                       [&](float px, float py) { return sdf((px - m_x) / m_s, (py - m_y) / m_s) * m_s; });
    }

    Raster& m_r;
    float m_x, m_y, m_s;
};

namespace {

using rt::Color;

// The casts keep only the low eight bits, so each component must be within 0..255.
Color rgb(int r, int g, int b) {
    return Color::bytes(uint8_t(r), uint8_t(g), uint8_t(b));
}

const Color kOutline = rgb(60, 52, 60);
const Color kWhiteFill = rgb(250, 250, 248);
const Color kSkin = rgb(244, 200, 160);
const Color kSkinShade = rgb(226, 170, 130);

// ---- people ----

enum class Hair { Short, Long, Pigtails, Bun, Bald, Curl };

// What person() varies from one figure to another. The callers use designated initialisers, which
// must name fields in the order declared here, so moving a field breaks them.
struct Person {
    Hair hair = Hair::Short;
    Color hairColour = rgb(90, 60, 40);
    Color clothes = rgb(70, 130, 200);
    float height = 1;     // 1: a grown-up; smaller for children
    bool glasses = false; // round, for the grandparents
    bool moustache = false;
    bool dress = false; // a skirt that flares below the waist
    bool bow = false;   // a bow in the hair
    bool tie = false;
};

// Paints from back to front: hair that hangs behind, body, arms and legs, head, hair on top, then
// the face. Later shapes cover earlier ones, so the order of the calls is part of the drawing.
void person(Pen& p, const Person& s) {
    // Everything scales about the feet, so a child stands on the same ground, smaller.
    const float k = s.height, ground = 0.96f;
    // For a height of 0.72 the head's centre at 0.30 moves to 0.96 - 0.66 * 0.72 = 0.485, while
    // anything at 0.96 stays put. X shrinks towards the middle line instead. Radii and stroke
    // widths don't pass through these two and need their own factor k.
    auto Y = [&](float y) { return ground - (ground - y) * k; };
    auto X = [&](float x) { return 0.5f + (x - 0.5f) * k; };
    const float headY = Y(0.30f), headR = 0.17f * k;
    // Long hair, bun and pigtails come before the body and head, which then hide their inner
    // parts.
    if (s.hair == Hair::Long) p.box(X(0.30f), Y(0.20f), X(0.70f), Y(0.58f), s.hairColour, 0.12f * k);
    if (s.hair == Hair::Bun) p.circle(X(0.5f), Y(0.10f), 0.09f * k, s.hairColour);
    if (s.hair == Hair::Pigtails) {
        p.circle(X(0.28f), Y(0.34f), 0.08f * k, s.hairColour);
        p.circle(X(0.72f), Y(0.34f), 0.08f * k, s.hairColour);
    }
    // Body: a dress flares, a shirt is a rounded block; arms at the sides.
    if (s.dress)
        p.polygon({{X(0.40f), Y(0.50f)}, {X(0.60f), Y(0.50f)}, {X(0.74f), Y(0.86f)}, {X(0.26f), Y(0.86f)}},
                  s.clothes);
    else
        p.box(X(0.32f), Y(0.50f), X(0.68f), Y(0.86f), s.clothes, 0.08f * k);
    // Sleeves share the colour of the clothes, so over the body they show only where they stand
    // clear of it. The hands go on afterwards to cover the sleeves' ends.
    p.line(X(0.34f), Y(0.56f), X(0.24f), Y(0.78f), 0.07f * k, s.clothes);
    p.line(X(0.66f), Y(0.56f), X(0.76f), Y(0.78f), 0.07f * k, s.clothes);
    p.circle(X(0.24f), Y(0.80f), 0.04f * k, kSkin);
    p.circle(X(0.76f), Y(0.80f), 0.04f * k, kSkin);
    p.line(X(0.43f), Y(0.86f), X(0.43f), Y(0.95f), 0.06f * k, kOutline);
    p.line(X(0.57f), Y(0.86f), X(0.57f), Y(0.95f), 0.06f * k, kOutline);
    if (s.tie)
        p.polygon({{X(0.5f), Y(0.52f)}, {X(0.54f), Y(0.66f)}, {X(0.5f), Y(0.72f)}, {X(0.46f), Y(0.66f)}},
                  rgb(200, 50, 50));
    // Drawn after the hair behind it and before the hair on top, so the head sits between the two.
    p.circle(X(0.5f), headY, headR, kSkin);
    // Hair over the head's top.
    switch (s.hair) {
    case Hair::Short:
        // The sweep from 190 to 350 passes 270, the top of the head, and stops just short of level
        // on both sides.
        p.arc(X(0.5f), headY, headR * 0.86f, 0.09f * k, 190, 350, s.hairColour);
        break;
    case Hair::Long:
    case Hair::Pigtails:
    case Hair::Bun:
        p.arc(X(0.5f), headY, headR * 0.88f, 0.08f * k, 180, 360, s.hairColour);
        break;
    case Hair::Bald:
        // Only the two sides keep hair: 150 to 200 surrounds the left at 180, and 340 to 390
        // surrounds the right at 360.
        p.arc(X(0.5f), headY, headR * 0.95f, 0.05f * k, 150, 200, s.hairColour);
        p.arc(X(0.5f), headY, headR * 0.95f, 0.05f * k, 340, 390, s.hairColour);
        break;
    case Hair::Curl:
        // A loop centred near the top of the head, open in one quarter.
        p.arc(X(0.52f), headY - headR * 0.95f, 0.04f * k, 0.025f * k, 90, 360, s.hairColour);
        break;
    }
    if (s.bow) {
        // The bow's two triangles meet at the knot, (0.62, 0.14), which puts it to one side of the
        // head.
        p.polygon({{X(0.62f), Y(0.14f)}, {X(0.74f), Y(0.08f)}, {X(0.74f), Y(0.20f)}}, rgb(230, 60, 110));
        p.polygon({{X(0.62f), Y(0.14f)}, {X(0.50f), Y(0.08f)}, {X(0.50f), Y(0.20f)}}, rgb(230, 60, 110));
    }
    // Face: eyes and a smile.
    p.circle(X(0.44f), Y(0.29f), 0.018f * k, kOutline);
    p.circle(X(0.56f), Y(0.29f), 0.018f * k, kOutline);
    // 30 to 150 degrees passes 90, the lowest point of the circle, so the mouth curves upwards at
    // its ends.
    p.arc(X(0.5f), Y(0.32f), 0.06f * k, 0.018f * k, 30, 150, kOutline);
    if (s.glasses) {
        // The rings are centred on the eyes. Each reaches 0.0525 out and the eyes are 0.12 apart,
        // which leaves a gap of 0.015 between the lenses.
        p.ring(X(0.44f), Y(0.29f), 0.045f * k, 0.015f * k, kOutline);
        p.ring(X(0.56f), Y(0.29f), 0.045f * k, 0.015f * k, kOutline);
    }
    if (s.moustache) {
        // A bald figure's moustache takes the colour of the remaining hair, so a grey one matches;
        // the others get a fixed brown.
        Color m = s.hair == Hair::Bald ? s.hairColour : rgb(70, 45, 30);
        p.ellipse(X(0.465f), Y(0.355f), 0.04f * k, 0.018f * k, m);
        p.ellipse(X(0.535f), Y(0.355f), 0.04f * k, 0.018f * k, m);
    }
}

void mother(Pen& p) {
    person(p,
           {.hair = Hair::Long, .hairColour = rgb(120, 70, 40), .clothes = rgb(220, 70, 90), .dress = true});
}
void father(Pen& p) {
    person(p, {.hair = Hair::Short,
               .hairColour = rgb(50, 40, 35),
               .clothes = rgb(60, 110, 190),
               .moustache = true,
               .tie = true});
}
// At 0.72 the top of the head, 0.13 for a grown-up, comes down to about 0.36.
void sister(Pen& p) {
    person(p, {.hair = Hair::Pigtails,
               .hairColour = rgb(210, 150, 60),
               .clothes = rgb(250, 150, 190),
               .height = 0.72f,
               .dress = true,
               .bow = true});
}
void brother(Pen& p) {
    person(
        p,
        {.hair = Hair::Short, .hairColour = rgb(150, 90, 40), .clothes = rgb(80, 170, 90), .height = 0.76f});
}
void grandmother(Pen& p) {
    person(p, {.hair = Hair::Bun,
               .hairColour = rgb(200, 200, 205),
               .clothes = rgb(140, 90, 170),
               .glasses = true,
               .dress = true});
}
void grandfather(Pen& p) {
    person(p, {.hair = Hair::Bald,
               .hairColour = rgb(215, 215, 215),
               .clothes = rgb(150, 110, 70),
               .glasses = true,
               .moustache = true});
    // The stick is in plain unit coordinates, outside the scaling in person(). It fits because
    // this figure keeps the height of 1; with another height it would have to be moved by hand.
    p.line(0.80f, 0.62f, 0.80f, 0.95f, 0.035f, rgb(110, 70, 40)); // a walking stick
    // The upper half of a circle whose right end, 0.76 + 0.04, is the top of the stick at 0.80.
    p.arc(0.76f, 0.62f, 0.04f, 0.035f, 180, 360, rgb(110, 70, 40));
}
void baby(Pen& p) {
    // A big head in a blanket, with a dummy.
    p.ellipse(0.5f, 0.74f, 0.30f, 0.20f, rgb(140, 200, 240));
    // Covers the upper part of the blanket. The baby has proportions of its own and doesn't use
    // person().
    p.circle(0.5f, 0.42f, 0.24f, kSkin);
    p.arc(0.53f, 0.19f, 0.05f, 0.03f, 90, 360, rgb(150, 100, 50));
    p.circle(0.41f, 0.40f, 0.025f, kOutline);
    p.circle(0.59f, 0.40f, 0.025f, kOutline);
    p.circle(0.33f, 0.48f, 0.04f, rgb(250, 170, 170));
    p.circle(0.67f, 0.48f, 0.04f, rgb(250, 170, 170));
    p.ellipse(0.5f, 0.54f, 0.07f, 0.04f, rgb(120, 200, 160));
    p.circle(0.5f, 0.54f, 0.025f, rgb(250, 250, 250));
}

// ---- greetings ----

void goodbye(Pen& p) {
    // A raised hand waving: a palm, four fingers, a thumb and two motion strokes.
    p.box(0.34f, 0.40f, 0.66f, 0.74f, kSkin, 0.10f);
    // The tips are 0.09 apart and the roots 0.08, so the fingers spread a little. The first and
    // last end at 0.24 rather than 0.18, which makes them shorter.
    for (int i = 0; i < 4; ++i)
        p.line(0.38f + 0.08f * float(i), 0.42f, 0.37f + 0.09f * float(i),
               0.18f + (i == 0 || i == 3 ? 0.06f : 0), 0.07f, kSkin);
    p.line(0.36f, 0.58f, 0.22f, 0.44f, 0.08f, kSkin);
    p.box(0.40f, 0.74f, 0.60f, 0.92f, rgb(90, 140, 210), 0.03f);
    // The two strokes mirror each other about 270 degrees, straight up.
    p.arc(0.5f, 0.45f, 0.38f, 0.03f, 200, 235, kOutline);
    p.arc(0.5f, 0.45f, 0.38f, 0.03f, 305, 340, kOutline);
}
void please(Pen& p) {
    // Two open hands pressed together, fingers up, thumbs at their sides, in sleeves; a small heart.
    p.ellipse(0.33f, 0.52f, 0.08f, 0.14f, kSkinShade); // thumbs
    p.ellipse(0.67f, 0.52f, 0.08f, 0.14f, kSkin);
    // The left hand has the darker skin so that the two can be told apart where they touch at
    // 0.50.
    p.box(0.34f, 0.14f, 0.50f, 0.74f, kSkinShade, 0.08f);
    p.box(0.50f, 0.14f, 0.66f, 0.74f, kSkin, 0.08f);
    for (float y : {0.30f, 0.42f})
        p.line(0.37f, y, 0.63f, y, 0.012f, rgb(200, 150, 115)); // finger joints
    p.line(0.50f, 0.16f, 0.50f, 0.74f, 0.016f, rgb(190, 140, 105));
    // The sleeves reach up to 0.70 and are drawn after the hands, hiding their lower edge at 0.74.
    p.box(0.26f, 0.70f, 0.74f, 0.94f, rgb(230, 120, 60), 0.06f);
    // The heart is two circles that overlap by 0.01 with a triangle below, whose top corners lie
    // inside the circles' outer edges.
    p.circle(0.80f, 0.14f, 0.05f, rgb(230, 70, 90));
    p.circle(0.89f, 0.14f, 0.05f, rgb(230, 70, 90));
    p.polygon({{0.755f, 0.165f}, {0.935f, 0.165f}, {0.845f, 0.28f}}, rgb(230, 70, 90));
}
void yes(Pen& p) {
    p.circle(0.5f, 0.5f, 0.40f, rgb(60, 170, 90));
    // Both strokes of the tick share the point (0.44, 0.66), where their round ends form a smooth
    // corner.
    p.line(0.30f, 0.52f, 0.44f, 0.66f, 0.09f, kWhiteFill);
    p.line(0.44f, 0.66f, 0.70f, 0.36f, 0.09f, kWhiteFill);
}
void no(Pen& p) {
    p.circle(0.5f, 0.5f, 0.40f, rgb(215, 60, 55));
    p.line(0.34f, 0.34f, 0.66f, 0.66f, 0.09f, kWhiteFill);
    p.line(0.66f, 0.34f, 0.34f, 0.66f, 0.09f, kWhiteFill);
}

// ---- school ----

void book(Pen& p) {
    // An open book: two pages on a cover, lines of text on each.
    p.polygon(
        {{0.08f, 0.30f}, {0.50f, 0.36f}, {0.92f, 0.30f}, {0.92f, 0.78f}, {0.50f, 0.84f}, {0.08f, 0.78f}},
        rgb(60, 110, 190));
    // The pages stop at 0.49 and start again at 0.51, so the cover shows between them as the
    // spine.
    p.polygon({{0.12f, 0.26f}, {0.49f, 0.32f}, {0.49f, 0.78f}, {0.12f, 0.72f}}, kWhiteFill);
    p.polygon({{0.51f, 0.32f}, {0.88f, 0.26f}, {0.88f, 0.72f}, {0.51f, 0.78f}}, kWhiteFill);
    // Left lines drop by 0.03 towards the spine and right lines rise by 0.03 away from it,
    // following the slant of the pages.
    for (int i = 0; i < 4; ++i) {
        float y = 0.38f + 0.08f * float(i);
        p.line(0.18f, y, 0.43f, y + 0.03f, 0.018f, rgb(170, 170, 180));
        p.line(0.57f, y + 0.03f, 0.82f, y, 0.018f, rgb(170, 170, 180));
    }
}
void schoolBag(Pen& p) {
    // A backpack: a carrying loop, the bag, a flap with a buckle and a front pocket.
    p.arc(0.5f, 0.22f, 0.10f, 0.04f, 180, 360, rgb(120, 40, 40));
    p.box(0.22f, 0.22f, 0.78f, 0.92f, rgb(200, 60, 60), 0.12f);
    // The flap has the bag's own width and corner radius, so their upper corners coincide. The
    // buckle, from 0.40 to 0.52, lies across the flap's lower edge at 0.46.
    p.box(0.22f, 0.22f, 0.78f, 0.46f, rgb(170, 45, 45), 0.12f);
    p.box(0.46f, 0.40f, 0.54f, 0.52f, rgb(250, 210, 80), 0.02f);
    p.box(0.32f, 0.62f, 0.68f, 0.84f, rgb(230, 90, 80), 0.06f);
}
void ruler(Pen& p) {
    // A ruler lying across, with its marks.
    p.polygon({{0.06f, 0.64f}, {0.80f, 0.20f}, {0.94f, 0.38f}, {0.20f, 0.82f}}, rgb(250, 200, 60));
    for (int i = 0; i < 9; ++i) {
        // t is the position along the upper long edge, from (0.06, 0.64) to (0.80, 0.20). It runs
        // from 0.08 to 0.80, so no mark falls on a corner.
        float t = 0.08f + 0.09f * float(i);
        float x = 0.06f + (0.80f - 0.06f) * t, y = 0.64f + (0.20f - 0.64f) * t;
        float len = i % 2 == 0 ? 0.10f : 0.06f;
        // (0.14, 0.18) is the ruler's short side, about 0.22 long, so the marks run square to the
        // long edge as the ends do. After the factor 0.7 a long mark measures about 0.07 and a
        // short one about 0.04.
        p.line(x, y, x + 0.14f * len / 0.22f * 0.7f, y + 0.18f * len / 0.22f * 0.7f, 0.016f, kOutline);
    }
}
void rubber(Pen& p) {
    // An eraser: a block in two colours, and crumbs.
    p.polygon({{0.16f, 0.56f}, {0.58f, 0.28f}, {0.86f, 0.48f}, {0.44f, 0.76f}}, rgb(240, 130, 150));
    // Laid over the pink top face to colour its left part. The next two polygons are the side
    // faces, 0.08 high and darker than the face above them, which gives the block its depth.
    p.polygon({{0.16f, 0.56f}, {0.34f, 0.44f}, {0.62f, 0.64f}, {0.44f, 0.76f}}, rgb(80, 130, 210));
    p.polygon({{0.16f, 0.56f}, {0.44f, 0.76f}, {0.44f, 0.84f}, {0.16f, 0.64f}}, rgb(50, 100, 180));
    p.polygon({{0.44f, 0.76f}, {0.86f, 0.48f}, {0.86f, 0.56f}, {0.44f, 0.84f}}, rgb(200, 100, 120));
    p.circle(0.22f, 0.82f, 0.02f, rgb(240, 130, 150));
    p.circle(0.30f, 0.88f, 0.015f, rgb(240, 130, 150));
}
void desk(Pen& p) {
    // A school desk: a top, a drawer, legs; a book and a pencil on it.
    p.box(0.08f, 0.46f, 0.92f, 0.56f, rgb(170, 110, 60), 0.02f);
    p.box(0.14f, 0.56f, 0.20f, 0.92f, rgb(130, 80, 45));
    p.box(0.80f, 0.56f, 0.86f, 0.92f, rgb(130, 80, 45));
    // The drawer ends at 0.80, where the right leg begins.
    p.box(0.50f, 0.56f, 0.80f, 0.70f, rgb(150, 95, 50));
    p.box(0.62f, 0.61f, 0.68f, 0.65f, rgb(240, 210, 120), 0.01f);
    p.box(0.22f, 0.36f, 0.46f, 0.46f, rgb(60, 150, 110), 0.02f);
    p.line(0.56f, 0.42f, 0.82f, 0.38f, 0.03f, rgb(250, 190, 60));
}
void teacher(Pen& p) {
    // A green board behind a grown-up with a pointer.
    p.box(0.04f, 0.08f, 0.96f, 0.56f, rgb(120, 80, 50), 0.02f);
    p.box(0.07f, 0.11f, 0.93f, 0.53f, rgb(50, 120, 80));
    // The chalk lines keep to the sides, because the figure's hair covers the board's lower middle
    // from about 0.38 to 0.62.
    p.line(0.12f, 0.20f, 0.30f, 0.20f, 0.02f, kWhiteFill);
    p.line(0.12f, 0.28f, 0.26f, 0.28f, 0.02f, kWhiteFill);
    p.line(0.70f, 0.20f, 0.86f, 0.20f, 0.02f, kWhiteFill);
    person(p, {.hair = Hair::Long,
               .hairColour = rgb(60, 40, 30),
               .clothes = rgb(230, 150, 50),
               .height = 0.62f,
               .glasses = true});
    // In plain unit coordinates, set by hand to start at the arm of a figure 0.62 high; it doesn't
    // follow a change of that height.
    p.line(0.62f, 0.72f, 0.86f, 0.30f, 0.02f, rgb(110, 70, 40));
}

// ---- animals ----

void cat(Pen& p) {
    const Color fur = rgb(240, 150, 60);
    // The ears come before the head, which hides their bases. Their pink insides come after it, as
    // they reach down into the head.
    p.polygon({{0.22f, 0.40f}, {0.26f, 0.12f}, {0.44f, 0.28f}}, fur);
    p.polygon({{0.78f, 0.40f}, {0.74f, 0.12f}, {0.56f, 0.28f}}, fur);
    p.ellipse(0.5f, 0.52f, 0.32f, 0.28f, fur);
    p.polygon({{0.27f, 0.34f}, {0.28f, 0.20f}, {0.38f, 0.30f}}, rgb(250, 190, 190));
    p.polygon({{0.73f, 0.34f}, {0.72f, 0.20f}, {0.62f, 0.30f}}, rgb(250, 190, 190));
    p.ellipse(0.39f, 0.48f, 0.05f, 0.07f, rgb(120, 190, 80));
    p.ellipse(0.61f, 0.48f, 0.05f, 0.07f, rgb(120, 190, 80));
    p.ellipse(0.39f, 0.48f, 0.015f, 0.05f, kOutline);
    p.ellipse(0.61f, 0.48f, 0.015f, 0.05f, kOutline);
    p.polygon({{0.46f, 0.60f}, {0.54f, 0.60f}, {0.50f, 0.65f}}, rgb(230, 100, 120));
    // The whiskers fan out: each pair starts 0.06 apart at the muzzle and ends 0.12 apart.
    for (float dy : {-0.03f, 0.03f}) {
        p.line(0.40f, 0.64f + dy, 0.14f, 0.60f + dy * 2, 0.012f, kOutline);
        p.line(0.60f, 0.64f + dy, 0.86f, 0.60f + dy * 2, 0.012f, kOutline);
    }
}
void dog(Pen& p) {
    const Color fur = rgb(190, 140, 90);
    p.ellipse(0.5f, 0.48f, 0.26f, 0.28f, fur);
    // Drawn after the head, so the ears hang over its sides.
    p.ellipse(0.22f, 0.50f, 0.09f, 0.22f, rgb(110, 70, 40)); // floppy ears
    p.ellipse(0.78f, 0.50f, 0.09f, 0.22f, rgb(110, 70, 40));
    p.ellipse(0.5f, 0.64f, 0.16f, 0.12f, rgb(240, 220, 190));
    p.ellipse(0.5f, 0.58f, 0.06f, 0.045f, kOutline);
    p.circle(0.40f, 0.42f, 0.03f, kOutline);
    p.circle(0.60f, 0.42f, 0.03f, kOutline);
    p.ellipse(0.5f, 0.78f, 0.05f, 0.07f, rgb(230, 90, 110)); // tongue
}
void bird(Pen& p) {
    const Color blue = rgb(70, 140, 220);
    p.polygon({{0.16f, 0.50f}, {0.04f, 0.40f}, {0.06f, 0.62f}}, rgb(40, 90, 170)); // tail
    // Covers the root of the tail; the wing follows later so that it lies on top of the body.
    p.ellipse(0.46f, 0.56f, 0.30f, 0.22f, blue);
    p.circle(0.70f, 0.38f, 0.14f, blue);
    p.polygon({{0.82f, 0.34f}, {0.96f, 0.40f}, {0.82f, 0.44f}}, rgb(250, 180, 40)); // beak
    p.circle(0.73f, 0.35f, 0.03f, kOutline);
    p.ellipse(0.42f, 0.54f, 0.16f, 0.09f, rgb(40, 90, 170)); // wing
    p.line(0.40f, 0.76f, 0.36f, 0.90f, 0.025f, rgb(250, 180, 40));
    p.line(0.52f, 0.76f, 0.54f, 0.90f, 0.025f, rgb(250, 180, 40));
}
void fish(Pen& p) {
    const Color orange = rgb(250, 140, 50);
    p.polygon({{0.70f, 0.50f}, {0.94f, 0.28f}, {0.94f, 0.72f}}, rgb(230, 100, 40));
    // The fish faces left, and its body covers the point of the tail.
    p.ellipse(0.44f, 0.50f, 0.34f, 0.22f, orange);
    p.polygon({{0.36f, 0.30f}, {0.56f, 0.16f}, {0.60f, 0.32f}}, rgb(230, 100, 40)); // fin
    p.circle(0.24f, 0.45f, 0.045f, kWhiteFill);
    p.circle(0.23f, 0.45f, 0.022f, kOutline);
    // 300 to 420 is the arc centred on the right-hand side, 60 degrees either way.
    p.arc(0.48f, 0.50f, 0.12f, 0.02f, 300, 420, rgb(230, 100, 40));
    p.circle(0.12f, 0.22f, 0.03f, rgb(150, 200, 240)); // bubbles
    p.circle(0.18f, 0.12f, 0.02f, rgb(150, 200, 240));
}
void rabbit(Pen& p) {
    const Color fur = rgb(225, 225, 230);
    p.ellipse(0.38f, 0.24f, 0.07f, 0.20f, fur);
    p.ellipse(0.62f, 0.24f, 0.07f, 0.20f, fur);
    p.ellipse(0.38f, 0.24f, 0.03f, 0.14f, rgb(250, 180, 190));
    p.ellipse(0.62f, 0.24f, 0.03f, 0.14f, rgb(250, 180, 190));
    // Drawn after the ears and their pink insides, so the head hides the lower ends of both.
    p.circle(0.5f, 0.60f, 0.26f, fur);
    p.circle(0.40f, 0.56f, 0.03f, kOutline);
    p.circle(0.60f, 0.56f, 0.03f, kOutline);
    p.polygon({{0.46f, 0.64f}, {0.54f, 0.64f}, {0.50f, 0.69f}}, rgb(240, 120, 140));
    p.box(0.46f, 0.71f, 0.54f, 0.79f, kWhiteFill, 0.01f); // teeth
    p.line(0.5f, 0.71f, 0.5f, 0.79f, 0.01f, rgb(180, 180, 185));
}
void cow(Pen& p) {
    p.line(0.26f, 0.24f, 0.14f, 0.10f, 0.05f, rgb(220, 200, 150)); // horns
    p.line(0.74f, 0.24f, 0.86f, 0.10f, 0.05f, rgb(220, 200, 150));
    p.ellipse(0.16f, 0.34f, 0.12f, 0.06f, rgb(240, 240, 240)); // ears
    p.ellipse(0.84f, 0.34f, 0.12f, 0.06f, rgb(240, 240, 240));
    // The head covers the inner ends of the horns and ears, so those have to come first.
    p.box(0.24f, 0.16f, 0.76f, 0.76f, kWhiteFill, 0.20f);
    p.ellipse(0.36f, 0.28f, 0.10f, 0.08f, rgb(50, 45, 45)); // patches
    p.ellipse(0.70f, 0.50f, 0.06f, 0.10f, rgb(50, 45, 45));
    p.ellipse(0.5f, 0.74f, 0.24f, 0.15f, rgb(245, 170, 170)); // muzzle
    p.ellipse(0.42f, 0.74f, 0.035f, 0.05f, rgb(170, 90, 100));
    p.ellipse(0.58f, 0.74f, 0.035f, 0.05f, rgb(170, 90, 100));
    p.circle(0.38f, 0.46f, 0.03f, kOutline);
    p.circle(0.62f, 0.46f, 0.03f, kOutline);
}
void duck(Pen& p) {
    p.box(0.02f, 0.78f, 0.98f, 0.96f, rgb(110, 180, 230), 0.06f); // water
    // The body reaches down to 0.86 over water that begins at 0.78, so the duck seems to float.
    p.ellipse(0.46f, 0.68f, 0.32f, 0.18f, rgb(250, 215, 60));
    p.polygon({{0.14f, 0.62f}, {0.06f, 0.48f}, {0.24f, 0.56f}}, rgb(250, 215, 60)); // tail
    p.circle(0.68f, 0.38f, 0.15f, rgb(250, 215, 60));
    p.ellipse(0.88f, 0.43f, 0.11f, 0.045f, rgb(250, 130, 30)); // bill
    p.circle(0.71f, 0.34f, 0.03f, kOutline);
    p.ellipse(0.42f, 0.66f, 0.15f, 0.08f, rgb(235, 190, 40)); // wing
}

// ---- food ----

void apple(Pen& p) {
    // Two overlapping circles leave a dip at the top, where they cross at about 0.33; the stem
    // starts just below it at 0.34.
    p.circle(0.38f, 0.58f, 0.28f, rgb(215, 45, 45));
    p.circle(0.62f, 0.58f, 0.28f, rgb(215, 45, 45));
    p.ellipse(0.34f, 0.48f, 0.06f, 0.10f, rgb(240, 120, 110)); // shine
    p.line(0.5f, 0.34f, 0.54f, 0.14f, 0.04f, rgb(110, 70, 40));
    p.polygon({{0.55f, 0.24f}, {0.72f, 0.12f}, {0.80f, 0.20f}, {0.64f, 0.28f}}, rgb(70, 160, 70));
}
void bread(Pen& p) {
    // A loaf: a rounded top on a block, with cuts across.
    p.box(0.10f, 0.44f, 0.90f, 0.80f, rgb(200, 140, 70), 0.06f);
    p.ellipse(0.5f, 0.46f, 0.40f, 0.22f, rgb(215, 155, 80));
    for (int i = 0; i < 3; ++i) {
        float x = 0.32f + 0.18f * float(i);
        p.line(x - 0.05f, 0.48f, x + 0.05f, 0.34f, 0.03f, rgb(240, 200, 140));
    }
    // A darker strip along the bottom; its radius is half its height, so its ends are fully round.
    p.box(0.10f, 0.74f, 0.90f, 0.80f, rgb(170, 110, 50), 0.03f);
}
void milk(Pen& p) {
    // A carton: a gabled top and a blue label with a white drop.
    p.polygon({{0.30f, 0.30f}, {0.42f, 0.12f}, {0.70f, 0.12f}, {0.70f, 0.30f}}, rgb(220, 225, 235));
    p.box(0.40f, 0.06f, 0.62f, 0.12f, rgb(200, 205, 215));
    p.box(0.30f, 0.30f, 0.70f, 0.92f, kWhiteFill);
    // The carton's side, in a darker shade and slanting up to the right, turns the flat front into
    // a solid shape.
    p.polygon({{0.70f, 0.30f}, {0.80f, 0.24f}, {0.80f, 0.86f}, {0.70f, 0.92f}}, rgb(210, 215, 225));
    p.box(0.30f, 0.46f, 0.70f, 0.76f, rgb(60, 130, 210));
    p.circle(0.5f, 0.65f, 0.06f, kWhiteFill);
    // The drop's tip. Its base at 0.63 lies within the circle, so the two merge into one shape.
    p.polygon({{0.44f, 0.63f}, {0.56f, 0.63f}, {0.5f, 0.52f}}, kWhiteFill);
}
void cheese(Pen& p) {
    // A wedge with holes.
    p.polygon({{0.10f, 0.70f}, {0.86f, 0.34f}, {0.90f, 0.70f}}, rgb(250, 205, 60));
    p.box(0.10f, 0.70f, 0.90f, 0.84f, rgb(235, 180, 40));
    p.circle(0.62f, 0.58f, 0.06f, rgb(220, 160, 30));
    p.circle(0.78f, 0.50f, 0.035f, rgb(220, 160, 30));
    p.circle(0.40f, 0.66f, 0.035f, rgb(220, 160, 30));
    // The holes in the lower face are a darker shade than those above, as that face is darker too.
    p.circle(0.30f, 0.77f, 0.03f, rgb(205, 145, 25));
    p.circle(0.70f, 0.77f, 0.035f, rgb(205, 145, 25));
}
void egg(Pen& p) {
    // A fried egg: white with a yolk.
    p.circle(0.40f, 0.50f, 0.26f, kWhiteFill);
    p.circle(0.62f, 0.44f, 0.22f, kWhiteFill);
    p.circle(0.58f, 0.64f, 0.22f, kWhiteFill);
    p.circle(0.52f, 0.52f, 0.14f, rgb(250, 180, 30));
    p.circle(0.48f, 0.48f, 0.04f, rgb(255, 225, 130));
}
void water(Pen& p) {
    // A glass of water and a drop.
    p.polygon({{0.22f, 0.20f}, {0.68f, 0.20f}, {0.62f, 0.90f}, {0.28f, 0.90f}}, rgb(225, 240, 250));
    // The sides follow the taper of the glass and stay slightly inside it, so a thin rim of glass
    // remains visible.
    p.polygon({{0.245f, 0.42f}, {0.655f, 0.42f}, {0.615f, 0.86f}, {0.285f, 0.86f}}, rgb(80, 160, 230));
    p.line(0.32f, 0.50f, 0.34f, 0.78f, 0.03f, rgb(170, 215, 245));
    // The triangle's base is 0.03 above the circle's centre, where the circle is 0.074 wide to
    // each side. The base corners, 0.072 out, stay just within it, so no step shows.
    p.circle(0.80f, 0.34f, 0.08f, rgb(80, 160, 230));
    p.polygon({{0.728f, 0.31f}, {0.872f, 0.31f}, {0.80f, 0.14f}}, rgb(80, 160, 230));
}
void orange(Pen& p) {
    p.circle(0.5f, 0.56f, 0.34f, rgb(250, 150, 30));
    p.circle(0.40f, 0.46f, 0.06f, rgb(255, 190, 100)); // shine
    // Only the first entry names std::pair; the braced ones after it take its type.
    for (auto [x, y] : {std::pair{0.60f, 0.70f}, {0.36f, 0.68f}, {0.66f, 0.50f}, {0.50f, 0.80f}})
        p.circle(x, y, 0.012f, rgb(220, 120, 20));
    p.circle(0.5f, 0.23f, 0.03f, rgb(110, 80, 40));
    p.polygon({{0.52f, 0.22f}, {0.70f, 0.08f}, {0.80f, 0.16f}, {0.60f, 0.26f}}, rgb(60, 150, 60));
}

// ---- weather ----

void wind(Pen& p) {
    // Three gusts curling at their ends.
    const Color c = rgb(120, 170, 210);
    p.line(0.08f, 0.32f, 0.62f, 0.32f, 0.05f, c);
    // A line ends where the loop has its lowest point, 90 degrees, here (0.62, 0.32), so the
    // stroke runs on into the curl. The third gust curls downwards instead: its line meets the
    // loop at the top, 270 degrees, and its sweep ends at 450, which is the bottom.
    p.arc(0.62f, 0.22f, 0.10f, 0.05f, -90, 150, c);
    p.line(0.08f, 0.52f, 0.80f, 0.52f, 0.05f, c);
    p.arc(0.80f, 0.42f, 0.10f, 0.05f, -90, 150, c);
    p.line(0.16f, 0.72f, 0.56f, 0.72f, 0.05f, c);
    p.arc(0.56f, 0.82f, 0.10f, 0.05f, 210, 450, c);
    p.ellipse(0.86f, 0.76f, 0.06f, 0.03f, rgb(90, 170, 80)); // a blown leaf
}
/// A thermometer filled to `level` (0..1) in `colour`.
void thermometer(Pen& p, float level, Color colour) {
    p.box(0.36f, 0.08f, 0.52f, 0.78f, kWhiteFill, 0.08f);
    p.circle(0.44f, 0.78f, 0.13f, kWhiteFill);
    p.circle(0.44f, 0.78f, 0.10f, colour);
    // Level 0.9 puts the top of the column at 0.198 and 0.15 puts it at 0.633. At 0 it would be at
    // 0.72, hidden in the bulb, whose top is at 0.68; at 1 it is 0.14, still below the top of the
    // glass.
    float top = 0.72f - 0.58f * level;
    p.box(0.405f, top, 0.475f, 0.78f, colour, 0.035f);
    for (int i = 0; i < 5; ++i)
        p.line(0.52f, 0.18f + 0.11f * float(i), 0.58f, 0.18f + 0.11f * float(i), 0.015f, kOutline);
}
void hot(Pen& p) {
    thermometer(p, 0.9f, rgb(220, 50, 40));
    p.circle(0.78f, 0.26f, 0.10f, rgb(250, 190, 40));
    for (int i = 0; i < 8; ++i) {
        // 0.785 radians is about 45 degrees, so eight rays go once round. They start 0.13 from the
        // centre, clear of the disc's radius of 0.10.
        float a = float(i) * 0.785f;
        p.line(0.78f + 0.13f * std::cos(a), 0.26f + 0.13f * std::sin(a), 0.78f + 0.18f * std::cos(a),
               0.26f + 0.18f * std::sin(a), 0.025f, rgb(250, 190, 40));
    }
}
void cold(Pen& p) {
    thermometer(p, 0.15f, rgb(60, 120, 220));
    // A snowflake: three crossed strokes.
    const Color ice = rgb(120, 190, 240);
    for (int i = 0; i < 3; ++i) {
        // Each stroke runs through the centre, so three of them 60 degrees (1.047) apart make six
        // arms. The extra 0.52, about 30 degrees, sets the second one upright.
        float a = float(i) * 1.047f + 0.52f;
        p.line(0.78f - 0.14f * std::cos(a), 0.30f - 0.14f * std::sin(a), 0.78f + 0.14f * std::cos(a),
               0.30f + 0.14f * std::sin(a), 0.03f, ice);
    }
    p.circle(0.78f, 0.30f, 0.035f, ice);
}

// ---- travel ----

void bus(Pen& p) {
    p.box(0.06f, 0.24f, 0.94f, 0.76f, rgb(250, 195, 40), 0.06f);
    for (int i = 0; i < 4; ++i)
        p.box(0.12f + 0.16f * float(i), 0.32f, 0.24f + 0.16f * float(i), 0.48f, rgb(150, 210, 240), 0.02f);
    p.box(0.76f, 0.32f, 0.88f, 0.66f, rgb(150, 210, 240), 0.02f); // door
    // The stripe ends at 0.74, just before the door at 0.76.
    p.box(0.06f, 0.56f, 0.74f, 0.60f, rgb(210, 90, 40));
    p.circle(0.26f, 0.78f, 0.09f, kOutline);
    p.circle(0.72f, 0.78f, 0.09f, kOutline);
    p.circle(0.26f, 0.78f, 0.04f, rgb(190, 190, 190));
    p.circle(0.72f, 0.78f, 0.04f, rgb(190, 190, 190));
}
void train(Pen& p) {
    // An engine: a boiler, a cab with a window, a chimney with smoke, wheels on a rail.
    p.line(0.02f, 0.90f, 0.98f, 0.90f, 0.03f, rgb(120, 110, 110));
    p.box(0.10f, 0.46f, 0.66f, 0.78f, rgb(210, 50, 50), 0.05f);
    p.box(0.58f, 0.26f, 0.90f, 0.78f, rgb(170, 35, 40), 0.03f);
    p.box(0.64f, 0.32f, 0.84f, 0.48f, rgb(150, 210, 240), 0.02f);
    p.box(0.54f, 0.22f, 0.94f, 0.28f, kOutline, 0.02f);
    p.box(0.18f, 0.28f, 0.28f, 0.46f, kOutline, 0.01f);
    p.circle(0.20f, 0.18f, 0.06f, rgb(200, 200, 205));
    p.circle(0.10f, 0.10f, 0.045f, rgb(215, 215, 220));
    p.polygon({{0.02f, 0.78f}, {0.10f, 0.62f}, {0.10f, 0.78f}}, kOutline); // the cow-catcher
    // The wheels reach down to 0.88, close to the rail's upper edge at 0.885.
    for (float x : {0.24f, 0.46f, 0.74f}) {
        p.circle(x, 0.80f, 0.08f, kOutline);
        p.circle(x, 0.80f, 0.03f, rgb(190, 190, 190));
    }
}
void bike(Pen& p) {
    const Color frame = rgb(40, 150, 120);
    p.ring(0.24f, 0.66f, 0.17f, 0.04f, kOutline);
    p.ring(0.76f, 0.66f, 0.17f, 0.04f, kOutline);
    p.line(0.24f, 0.66f, 0.42f, 0.40f, 0.04f, frame);
    p.line(0.42f, 0.40f, 0.50f, 0.66f, 0.04f, frame);
    p.line(0.50f, 0.66f, 0.24f, 0.66f, 0.04f, frame);
    p.line(0.42f, 0.40f, 0.70f, 0.40f, 0.04f, frame);
    p.line(0.70f, 0.40f, 0.50f, 0.66f, 0.04f, frame);
    // The fork runs from the front wheel's hub up to the handlebar, passing close to the end of
    // the top tube at (0.70, 0.40).
    p.line(0.76f, 0.66f, 0.66f, 0.28f, 0.04f, frame);
    p.line(0.60f, 0.26f, 0.72f, 0.26f, 0.04f, kOutline); // handlebar
    p.ellipse(0.40f, 0.34f, 0.08f, 0.03f, kOutline);     // saddle
    // Drawn last to cover the point where three of the frame's tubes meet.
    p.circle(0.50f, 0.66f, 0.04f, kOutline);
}
void map(Pen& p) {
    // A folded map: panels in two shades, a dotted way and a pin.
    p.polygon({{0.08f, 0.24f}, {0.36f, 0.16f}, {0.36f, 0.80f}, {0.08f, 0.88f}}, rgb(235, 225, 180));
    // Neighbouring panels share their edge points exactly, so no gap shows at the folds; the
    // opposite slant and darker shade make the middle one look folded.
    p.polygon({{0.36f, 0.16f}, {0.64f, 0.24f}, {0.64f, 0.88f}, {0.36f, 0.80f}}, rgb(210, 200, 150));
    p.polygon({{0.64f, 0.24f}, {0.92f, 0.16f}, {0.92f, 0.80f}, {0.64f, 0.88f}}, rgb(235, 225, 180));
    p.ellipse(0.24f, 0.40f, 0.09f, 0.07f, rgb(140, 200, 110));
    p.ellipse(0.78f, 0.66f, 0.08f, 0.06f, rgb(130, 190, 230));
    // The way climbs from (0.18, 0.74) to (0.73, 0.48), near the pin's tip. Every second dot is
    // 0.04 lower, which makes it wind.
    for (int i = 0; i < 6; ++i)
        p.circle(0.18f + 0.11f * float(i), 0.74f - 0.06f * float(i) + (i % 2 ? 0.04f : 0), 0.018f,
                 rgb(200, 60, 50));
    p.circle(0.78f, 0.30f, 0.07f, rgb(220, 50, 50));
    p.polygon({{0.72f, 0.33f}, {0.84f, 0.33f}, {0.78f, 0.46f}}, rgb(220, 50, 50));
    p.circle(0.78f, 0.30f, 0.025f, kWhiteFill);
}

// ---- holidays ----

void christmas(Pen& p) {
    // A wreath with a red bow and berries.
    p.ring(0.5f, 0.5f, 0.30f, 0.14f, rgb(40, 130, 70));
    // 0.628 radians is a tenth of a turn, so the ten tufts are evenly spaced along the middle of
    // the ring.
    for (int i = 0; i < 10; ++i) {
        float a = float(i) * 0.628f;
        p.circle(0.5f + 0.30f * std::cos(a), 0.5f + 0.30f * std::sin(a), 0.06f, rgb(60, 160, 85));
    }
    for (float a : {0.9f, 2.4f, 3.6f, 5.2f})
        p.circle(0.5f + 0.32f * std::cos(a), 0.5f + 0.32f * std::sin(a), 0.03f, rgb(220, 40, 40));
    // The bow's knot is at 0.5 + 0.30, on the middle of the ring at its lowest point.
    p.polygon({{0.5f, 0.80f}, {0.36f, 0.72f}, {0.36f, 0.90f}}, rgb(215, 40, 45));
    p.polygon({{0.5f, 0.80f}, {0.64f, 0.72f}, {0.64f, 0.90f}}, rgb(215, 40, 45));
    p.circle(0.5f, 0.80f, 0.04f, rgb(180, 30, 35));
}
void tree(Pen& p) {
    const Color green = rgb(50, 140, 70);
    p.box(0.44f, 0.76f, 0.56f, 0.94f, rgb(120, 80, 45));
    // The tiers go from the bottom up, so each hides the tip of the one below: the lowest tip, at
    // 0.50, lies under the middle tier, which reaches down to 0.60.
    p.polygon({{0.5f, 0.50f}, {0.86f, 0.80f}, {0.14f, 0.80f}}, green);
    p.polygon({{0.5f, 0.30f}, {0.78f, 0.60f}, {0.22f, 0.60f}}, rgb(60, 155, 80));
    p.polygon({{0.5f, 0.10f}, {0.70f, 0.40f}, {0.30f, 0.40f}}, rgb(70, 170, 90));
}
void present(Pen& p) {
    // A box with a ribbon both ways and a bow.
    p.box(0.16f, 0.40f, 0.84f, 0.90f, rgb(70, 120, 210), 0.03f);
    // The lid is wider than the box by 0.04 on each side. The upright ribbon runs over both, the
    // level one over the box alone.
    p.box(0.12f, 0.32f, 0.88f, 0.44f, rgb(90, 140, 225), 0.03f);
    p.box(0.45f, 0.32f, 0.55f, 0.90f, rgb(240, 200, 60));
    p.box(0.16f, 0.60f, 0.84f, 0.68f, rgb(240, 200, 60));
    p.ellipse(0.38f, 0.24f, 0.12f, 0.07f, rgb(240, 200, 60));
    p.ellipse(0.62f, 0.24f, 0.12f, 0.07f, rgb(240, 200, 60));
    p.circle(0.5f, 0.28f, 0.05f, rgb(220, 170, 40));
}
void candle(Pen& p) {
    // A candle on a dish, its flame and a glow.
    p.circle(0.5f, 0.24f, 0.16f, rgb(255, 235, 160));
    p.box(0.38f, 0.38f, 0.62f, 0.84f, rgb(230, 70, 80), 0.03f);
    p.box(0.38f, 0.38f, 0.62f, 0.44f, rgb(245, 120, 120), 0.03f);
    p.line(0.5f, 0.32f, 0.5f, 0.38f, 0.015f, kOutline);
    p.ellipse(0.5f, 0.24f, 0.05f, 0.09f, rgb(250, 160, 30));
    p.ellipse(0.5f, 0.27f, 0.025f, 0.05f, rgb(255, 230, 120));
    // The dish covers the foot of the candle, whose lower edge is at 0.84.
    p.ellipse(0.5f, 0.86f, 0.30f, 0.06f, rgb(180, 180, 190));
}

// ---- the list ----

const Drawing kDrawings[] = {
    {"mother", mother},
    {"father", father},
    {"sister", sister},
    {"brother", brother},
    {"grandmother", grandmother},
    {"grandfather", grandfather},
    {"baby", baby},
    {"goodbye", goodbye},
    {"please", please},
    {"yes", yes},
    {"no", no},
    {"book", book},
    {"school bag", schoolBag},
    {"ruler", ruler},
    {"rubber", rubber},
    {"desk", desk},
    {"teacher", teacher},
    {"cat", cat},
    {"dog", dog},
    {"bird", bird},
    {"fish", fish},
    {"rabbit", rabbit},
    {"cow", cow},
    {"duck", duck},
    {"apple", apple},
    {"bread", bread},
    {"milk", milk},
    {"cheese", cheese},
    {"egg", egg},
    {"water", water},
    {"orange", orange},
    {"wind", wind},
    {"hot", hot},
    {"cold", cold},
    {"bus", bus},
    {"train", train},
    {"bike", bike},
    {"map", map},
    {"christmas", christmas},
    {"tree", tree},
    {"present", present},
    {"candle", candle},
};

} // namespace

// Ignores the case of the request but not that of the table, so names there must be in lower case:
// "School Bag" finds "school bag". Spaces must match exactly. The result points into the static
// table and is never to be freed; an unknown word gives nullptr, which the caller has to check.
const Drawing* findDrawing(std::string_view english) {
    std::string key;
    for (char c : english)
        key += char(std::tolower(static_cast<unsigned char>(c)));
    for (const Drawing& d : kDrawings)
        if (key == d.name) return &d;
    return nullptr;
}

// Places the unit square at (x, y) with the given side, in raster pixels. The drawing goes over
// whatever the raster holds; no background is filled in first.
void drawDrawing(const Drawing& d, Raster& raster, float x, float y, float side) {
    Pen pen(raster, x, y, side);
    d.draw(pen);
}

} // namespace bookpack
