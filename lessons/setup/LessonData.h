#pragma once
// A lesson's entries as configured on its menu (LessonObject) and its stored progress record (LessonData,
// under lesson id + ".Info").

#include <string>
#include <vector>

#include "core/frame/ActivityData.h"

struct LessonObject {
    std::string sceneID; // the entry's scene: "Act" and its number for activities
    std::string name;
    int total = 0;
    bool isActivity = false;
    bool showOnScore = false;

    template <class V>
    void fields(V& v) {
        v("sceneID", sceneID);
        v("name", name);
        v("total", total);
        v("isActivity", isActivity);
        v("showOnScore", showOnScore);
    }
};

struct LessonData {
    std::vector<ActivityData> data; // in the order of the lesson's configuration

    template <class V>
    void fields(V& v) {
        v("data", data);
    }
};

/// The key of a lesson's record.
inline std::string lessonInfoKey(const std::string& lessonID) {
    return lessonID + ".Info";
}
