#pragma once
// Copies of templates. References inside a copy point into the copy; references to objects outside the
// template keep pointing where they did.

#include <memory>

#include "runtime/scene/Node.h"

namespace rt {

/// A detached copy of `original` and its subtree; nothing in it has run any moment yet.
std::unique_ptr<Node> cloneTree(const Node& original);

/// A copy under `parent` at `siblingIndex` (end when negative), keeping the template's local placement;
/// with no parent, a new root of the active scene. Every object of the copy is created and activated
/// before this returns (when its place is active); none of them starts before the next frame.
Node& instantiate(const Node& original, Node* parent = nullptr, int siblingIndex = -1);

} // namespace rt
