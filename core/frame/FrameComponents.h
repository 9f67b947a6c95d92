#pragma once
// The activity frame's components, for scene documents.

/// Registers ControlPanel, SwitchPanel and CorrectKnob (MainManager is abstract: engines register).
void registerFrameComponents();
