#pragma once
/// Registers LessonSetup and SceneData for scene documents.
void registerSetupComponents();
