#include "tools/bookpack/Activities.h"

#include <algorithm>

namespace bookpack {

// One builder per kind, each in activities/.
ActivityKind matchActivity();
ActivityKind mchoiceActivity();
ActivityKind mchoiceTextActivity();
ActivityKind wordsearchActivity();
ActivityKind unscrambleActivity();
ActivityKind unscrambleClickActivity();
ActivityKind wheelActivity();
ActivityKind dragdropActivity();
ActivityKind categoryActivity();
ActivityKind soccerActivity();
ActivityKind fishingActivity();
ActivityKind spaceCowActivity();
ActivityKind golfActivity();
ActivityKind crosswordActivity();
ActivityKind tickcrossActivity();

const std::vector<ActivityKind>& activityKinds() {
    static const std::vector<ActivityKind> kinds = {
        matchActivity(),      mchoiceActivity(),         mchoiceTextActivity(), wordsearchActivity(),
        unscrambleActivity(), unscrambleClickActivity(), wheelActivity(),       dragdropActivity(),
        categoryActivity(),   soccerActivity(),          fishingActivity(),     spaceCowActivity(),
        crosswordActivity(),  tickcrossActivity(),       golfActivity(),
    };
    return kinds;
}

const ActivityKind* findActivityKind(const std::string& name) {
    const auto& kinds = activityKinds();
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const ActivityKind& k) { return k.name == name; });
    return it == kinds.end() ? nullptr : &*it;
}

std::string ActivitySource::option(const std::string& key, const std::string& fallback) const {
    for (auto& [k, v] : options)
        if (k == key) return v;
    return fallback;
}

int ActivitySource::optionLine(const std::string& key) const {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].first == key) return optionLines[i];
    return line;
}

} // namespace bookpack
