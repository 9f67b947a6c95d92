#include "runtime/ui/CanvasGroup.h"

#include <algorithm>

#include "runtime/scene/Runtime.h"

namespace rt {

void CanvasGroup::setAlpha(float a) {
    alpha = std::clamp(a, 0.0f, 1.0f);
    if (Runtime::exists()) Runtime::current().markDirty();
}

bool groupsAllowInteraction(const Node& node) {
    for (const Node* n = &node; n; n = n->parent()) {
        for (auto* g : n->getAll<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

} // namespace rt
