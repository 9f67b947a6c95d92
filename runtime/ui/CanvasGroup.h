#pragma once
// CanvasGroup: opacity and interaction for a whole subtree. RectMask: clips a subtree to a rectangle
// (scroll views), for drawing and for pointer hits alike.

#include "runtime/scene/Component.h"

namespace rt {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    /// Off: selectables below count as not interactable.
    bool interactable = true;
    /// Off: nothing below takes pointer hits; the pointer sees through to what lies beneath.
    bool blocksRaycasts = true;
    /// On: groups above do not apply to this subtree.
    bool ignoreParentGroups = false;

    template <class V>
    void fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
        v("ignoreParentGroups", ignoreParentGroups);
    }

    void setAlpha(float a);

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// Whether the canvas groups above `node` (itself included) allow interaction.
bool groupsAllowInteraction(const Node& node);

class RectMask : public Component {
public:
    template <class V>
    void fields(V&) {}

protected:
    void onActivated() override;
    void onDeactivated() override;
};

} // namespace rt
