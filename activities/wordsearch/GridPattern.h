#pragma once
// GridPattern: which tiles a straight drag covers. Only rows and columns count, in either direction; a
// drag that leaves the start's row and column (a diagonal) keeps the last straight line it found.

#include <vector>

#include "core/events/Events.h"
#include "runtime/base/Math.h"

class GridPattern {
public:
    std::vector<NodeRef> returnList;
    bool reverse = false;
    std::vector<NodeRef> xList; // the last non-empty line

    /// The tiles (with LetterPress) between `start` and `end` on their common row or column, running
    /// from start to end; start equal to end gives the start tile alone. Without a common row or
    /// column: the last non-empty line, unchanged.
    std::vector<NodeRef> ReturnObjects(const std::vector<NodeRef>& tiles, rt::Vec2 start, rt::Vec2 end);
};
