#pragma once
// Small helpers shared by the exercises and the framework: shuffling, swapping, first-letter case,
// and the opacity of an image.

#include <string>
#include <utility>
#include <vector>

#include "runtime/base/Random.h"

namespace rt {
class Node;
}

class ExtensionManager {
public:
    /// Uniform shuffle in place (Fisher-Yates on the runtime's shared generator).
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        int n = int(list.size());
        for (int i = 0; i < n; ++i) {
            int j = rt::random::range(i, n); // i..n-1
            if (i != j) std::swap(list[size_t(i)], list[size_t(j)]);
        }
    }

    template <class T>
    static void Swap(std::vector<T>& list, int i, int j) {
        std::swap(list[size_t(i)], list[size_t(j)]);
    }

    /// The first character in upper case, the rest untouched ("apple" -> "Apple", "άλογο" -> "Άλογο").
    static std::string UppercaseFirst(const std::string& s);
    static std::string LowercaseFirst(const std::string& s);

    /// The image on `node` keeps its colour and gets opacity `alpha` (0..1). Nothing without an image.
    static void SetAlpha(rt::Node& node, float alpha);
};
