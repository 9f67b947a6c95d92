#pragma once
// SceneData (on the scene of every lesson entry): names the entry, loads its template scene beside it,
// and shares the entry's ActivityData with the entry's script; when the scene closes it writes the
// entry back into the lesson record.

#include <memory>
#include <string>

#include "lessons/setup/LessonData.h"
#include "runtime/scene/Component.h"

namespace rt {
class Runtime;
}

class SceneData : public rt::Component {
public:
    static constexpr const char* kTemplatesBundle = "Assets/templates";

    std::string lessonID;
    std::string sceneID;
    std::string templateName = "Templates"; // "template" in scene documents; empty for none
    bool enableSave = true;
    std::shared_ptr<ActivityData> activityData; // empty when the scene is not among the lesson's entries

    /// The load of the template scene, while it runs (a worker opens its bundle from the disk).
    rt::RoutineHandle templateLoad;

    /// The scene's single SceneData, for the entry's script before its first frame.
    static SceneData* find(rt::Runtime& runtime);
    /// True while the template scene is still on its way: what the template brings (the pager) may yet
    /// come, however long the disk takes.
    bool templatePending();

    template <class V>
    void fields(V& v) {
        v("template", templateName);
        v("enableSave", enableSave);
    }

protected:
    void onCreated() override;
    void onDestroyed() override;

private:
    LessonData lessonData;
};
