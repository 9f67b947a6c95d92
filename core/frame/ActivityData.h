#pragma once
// ActivityData: the stored state of one lesson entry. The lesson record holds one per entry; an open
// activity shares its entry with the engine, which changes it in place.

#include <string>

struct ActivityData {
    std::string sceneID; // key of the entry within the lesson
    std::string name;    // title
    int score = 0;
    int totalScore = 0;
    int attempts = 0;
    bool isChecked = false;   // judged, and not restarted since
    bool isCompleted = false; // full marks, or the part's own completion condition
    bool isActivity = false;
    bool infoShow = false; // the instruction bubble was shown once
    bool showOnScore = false;

    bool operator==(const ActivityData&) const = default;

    template <class V>
    void fields(V& v) {
        v("sceneID", sceneID);
        v("name", name);
        v("score", score);
        v("totalScore", totalScore);
        v("attempts", attempts);
        v("isChecked", isChecked);
        v("isCompleted", isCompleted);
        v("isActivity", isActivity);
        v("infoShow", infoShow);
        v("showOnScore", showOnScore);
    }
};
