#pragma once
// Focusable: a hint for the keyboard focus on the few nodes the general rule gets wrong (see
// FocusNavigator.h for the rule). CancelHandler: what a popup does on Escape.

#include "runtime/scene/Component.h"

namespace rt {

class Focusable : public Component {
public:
    /// Never focused, though it takes pointer events (a backdrop, a decoration that reacts to taps).
    bool skip = false;
    /// Sorts before the reading order: lower first; nodes without a hint count as 0.
    int order = 0;
    /// Enter or Space picks the node up for a keyboard drag even though it also takes clicks.
    bool dragFirst = false;
    /// On a container: what takes focus inside it is read as one block, where the container stands in
    /// the reading order (a side list beside a large picture), and takes the container's `order`.
    bool group = false;

    template <class V>
    void fields(V& v) {
        v("skip", skip);
        v("order", order);
        v("dragFirst", dragFirst);
        v("group", group);
    }
};

/// A component on a popup (or a panel shown over a screen) that closes on Escape, as its close or
/// cancel button would. Escape goes to the topmost one; true means it was taken (also when the popup
/// chose to stay, like a progress notice), so the key does not quit or go back as well.
class CancelHandler {
public:
    virtual ~CancelHandler() = default;
    virtual bool onCancel() = 0;
};

} // namespace rt
