/*
 * Registers the frame's three component types with the runtime, each under a string equal to its
 * class name.
 */
#include "core/frame/FrameComponents.h"

#include "core/frame/ControlPanel.h"
#include "core/frame/CorrectKnob.h"
#include "core/frame/SwitchPanel.h"
#include "runtime/scene/Fields.h"

void registerFrameComponents() {
    rt::registerComponent<ControlPanel>("ControlPanel");
    rt::registerComponent<SwitchPanel>("SwitchPanel");
    rt::registerComponent<CorrectKnob>("CorrectKnob");
}
