// Matching pairs: tiles of two kinds (pictures or English words, English or Greek words) shuffled on a
// board; finished pairs fly into a strip at the board's right.

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"

namespace bookpack {

ActivityKind matchActivity() {
    ActivityKind kind;
    kind.name = "match";
    kind.componentTypes = {"Match", "MatchArtGallery", "Single", "Pair", "PairContainer", "hidder"};
    kind.check = [](const Lesson&, const ActivitySource& s, const ActivityReport&) {
        return int(s.items.size());
    };
    kind.build = [](ActivityScene&) {};
    return kind;
}

} // namespace bookpack
