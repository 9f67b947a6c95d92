#pragma once
// The look of the book's screens and the helpers that build their widgets: one place for colours,
// alignments, sprites and the common controls, shared by the menus and every activity builder.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/bookpack/Scenes.h"

namespace bookpack {

// ---- theme ----

using rt::Color;
inline const Color kPaper = Color::bytes(255, 247, 232);
inline const Color kInk = Color::bytes(43, 45, 66);
inline const Color kMuted = Color::bytes(90, 94, 112);
inline const Color kTitleBar = Color::bytes(47, 102, 144);
inline const Color kDownload = Color::bytes(38, 132, 89);
inline const Color kDelete = Color::bytes(194, 82, 59);
inline const Color kCheck = Color::bytes(38, 132, 89);
inline const Color kRestart = Color::bytes(186, 90, 25);
inline const Color kPager = Color::bytes(47, 102, 144);
inline const Color kKnobHighlight = Color::bytes(242, 193, 78);
inline const Color kKnobNeutral = Color::bytes(101, 119, 139);
inline const Color kWhite = Color::white();

inline Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}
inline Color tintOf(Color c, float towardsWhite) {
    return rt::lerp(c, kWhite, towardsWhite);
}
inline Color shadeOf(Color c, float towardsBlack) {
    return rt::lerp(c, Color::black(), towardsBlack);
}

enum Align { UpperLeft = 0, UpperCenter = 1, MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5 };

// ---- widget helpers ----

class Ui {
public:
    explicit Ui(BundlePlan& plan) : m_plan(plan) {}

    std::string rounded(int w, int h, float r) {
        std::string path =
            "ui/round_" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(int(r)) + ".png";
        m_plan.sprites[path] = {w, h, r};
        return path;
    }
    /// A rounded shape with a mark in ink; `tag` names the mark. The ink is part of the name: sprites are
    /// drawn once per name for the whole book, and lessons ink the same mark in their own colours.
    std::string marked(int w, int h, float r, const std::string& mark, Color ink, bool atRight,
                       const std::string& tag) {
        char hex[10];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", rt::toByte(ink.r), rt::toByte(ink.g),
                      rt::toByte(ink.b), rt::toByte(ink.a));
        std::string path =
            "ui/" + tag + "_" + std::to_string(w) + "x" + std::to_string(h) + "_" + hex + ".png";
        m_plan.sprites[path] = {w, h, r, mark, ink, atRight};
        return path;
    }
    std::string disc(int d) {
        std::string path = "ui/disc_" + std::to_string(d) + ".png";
        m_plan.sprites[path] = {d, d, float(d) / 2};
        return path;
    }

    static int64_t image(DocNode& n, Color c, const std::string& sprite = {}, bool takesHits = true) {
        Json f{{"color", colourJson(c)}, {"raycastTarget", takesHits}};
        if (!sprite.empty()) f["sprite"] = sprite;
        return n.add("Image", std::move(f));
    }

    /// The smallest size a text shrinks to when it does not fit its rectangle, before it wraps: never
    /// below 24 (16 px in the default window), so a shrunk label stays readable. The contrast check
    /// judges a text at this floor.
    static float shrinkFloor(float size) { return std::min(size, std::max(24.0f, std::round(size * 0.6f))); }

    static int64_t text(DocNode& n, const std::string& s, float size, Color c, Align align, bool bold = false,
                        bool wrap = true) {
        return n.add("Text", Json{{"color", colourJson(c)},
                                  {"raycastTarget", false},
                                  {"text", s},
                                  {"fontSize", size},
                                  {"bold", bold},
                                  {"alignment", int(align)},
                                  {"wrap", wrap},
                                  {"richText", false},
                                  {"minFontSize", shrinkFloor(size)}});
    }

    /// A button tinting `target`: a little darker under the pointer and pressed, faded when disabled.
    static int64_t button(DocNode& n, int64_t target) {
        Json colours{{"normalColor", colourJson(kWhite)},
                     {"highlightedColor", colourJson(Color::bytes(238, 238, 238))},
                     {"pressedColor", colourJson(Color::bytes(205, 205, 205))},
                     {"selectedColor", colourJson(Color::bytes(238, 238, 238))},
                     {"disabledColor", colourJson(Color::bytes(190, 190, 190, 150))},
                     {"colorMultiplier", 1}};
        return n.add("Button", Json{{"interactable", true},
                                    {"transition", 1}, // colour tint
                                    {"targetGraphic", target},
                                    {"colors", std::move(colours)}});
    }

    /// A row or a column that places its children at their own sizes.
    static void horizontal(DocNode& n, float spacing, Align align = MiddleCenter) {
        line(n, "HorizontalLayoutGroup", spacing, align);
    }
    static void vertical(DocNode& n, float spacing, Align align = UpperCenter) {
        line(n, "VerticalLayoutGroup", spacing, align);
    }
    static void line(DocNode& n, const char* type, float spacing, Align align) {
        n.add(type, Json{{"childAlignment", int(align)},
                         {"spacing", spacing},
                         {"childControlWidth", false},
                         {"childControlHeight", false},
                         {"childForceExpandWidth", false},
                         {"childForceExpandHeight", false}});
    }

    /// A full-screen canvas at the book's reference size.
    static DocNode& canvas(SceneDoc& doc, const std::string& name, int sortingOrder) {
        DocNode& c = doc.root(name);
        c.sized(1920, 1080);
        c.add("Canvas", Json{{"sortingOrder", sortingOrder}});
        c.add("CanvasScaler", Json{{"uiScaleMode", 1},
                                   {"referenceResolution", vec2Json({1920, 1080})},
                                   {"matchWidthOrHeight", 0.5}});
        return c;
    }

    static void inputDispatcher(SceneDoc& doc) { doc.root("EventSystem").add("InputDispatcher"); }

    /// A solid button with a label, white unless told.
    int64_t labelledButton(DocNode& n, float w, float h, Color face, const std::string& label, float size,
                           Color labelColour = kWhite) {
        n.sized(w, h);
        int64_t img = image(n, face, rounded(int(w), int(h), std::min(h / 2, 28.0f)));
        int64_t btn = button(n, img);
        text(n.child("Label").stretch(12, 12, 0, 0), label, size, labelColour, MiddleCenter, true, false);
        return btn;
    }

    /// A hidden filter card over a list, 1000 wide: 180x80 buttons five a row, "All" first with
    /// `clearType` on it; Escape closes it. The caller places it and adds the buttons from a template
    /// (filterButton).
    DocNode& filterPanel(DocNode& p, float height, const std::string& clearType,
                         Json clearFields = Json::object()) {
        p.active = false;
        image(p, withAlpha(kWhite, 0.98f), rounded(1000, int(height), 30), true);
        p.add("GridLayoutGroup",
              Json{{"childAlignment", int(UpperLeft)},
                   {"cellSize", vec2Json({180, 80})},
                   {"spacing", vec2Json({12, 12})},
                   {"padding", Json{{"left", 20}, {"right", 20}, {"top", 20}, {"bottom", 20}}},
                   {"constraint", 1},
                   {"constraintCount", 5}});
        p.add("OnPopUpClick", Json{{"popUpPanel", p.id}}); // Escape closes the card
        DocNode& clear = p.child("ClearFilters");
        labelledButton(clear, 180, 80, kDelete, "All", 28);
        clear.add(clearType, std::move(clearFields));
        return p;
    }
    /// The template of a filter card's buttons.
    DocNode& filterButton(SceneDoc& doc, const std::string& name, const std::string& type) {
        DocNode& t = doc.addTemplate(name);
        labelledButton(t, 180, 80, kPager, "", 28);
        t.add(type);
        return t;
    }

private:
    BundlePlan& m_plan;
};

} // namespace bookpack
