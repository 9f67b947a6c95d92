#pragma once
/// Registers the video screens' components (library, lesson activity, subtitles) for scene documents.
void registerVideoScreenComponents();
