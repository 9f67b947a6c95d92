#pragma once
// Automatic layout: layout groups place and size their children, a content size fitter sizes its own
// node, and a layout element overrides what a child asks for. The UI runs the layout of every canvas each
// frame before drawing; rebuildLayoutImmediate() runs it at once for one subtree.
//
// Each axis is done in two steps: sizes are gathered bottom-up (min, preferred, flexible), then set
// top-down. Widths come first, so a wrapping text asks for its height at its final width.
// Positions inside a group are measured from its upper left corner, inside the padding.

#include <array>
#include <utility>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/scene/Component.h"

namespace rt {

struct AxisSizes {
    float min = 0, preferred = 0, flexible = 0;
};

/// A component that says how big it would like its node to be (Text, Image, layout groups).
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    /// axis 0: width, 1: height. Negative values mean "no opinion".
    virtual AxisSizes layoutSizes(int axis) const = 0;
};

/// The sizes a node offers a layout along `axis`: the largest of its sources, then its LayoutElement's
/// values where set.
AxisSizes layoutSizesOf(const Node& node, int axis);
/// The node's preferred size (max of min and preferred) along an axis.
float preferredSizeOf(const Node& node, int axis);

/// Runs the layout of `root`'s subtree now (the root keeps its own size unless it fits its content).
void rebuildLayoutImmediate(Node& root);
/// The same for nodes already known to carry layout groups or fitters, in tree order (the UI system
/// keeps that list between frames).
void runLayout(const std::vector<Node*>& controllersInTreeOrder);
/// Whether a node carries a layout group or a content size fitter (enabled or not).
bool hasLayoutController(const Node& node);

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    template <class V>
    void fields(V& v) {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    template <class V>
    void fields(V& v) {
        v("ignoreLayout", ignoreLayout);
        v("minWidth", minWidth);
        v("minHeight", minHeight);
        v("preferredWidth", preferredWidth);
        v("preferredHeight", preferredHeight);
        v("flexibleWidth", flexibleWidth);
        v("flexibleHeight", flexibleHeight);
    }
};

class LayoutGroup : public Component, public LayoutSource {
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    template <class V>
    void fields(V& v) {
        v("padding", padding);
        v("childAlignment", childAlignment);
    }

    /// Gathers the group's own min, preferred and flexible size along `axis` from its children.
    virtual void calculate(int axis) = 0;
    /// Places (and where it controls them, sizes) the children along `axis`.
    virtual void arrange(int axis) = 0;
    AxisSizes layoutSizes(int axis) const override { return m_total[axis]; }

    /// Active children that take part (not ignoring layout), in order.
    std::vector<Node*> layoutChildren() const;
    /// Gathers the children and what sizes them, once per layout pass (runLayout calls it).
    void prepare();

protected:
    void onActivated() override;
    void onDeactivated() override;
    float alignmentOnAxis(int axis) const;
    /// Start of content of `required` size along the axis, after padding and alignment.
    float startOffset(int axis, float required) const;
    static void setChild(Node& child, int axis, float pos, float size);
    static void setChildPosition(Node& child, int axis, float pos);

    // The children of this pass with their size sources, looked up once instead of at every step.
    // Kept without allocating: a node has at most a few size sources (its text, image or group).
    struct Child {
        Node* node = nullptr;
        LayoutElement* element = nullptr;
        std::array<std::pair<LayoutSource*, Component*>, 4> sources{};
        int sourceCount = 0;
    };
    static AxisSizes sizesOf(const Child& c, int axis);
    std::vector<Child> m_children;
    AxisSizes m_total[2];
};

/// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    template <class V>
    void fields(V& v) {
        LayoutGroup::fields(v);
        v("spacing", spacing);
        v("childControlWidth", childControlWidth);
        v("childControlHeight", childControlHeight);
        v("childForceExpandWidth", childForceExpandWidth);
        v("childForceExpandHeight", childForceExpandHeight);
        v("reverseArrangement", reverseArrangement);
    }

    void calculate(int axis) override;
    void arrange(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

private:
    AxisSizes childSizes(const Child& child, int axis) const;
    bool m_vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Children in cells of one size, row by row (or column by column).
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    template <class V>
    void fields(V& v) {
        LayoutGroup::fields(v);
        v("cellSize", cellSize);
        v("spacing", spacing);
        v("startCorner", startCorner);
        v("startAxis", startAxis);
        v("constraint", constraint);
        v("constraintCount", constraintCount);
    }

    void calculate(int axis) override;
    void arrange(int axis) override;
};

/// Sizes its own node to what its content asks for.
class ContentSizeFitter : public Component {
public:
    enum class Fit { Unconstrained, MinSize, PreferredSize };
    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Unconstrained;

    template <class V>
    void fields(V& v) {
        v("horizontalFit", horizontalFit);
        v("verticalFit", verticalFit);
    }

    void fit(int axis);

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// Sets one axis of a node's size, whatever its anchors.
void setSizeOnAxis(Node& node, int axis, float size);

} // namespace rt
