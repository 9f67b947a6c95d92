/*
 * Walks a scene's JSON tree and collects the texts and sprite labels whose contrast with what lies
 * behind them is too low. Checker keeps the path from the root to the current node; from it,
 * background() blends the images beneath and veils() finds the covers drawn on top. report()
 * flattens these into two opaque colours, then compares contrastRatio() with neededContrast().
 * Colours must be blended before they are measured, because the luminance formula ignores alpha.
 */
#include "tools/bookpack/Contrast.h"

#include <cmath>
#include <cstdio>

#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

// Undoes the sRGB curve for one channel in 0..1, since luminance may only be summed in linear
// light: 0.5 becomes about 0.214.
float linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The weights add up to 1, so black gives 0 and white gives 1.
float luminance(rt::Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

/// `top` (with its alpha) over an opaque `below`.
rt::Color over(rt::Color top, rt::Color below) {
    rt::Color c = rt::lerp(below, top, std::clamp(top.a, 0.0f, 1.0f));
    // The result counts as opaque, so it can serve as `below` for the next layer.
    c.a = 1;
    return c;
}

rt::Color colourOf(const Json& j) {
    return {j.value("r", 1.0f), j.value("g", 1.0f), j.value("b", 1.0f), j.value("a", 1.0f)};
}

// Gives the fields of the first component of that type, or nullptr. The pointer leads into the
// scene itself, which must outlive it.
const Json* component(const Json& node, const char* type) {
    if (!node.contains("components")) return nullptr;
    for (const Json& c : node["components"])
        if (c.value("type", "") == type) return &c["fields"];
    return nullptr;
}

// True only for anchors (0,0) to (1,1) with neither a position nor a size key; even a position of
// zero makes the node count as not covering.
bool coversParent(const Json& node) {
    auto is = [&](const char* key, float v) {
        return node.contains(key) && node[key].size() == 2 && node[key][0] == v && node[key][1] == v;
    };
    return is("anchorMin", 0) && is("anchorMax", 1) && !node.contains("position") && !node.contains("size");
}

/// The colour an image shows: UI sprites are white shapes tinted by the image's colour.
rt::Color imageColour(const Json& image) {
    return image.contains("color") ? colourOf(image["color"]) : rt::Color::white();
}

std::string hex(rt::Color c) {
    // Room for "#", six digits and the terminating zero.
    char s[8];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", rt::toByte(c.r), rt::toByte(c.g), rt::toByte(c.b));
    return s;
}

class Checker {
public:
    Checker(const std::map<std::string, UiSprite>& sprites, std::vector<ContrastProblem>& out)
        : m_sprites(sprites), m_out(out) {}

    // Depth first, a node before its children. Inactive nodes are checked too; "active" only
    // matters for siblings that might lie beneath or above.
    void walk(const Json& node) {
        m_stack.push_back(&node);
        m_names.push_back(node.value("name", ""));
        if (const Json* t = component(node, "Text")) checkText(*t);
        if (const Json* img = component(node, "Image")) checkMark(*img);
        if (node.contains("children"))
            for (size_t i = 0; i < node["children"].size(); ++i) {
                // The root gets no index, so m_index is one shorter than m_stack: m_index[level -
                // 1] is the place of m_stack[level] among its parent's children.
                m_index.push_back(i);
                walk(node["children"][i]);
                m_index.pop_back();
            }
        m_stack.pop_back();
        m_names.pop_back();
    }

private:
    /// What lies beneath the node on top of the stack (not counting its own image), opaque.
    rt::Color background() const {
        std::vector<rt::Color> layers; // from the top down
        bool opaque = false;
        auto take = [&](rt::Color c) {
            layers.push_back(c);
            opaque = c.a >= 0.999f;
        };
        for (size_t level = m_stack.size() - 1; level > 0 && !opaque; --level) {
            const Json& parent = *m_stack[level - 1];
            size_t index = m_index[level - 1];
            // Earlier siblings are drawn beneath later ones, so going backwards meets the topmost
            // first. The parent's own image lies under all its children and is therefore taken
            // after them.
            for (size_t i = index; i-- > 0 && !opaque;) {
                const Json& sibling = parent["children"][i];
                if (!sibling.value("active", true) || !coversParent(sibling)) continue;
                if (const Json* img = component(sibling, "Image")) take(imageColour(*img));
            }
            if (opaque) break;
            if (const Json* img = component(parent, "Image")) take(imageColour(*img));
        }
        // An opaque last layer is the base and is left out of the blending below; otherwise the
        // paper is the base and all layers are blended. With layers {half-transparent, opaque},
        // the loop starts at index 0 and lays the first over the second.
        rt::Color c = opaque ? layers.back() : kPaper;
        c.a = 1;
        for (size_t i = layers.size() - (opaque ? 1 : 0); i-- > 0;)
            c = over(layers[i], c);
        return c;
    }

    /// Veils drawn over the node on top of the stack: later siblings that cover their parent whole, at
    /// every level, nearest first.
    std::vector<rt::Color> veils() const {
        std::vector<rt::Color> out;
        for (size_t level = m_stack.size() - 1; level > 0; --level) {
            const Json& parent = *m_stack[level - 1];
            for (size_t i = m_index[level - 1] + 1; i < parent["children"].size(); ++i) {
                const Json& sibling = parent["children"][i];
                if (!sibling.value("active", true) || !coversParent(sibling)) continue;
                if (const Json* img = component(sibling, "Image")) out.push_back(imageColour(*img));
            }
        }
        return out;
    }

    // Adds a problem if `ink` on the opaque `behind` is too weak once the veils are applied. Black
    // on white has 21:1, but under a half-transparent white veil the text turns mid-grey and the
    // ratio drops to about 3.98:1, too little for small text.
    void report(const std::string& text, rt::Color ink, rt::Color behind, float size, bool bold) {
        rt::Color seen = over(ink, behind);
        // A veil over the text (a tile's cover, say) tints the text and what lies behind it alike.
        for (rt::Color veil : veils()) {
            seen = over(veil, seen);
            behind = over(veil, behind);
        }
        float ratio = contrastRatio(seen, behind), needed = neededContrast(size, bold);
        // The small tolerance keeps rounding from failing a colour pair that sits exactly on the
        // limit.
        if (ratio + 1e-3f >= needed) return;
        std::string shown = text;
        // A text that is empty in the scene is named by its node path instead, such as
        // "Panel/Title".
        if (shown.empty())
            for (size_t i = 0; i < m_names.size(); ++i)
                shown += (i ? "/" : "") + m_names[i];
        m_out.push_back({shown, m_names, seen, behind, ratio, needed});
    }

    void checkText(const Json& t) {
        rt::Color ink = t.contains("color") ? colourOf(t["color"]) : rt::Color::bytes(50, 50, 50);
        float size = t.value("fontSize", 24.0f), floor = t.value("minFontSize", 0.0f);
        // Judged at the smallest size it may take.
        if (floor > 0 && floor < size) size = floor;
        report(t.value("text", ""), ink, background(), size, t.value("bold", false));
    }

    void checkMark(const Json& image) {
        auto it = m_sprites.find(image.value("sprite", ""));
        if (it == m_sprites.end() || it->second.mark.empty() || it->second.markAtRight) return;
        // A label drawn into the sprite: its ink on the sprite's white, both tinted by the image.
        const UiSprite& s = it->second;
        rt::Color tint = imageColour(image);
        rt::Color face = over(tint, background());
        rt::Color ink = s.ink * tint;
        // The label is judged as bold text at 0.34 of the sprite's height, so a height of 100
        // gives size 34.
        report(s.mark, ink, face, float(s.height) * 0.34f, true);
    }

    const std::map<std::string, UiSprite>& m_sprites;
    std::vector<ContrastProblem>& m_out;
    std::vector<const Json*> m_stack;
    std::vector<size_t> m_index;
    std::vector<std::string> m_names;
};

} // namespace

// The order of the arguments doesn't matter. The result runs from 1 for equal luminance to 1.05 /
// 0.05 = 21 for black and white.
float contrastRatio(rt::Color a, rt::Color b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Sizes are scaled from canvas units to window pixels first, so changing the default window scale
// can move a text across the large-text limit.
float neededContrast(float canvasSize, bool bold) {
    float pixelSize = canvasSize * kDefaultWindowScale;
    bool large = pixelSize >= 24 || (bold && pixelSize >= 18.66f);
    return large ? 3.0f : 4.5f;
}

std::string ContrastProblem::message() const {
    char ratios[64];
    std::snprintf(ratios, sizeof ratios, "contrast %.2f:1, needs %g:1", double(ratio), double(needed));
    return "\"" + text + "\" in " + hex(ink) + " on " + hex(background) + ": " + ratios;
}

// Problems come in walking order, "roots" before "templates"; a missing list is skipped. The
// checker's stacks are empty again after each root, so one root never counts as background or veil
// for another.
std::vector<ContrastProblem> contrastProblems(const Json& scene,
                                              const std::map<std::string, UiSprite>& sprites) {
    std::vector<ContrastProblem> out;
    Checker checker(sprites, out);
    for (const char* list : {"roots", "templates"})
        if (scene.contains(list))
            for (const Json& root : scene[list])
                checker.walk(root);
    return out;
}

} // namespace bookpack
