/*
 * Makes two component types known to the runtime by the names scene documents use.
 */
#include "lessons/setup/SetupComponents.h"

#include "lessons/setup/LessonSetup.h"
#include "lessons/setup/SceneData.h"
#include "runtime/scene/Fields.h"

void registerSetupComponents() {
    rt::registerComponent<LessonSetup>("LessonSetup");
    rt::registerComponent<SceneData>("SceneData");
}
