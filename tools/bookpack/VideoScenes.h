#pragma once
// The video screens: the book menu's library buttons with the "VideoLibrary" scene, and the board of a
// lesson's "Video" scene (its title bar and context come from the lesson's bundle builder).

#include "tools/bookpack/Scenes.h"

namespace bookpack {

class Ui;

/// The two category buttons on the book menu and the library scene, in the book menu's bundle.
void addVideoLibrary(BundlePlan& plan, Ui& ui, const Book& book, DocNode& menuCanvas);
/// The picture, controls, subtitles and stereoscopic switch of a lesson's video.
void lessonVideoBoard(BundlePlan& plan, Ui& ui, const Lesson& l, SceneDoc& doc, DocNode& canvas);

/// Application component types of the video screens (for the packer's document check).
inline const char* const kVideoTypes[] = {
    "SetVideoCategory", "VideoControllersScript", "thumbContainer",    "SetThumbs",
    "BarController",    "ProgressHandler",        "UpdateVideoVolume", "VideoPlayerHandler",
    "VideoSwitch",      "SubtitleDisplayer",      "SubsSwitch",        "startSubs",
    "MediaPlayer",      "CheckPartState",
};

} // namespace bookpack
