#pragma once
// Moving decorations on an activity page, asked for by an option of the activity:
//
//   option: decoration = leaves          falling leaves
//   option: decoration = clouds, sun     drifting clouds and a sun crossing the sky
//   option: decoration = clock           a clock whose seconds hand ticks
//
// They lie behind the board and take no presses.

#include <string>
#include <vector>

#include "tools/bookpack/Activities.h"

namespace bookpack {

/// Takes the "decoration" option out of the activity (so its kind does not see it) into
/// `a.decorations`, reporting unknown or repeated names.
void takeDecorations(ActivitySource& a, const ActivityReport& report);
/// Lays out the activity's decorations in `layer`, a node stretched over the canvas, drawn behind the
/// title bar and the board.
void addDecorations(ActivityScene& s, DocNode& layer);
/// The component types the decorations use.
const std::vector<std::string>& decorationComponentTypes();

} // namespace bookpack
