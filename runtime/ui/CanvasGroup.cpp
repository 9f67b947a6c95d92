/*
 * Marks changes to groups and masks for redrawing, and answers whether a node may be interacted
 * with by walking up its ancestors.
 */
#include "runtime/ui/CanvasGroup.h"

#include <algorithm>

#include "runtime/scene/Runtime.h"
#include "runtime/ui/Graphic.h"

namespace rt {

void CanvasGroup::setAlpha(float a) {
    alpha = std::clamp(a, 0.0f, 1.0f);
    if (Runtime::exists()) Runtime::current().markDirty();
}

void CanvasGroup::onActivated() {
    markChanged();
}
void CanvasGroup::onDeactivated() {
    markChanged();
}
void RectMask::onActivated() {
    markChanged();
}
void RectMask::onDeactivated() {
    markChanged();
}

bool groupsAllowInteraction(const Node& node) {
    for (const Node* n = &node; n; n = n->parent()) {
        for (auto* g : n->getAll<CanvasGroup>()) {
            if (!g->enabled()) continue;
            // Tested before ignoreParentGroups, so a group with both set still blocks; ignoring
            // parents only ends the climb.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

} // namespace rt
