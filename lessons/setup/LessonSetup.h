#pragma once
// LessonSetup (on a lesson menu): declares the lesson to the bookkeeping and the loader, and creates the
// lesson's progress record on its first opening. An existing record is left as it is: progress survives.

#include <string>
#include <vector>

#include "lessons/setup/LessonData.h"
#include "runtime/scene/Component.h"

class LessonSetup : public rt::Component {
public:
    std::string lessonID;
    std::string bundlePath; // relative to the data folder
    std::string lessonTitle;
    std::vector<LessonObject> lessonObjects;
    /// Entries with isActivity in the lesson opened last.
    static inline int numOfActs = 0;
    LessonData lessonData;

    template <class V>
    void fields(V& v) {
        v("lessonID", lessonID);
        v("bundlePath", bundlePath);
        v("lessonTitle", lessonTitle);
        v("lessonObjects", lessonObjects);
    }

protected:
    void onCreated() override;
};
