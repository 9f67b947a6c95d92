// Layout groups, content size fitters and the two-step layout pass.
//
// Sections: sizes of a node, the pass, group helpers, rows and columns, grid, fitter.

#include "runtime/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "runtime/ui/Graphic.h"

namespace rt {

namespace {
float axisOf(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
// Takes null, so the result of a get<>() lookup can be passed straight in.
bool usable(const Component* c) {
    return c && c->enabled() && !c->isDestroying();
}
} // namespace

// --- sizes of a node ---

namespace {
// A template so that it reads both the vector from sourcesOf() and the fixed array in
// LayoutGroup::Child. `count` is passed separately because that array may be only partly filled.
template <class Sources>
AxisSizes combine(const Sources& sources, int count, const LayoutElement* e, int axis) {
    // The totals start at zero and only grow here, so a source's negative "no opinion" changes
    // nothing: a grid's flexible of -1 leaves 0.
    AxisSizes s;
    for (int i = 0; i < count; ++i) {
        auto [source, component] = sources[size_t(i)];
        if (!usable(component)) continue;
        AxisSizes o = source->layoutSizes(axis);
        s.min = std::max(s.min, o.min);
        s.preferred = std::max(s.preferred, o.preferred);
        s.flexible = std::max(s.flexible, o.flexible);
    }
    if (usable(e)) {
        float min = axis == 0 ? e->minWidth : e->minHeight;
        float pref = axis == 0 ? e->preferredWidth : e->preferredHeight;
        float flex = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        // A set value replaces what the sources asked for, even when it is smaller: a minWidth of
        // 20 beats a source's 50. Zero counts as set; only negative values leave the sources'
        // result alone.
        if (min >= 0) s.min = min;
        if (pref >= 0) s.preferred = pref;
        if (flex >= 0) s.flexible = flex;
    }
    return s;
}

std::vector<std::pair<LayoutSource*, Component*>> sourcesOf(const Node& node) {
    std::vector<std::pair<LayoutSource*, Component*>> out;
    for (int i = 0; i < node.componentCount(); ++i)
        if (auto* source = dynamic_cast<LayoutSource*>(node.component(i)))
            out.emplace_back(source, node.component(i));
    return out;
}
} // namespace

// Looks the sources up afresh, so it also works for nodes that no group has prepared, as the
// fitter needs.
AxisSizes layoutSizesOf(const Node& node, int axis) {
    auto sources = sourcesOf(node);
    return combine(sources, int(sources.size()), node.get<LayoutElement>(), axis);
}

AxisSizes LayoutGroup::sizesOf(const Child& c, int axis) {
    return combine(c.sources, c.sourceCount, c.element, axis);
}

// Caches raw pointers to the child nodes and their components. runLayout() refreshes them once
// before the first axis, and calculate() and arrange() then read the same list for both axes, so
// those components must stay alive until the pass ends.
void LayoutGroup::prepare() {
    m_children.clear();
    for (int i = 0; i < node().childCount(); ++i) {
        Node* c = node().child(i);
        if (!c->activeSelf() || c->isDestroying()) continue;
        auto* e = c->get<LayoutElement>();
        // A disabled LayoutElement does not take its child out of the layout. It is still stored
        // below, but combine() checks it again and then ignores its values.
        if (usable(e) && e->ignoreLayout) continue;
        Child child;
        child.node = c;
        child.element = e;
        // The scan ends when the fixed array is full, so the index below cannot run past it.
        for (int k = 0; k < c->componentCount() && child.sourceCount < int(child.sources.size()); ++k)
            if (auto* source = dynamic_cast<LayoutSource*>(c->component(k)))
                child.sources[size_t(child.sourceCount++)] = {source, c->component(k)};
        m_children.push_back(child);
    }
}

float preferredSizeOf(const Node& node, int axis) {
    AxisSizes s = layoutSizesOf(node, axis);
    return std::max(s.min, s.preferred);
}

void setSizeOnAxis(Node& node, int axis, float size) {
    Vec2 s = node.size();
    if (axis == 0)
        s.x = size;
    else
        s.y = size;
    node.setSize(s);
}

// --- the pass ---

namespace {
// A parent is added before its children. runLayout() depends on this order: forwards it walks
// top-down, backwards bottom-up. An inactive or dying node ends the walk for its whole subtree.
void collectControllers(Node& n, std::vector<Node*>& out) {
    if (!n.activeInHierarchy() || n.isDestroying()) return;
    if (hasLayoutController(n)) out.push_back(&n);
    for (int i = 0; i < n.childCount(); ++i)
        collectControllers(*n.child(i), out);
}
} // namespace

bool hasLayoutController(const Node& n) {
    for (int i = 0; i < n.componentCount(); ++i) {
        Component* c = n.component(i);
        if (dynamic_cast<LayoutGroup*>(c) || dynamic_cast<ContentSizeFitter*>(c)) return true;
    }
    return false;
}

// Children are gathered for all groups first, then each axis is finished before the next one
// starts. Height depends on this: a flexible grid counts its rows from the width that the first
// round has set.
void runLayout(const std::vector<Node*>& order) {
    for (Node* n : order)
        if (auto* g = n->get<LayoutGroup>(); usable(g) && n->activeInHierarchy()) g->prepare();
    for (int axis = 0; axis < 2; ++axis) {
        // Backwards, so a nested group has its totals ready when the group above reads them
        // through layoutSizes().
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (!(*it)->activeInHierarchy() || (*it)->isDestroying()) continue;
            if (auto* g = (*it)->get<LayoutGroup>(); usable(g)) g->calculate(axis);
        }
        for (Node* n : order) {
            if (!n->activeInHierarchy() || n->isDestroying()) continue;
            // The fitter goes before the group on the same node, so that arrange() spreads the
            // children over the fitted size and not the old one.
            if (auto* f = n->get<ContentSizeFitter>(); usable(f)) f->fit(axis);
            if (auto* g = n->get<LayoutGroup>(); usable(g)) g->arrange(axis);
        }
    }
}

void rebuildLayoutImmediate(Node& root) {
    std::vector<Node*> nodes; // our own: a layout source may rebuild another subtree meanwhile
    collectControllers(root, nodes);
    runLayout(nodes);
}

// --- group helpers ---

void LayoutGroup::onActivated() {
    markChanged();
}
void LayoutGroup::onDeactivated() {
    markChanged();
}
void ContentSizeFitter::onActivated() {
    markChanged();
}
void ContentSizeFitter::onDeactivated() {
    markChanged();
}

// Applies the same filter as prepare(), but to the tree as it is now and not to the cached list. A
// change to the rule for who takes part must be made in both.
std::vector<Node*> LayoutGroup::layoutChildren() const {
    std::vector<Node*> out;
    for (int i = 0; i < node().childCount(); ++i) {
        Node* c = node().child(i);
        if (!c->activeSelf() || c->isDestroying()) continue;
        if (auto* e = c->get<LayoutElement>(); usable(e) && e->ignoreLayout) continue;
        out.push_back(c);
    }
    return out;
}

// Relies on TextAnchor listing three columns per row, from upper left to lower right. MiddleRight
// is 5: 5 % 3 = 2 gives 1.0 across, and 5 / 3 = 1 gives 0.5 down.
float LayoutGroup::alignmentOnAxis(int axis) const {
    int a = int(childAlignment);
    return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

// `required` must not include the padding, which is added here. In a node 200 wide with 10 padding
// on both sides, centered content of 100 leaves a surplus of 80 and starts at 10 + 40 = 50.
// Content that is too large makes the surplus negative, so centered content then spills over on
// both sides.
float LayoutGroup::startOffset(int axis, float required) const {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    float available = axisOf(node().size(), axis);
    float surplus = available - (required + pad);
    return (axis == 0 ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

// Pins both anchors to the left or top edge, so that sizeDelta becomes the plain size and `pos` is
// the distance from that edge to the child's near side. Y grows upwards, hence the minus signs:
// pos 10, size 40 and pivot 0.5 give -10 - 20 = -30. The other axis keeps its values.
void LayoutGroup::setChild(Node& child, int axis, float pos, float size) {
    Vec2 amin = child.anchorMin(), amax = child.anchorMax(), ap = child.anchoredPosition(),
         sd = child.sizeDelta();
    if (axis == 0) {
        amin.x = amax.x = 0;
        sd.x = size;
        ap.x = pos + size * child.pivot().x;
    } else {
        amin.y = amax.y = 1;
        sd.y = size;
        ap.y = -pos - size * (1 - child.pivot().y);
    }
    child.setAnchors(amin, amax);
    child.setSizeDelta(sd);
    child.setAnchoredPosition(ap);
}

// The size is kept but the anchors are still pinned, so a child that was stretched with its parent
// now has its current size as a fixed one.
void LayoutGroup::setChildPosition(Node& child, int axis, float pos) {
    setChild(child, axis, pos, axisOf(child.size(), axis));
}

// --- rows and columns ---

AxisSizes HorizontalOrVerticalLayoutGroup::childSizes(const Child& child, int axis) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    AxisSizes s;
    // A child whose size the group does not control can neither shrink nor grow, so its current
    // size serves as both min and preferred.
    if (!control) {
        s.min = s.preferred = axisOf(child.node->size(), axis);
    } else {
        s = sizesOf(child, axis);
        s.preferred = std::max(s.min, s.preferred);
    }
    // Forced expansion gives a weight of at least 1; a child that asks for more keeps its larger
    // share.
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

void HorizontalOrVerticalLayoutGroup::calculate(int axis) {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    // True when `axis` is not the one the children are lined up on: width for a column, height for
    // a row. Across, the largest child decides; along, the children add up.
    bool across = m_vertical != (axis == 1);
    AxisSizes t{pad, pad, 0};
    const auto& children = m_children;
    for (const Child& c : children) {
        AxisSizes s = childSizes(c, axis);
        if (across) {
            t.min = std::max(t.min, s.min + pad);
            t.preferred = std::max(t.preferred, s.preferred + pad);
            t.flexible = std::max(t.flexible, s.flexible);
        } else {
            t.min += s.min + spacing;
            t.preferred += s.preferred + spacing;
            t.flexible += s.flexible;
        }
    }
    // The loop added one spacing per child, but n children have n - 1 gaps. Three children of 50
    // with spacing 10 and padding 20 give 20 + 180 - 10 = 190. An empty group stays at its
    // padding.
    if (!across && !children.empty()) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    t.preferred = std::max(t.min, t.preferred);
    m_total[axis] = t;
}

void HorizontalOrVerticalLayoutGroup::arrange(int axis) {
    float size = axisOf(node().size(), axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    float align = alignmentOnAxis(axis);
    bool across = m_vertical != (axis == 1);
    const size_t count = m_children.size();
    // Reversal changes only the order of placing; the totals do not depend on it.
    auto childAt = [&](size_t i) { return &m_children[reverseArrangement ? count - 1 - i : i]; };

    if (across) {
        float inner = size - pad;
        for (size_t i = 0; i < count; ++i) {
            const Child* c = childAt(i);
            AxisSizes s = childSizes(*c, axis);
            // With size 200 and padding 20, a child of min 20 and preferred 50 gets 50 if it is
            // not flexible and the full inner 180 if it is. A min above the inner size wins and
            // overflows. The inner max keeps the upper bound from dropping below the lower one,
            // which std::clamp requires; for the other bound childSizes() sees to that.
            float required = std::clamp(inner, s.min, s.flexible > 0 ? std::max(s.min, size) : s.preferred);
            float start = startOffset(axis, required);
            if (control) {
                setChild(*c->node, axis, start, required);
            } else {
                // `required` is only the cell here. The child keeps its size and is aligned
                // inside: 50 in a cell of 180, centered, moves by 65.
                float offsetInCell = (required - axisOf(c->node->size(), axis)) * align;
                setChildPosition(*c->node, axis, start + offsetInCell);
            }
        }
        return;
    }

    // Recompute the totals: a fitter above may have changed our size since they were gathered, and the
    // children's sizes along this axis are what they are now.
    calculate(axis);
    const AxisSizes& t = m_total[axis];
    float pos = axis == 0 ? padding.left : padding.top;
    float flexMultiplier = 0;
    // t.preferred already contains the padding, so this is really free space.
    float surplus = size - t.preferred;
    if (surplus > 0) {
        // With nobody to take the free space, the children are aligned as one block. The padding
        // is taken off because startOffset() adds it again. Otherwise the space is shared by
        // weight: 60 over weights 1 and 2 gives a multiplier of 20, so 20 and 40 extra.
        if (t.flexible == 0)
            pos = startOffset(axis, t.preferred - pad);
        else
            flexMultiplier = surplus / t.flexible;
    }
    // Says how far the children get from min towards preferred: totals of 100 and 200 in a size of
    // 150 give 0.5. Below the total min it stays 0 and the children overflow. The check avoids a
    // division by zero when both totals are equal.
    float minMaxLerp = 0;
    if (t.min != t.preferred) minMaxLerp = std::clamp((size - t.min) / (t.preferred - t.min), 0.0f, 1.0f);
    for (size_t i = 0; i < count; ++i) {
        const Child* c = childAt(i);
        AxisSizes s = childSizes(*c, axis);
        float childSize = lerp(s.min, s.preferred, minMaxLerp) + s.flexible * flexMultiplier;
        if (control) {
            setChild(*c->node, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - axisOf(c->node->size(), axis)) * align;
            setChildPosition(*c->node, axis, pos + offsetInCell);
        }
        // Advances by the cell and not by the child's own size, so children that are not
        // controlled still get evenly laid cells.
        pos += childSize + spacing;
    }
}

// --- grid ---

namespace {
// Rounds up, so a partly filled line counts: 7 children in lines of 3 need 3 lines.
int ceilDiv(int a, int b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}
} // namespace

void GridLayoutGroup::calculate(int axis) {
    int n = int(m_children.size());
    // At least 1, because it is used as a divisor below.
    int count = std::max(1, constraintCount);
    if (axis == 0) {
        // With no fixed count the grid can shrink to one column but prefers a roughly square
        // shape: 10 children give ceil(3.16) = 4 columns.
        int minCols = 1, prefCols = 1;
        if (constraint == Constraint::FixedColumnCount)
            minCols = prefCols = count;
        else if (constraint == Constraint::FixedRowCount)
            minCols = prefCols = std::max(1, ceilDiv(n, count));
        else
            prefCols = std::max(1, int(std::ceil(std::sqrt(double(n)))));
        float pad = padding.horizontal();
        m_total[0] = {pad + (cellSize.x + spacing.x) * float(minCols) - spacing.x,
                      pad + (cellSize.x + spacing.x) * float(prefCols) - spacing.x, -1};
    } else {
        int rows = 1;
        if (constraint == Constraint::FixedColumnCount) {
            rows = ceilDiv(n, count);
        } else if (constraint == Constraint::FixedRowCount) {
            rows = count;
        } else {
            float width = node().size().x;
            // The last cell in a row needs no gap after it, so one gap is added to the width: 320
            // with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding
            // errors from losing a column that fits exactly.
            int perRow = std::max(1, int(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                    (cellSize.x + spacing.x))));
            rows = ceilDiv(n, perRow);
        }
        float h = padding.vertical() + (cellSize.y + spacing.y) * float(rows) - spacing.y;
        m_total[1] = {h, h, -1};
    }
}

void GridLayoutGroup::arrange(int axis) {
    // Cells are placed once both sizes are known.
    if (axis == 0) return;
    int n = int(m_children.size());
    if (n == 0) return;
    Vec2 size = node().size();
    int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        cellsY = ceilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        cellsX = ceilDiv(n, cellsY);
    } else {
        // Counts cells as calculate() does for its rows, and yields at least one even when the
        // node is smaller than a cell.
        auto fit = [](float avail, float cell, float gap) {
            if (cell + gap <= 0) return INT_MAX;
            return std::max(1, int(std::floor((avail + gap + 0.001f) / (cell + gap))));
        };
        cellsX = fit(size.x - padding.horizontal(), cellSize.x, spacing.x);
        cellsY = fit(size.y - padding.vertical(), cellSize.y, spacing.y);
    }
    // Corner is laid out so that the remainder picks the right side and the quotient the lower
    // one: LowerLeft is 2, giving 0 and 1.
    int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
    // perMain is the length of a line along the start axis. The actual counts cover only cells in
    // use, so alignment works on the visible block: two children in a grid with room for five
    // columns are centered as two. The early return for n == 0 keeps the clamps' upper bounds at 1
    // or more.
    int perMain, actualX, actualY;
    if (startAxis == StartAxis::Horizontal) {
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, ceilDiv(n, perMain));
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, ceilDiv(n, perMain));
    }
    Vec2 required{float(actualX) * cellSize.x + float(actualX - 1) * spacing.x,
                  float(actualY) * cellSize.y + float(actualY - 1) * spacing.y};
    Vec2 start{startOffset(0, required.x), startOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == StartAxis::Horizontal) {
            x = i % perMain;
            y = i / perMain;
        } else {
            x = i / perMain;
            y = i % perMain;
        }
        // Mirrors inside the used block: with three columns in use, column 0 becomes 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        setChild(*m_children[size_t(i)].node, 0, start.x + (cellSize.x + spacing.x) * float(x), cellSize.x);
        setChild(*m_children[size_t(i)].node, 1, start.y + (cellSize.y + spacing.y) * float(y), cellSize.y);
    }
}

// --- fitter ---

void ContentSizeFitter::fit(int axis) {
    Fit f = axis == 0 ? horizontalFit : verticalFit;
    if (f == Fit::Unconstrained) return;
    // The group on this node, if there is one, is among the sources; its totals for this axis come
    // from the bottom-up step that has just run.
    AxisSizes s = layoutSizesOf(node(), axis);
    setSizeOnAxis(node(), axis, f == Fit::MinSize ? s.min : std::max(s.min, s.preferred));
}

} // namespace rt
