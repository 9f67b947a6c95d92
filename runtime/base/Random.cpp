#include "runtime/base/Random.h"

#include <cmath>
#include <random>

namespace rt::random {

namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e{std::random_device{}()};
    return e;
}
} // namespace

int range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(engine());
}

float range(float min, float max) {
    if (max <= min) return min;
    // uniform_real_distribution is half-open; stepping the bound one ulp up makes max reachable.
    float hi = std::nextafter(max, max + 1.0f);
    float v = std::uniform_real_distribution<float>(min, hi)(engine());
    return v > max ? max : v;
}

float value() {
    return range(0.0f, 1.0f);
}

void seedForTests(uint64_t seed) {
    engine().seed(seed);
}

} // namespace rt::random
