#pragma once
// Text: a string drawn in the node's rectangle with a font, size, colour, one of nine alignments,
// optional word wrapping, and rich-text colour and size tags. Measurement (preferred size, where each
// character is and on which line) reads the same layout the widget draws, so the two always agree.
//
// Characters are counted in the text without its tags, spaces and line breaks included.

#include <string>
#include <string_view>

#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/text/TextLayout.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Layout.h"

namespace rt {

class Text : public Graphic, public LayoutSource {
public:
    Text();

    std::string text;
    Asset<FontFace> font; // none: DejaVu Sans
    float fontSize = 24;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true; // off: lines run past the rectangle
    bool richText = true;
    float lineSpacing = 1;
    /// Above 0: a text too big for its rectangle shrinks, down to this size, before it wraps.
    float minFontSize = 0;

    template <class V>
    void fields(V& v) {
        Graphic::fields(v);
        v("text", text);
        v("font", font);
        v("fontSize", fontSize);
        v("bold", bold);
        v("alignment", alignment);
        v("wrap", wrap);
        v("richText", richText);
        v("lineSpacing", lineSpacing);
        v("minFontSize", minFontSize);
    }

    void setText(std::string s);
    const std::string& getText() const { return text; }

    /// The style the text is laid out with.
    TextStyle style() const;
    /// The layout as drawn, in the node's rectangle.
    const TextLayout& layout() const;
    /// Any string laid out with this text's settings in a rectangle `width` wide, at its own size.
    TextLayout measure(std::string_view s, float width) const;

    /// Width of the widest line when only line breaks break lines.
    float preferredWidth() const { return layout().preferredWidth; }
    /// Height of the lines as wrapped at the rectangle's width.
    float preferredHeight() const { return layout().preferredHeight; }
    int characterCount() const { return int(layout().chars.size()); }
    int lineCount() const { return int(layout().lines.size()); }
    /// Pen position of character `index` on its baseline (index == count: after the last character).
    Vec2 characterPosition(int index) const;
    int lineOfCharacter(int index) const;

    void draw(Renderer& renderer, const Mat4& world, float alpha) override;
    using Graphic::visualHash;
    uint64_t visualHash(RectF rect) const override;
    AxisSizes layoutSizes(int axis) const override;

private:
    uint64_t layoutKey(RectF rect) const;
    const TextLayout* sharpLayout(float scale);
    mutable TextLayout m_layout;
    TextLayout m_sharp; // the layout at screen pixel size, for a scaled canvas
    uint64_t m_sharpKey = 0;
    mutable uint64_t m_layoutKey = 0;
    mutable bool m_hasLayout = false;
};

} // namespace rt
