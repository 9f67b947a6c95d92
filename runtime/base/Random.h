#pragma once
// The one shared random generator. Not seeded by the application; tests may seed it.

#include <cstdint>

namespace rt::random {

/// Uniform integer in [min, max): the upper bound is exclusive. Returns min when max <= min.
int range(int min, int max);
/// Uniform float in [min, max]: both bounds inclusive.
float range(float min, float max);
/// Uniform float in [0, 1].
float value();

/// Makes the sequence repeatable. Only tests call this.
void seedForTests(uint64_t seed);

} // namespace rt::random
