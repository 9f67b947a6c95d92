#pragma once
// The one frame event beyond the catalogue: the strip may appear after the engine published its score
// (it lives in the template scene, which loads after the activity), so on appearing it asks for it again.

#include "core/events/CustomEvent.h"

struct ScoreRequestEvent : CustomEvent {};
