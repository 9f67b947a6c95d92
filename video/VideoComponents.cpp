/*
 * Ties the component classes of the video screens to the string names the runtime's registry knows
 * them by, after the runtime has registered its own video components. Each name equals its class
 * identifier, lower-case initials included, so a class renamed together with its string also
 * changes the name that scene documents have to use.
 */
#include "video/VideoComponents.h"

#include "runtime/scene/Fields.h"
#include "runtime/video/MediaPlayer.h"
#include "video/Subtitles.h"
#include "video/VideoActivity.h"
#include "video/VideoLibrary.h"

void registerVideoScreenComponents() {
    rt::registerVideoComponents();
    rt::registerComponent<SetVideoCategory>("SetVideoCategory");
    rt::registerComponent<VideoControllersScript>("VideoControllersScript");
    rt::registerComponent<thumbContainer>("thumbContainer");
    rt::registerComponent<SetThumbs>("SetThumbs");
    rt::registerComponent<BarController>("BarController");
    rt::registerComponent<ProgressHandler>("ProgressHandler");
    rt::registerComponent<UpdateVideoVolume>("UpdateVideoVolume");
    rt::registerComponent<PlatformHandleVisible>("PlatformHandleVisible");
    rt::registerComponent<VideoPlayerHandler>("VideoPlayerHandler");
    rt::registerComponent<VideoSwitch>("VideoSwitch");
    rt::registerComponent<playVideoScript>("playVideoScript");
    rt::registerComponent<pauseVideoScript>("pauseVideoScript");
    rt::registerComponent<VideoSetter>("VideoSetter");
    rt::registerComponent<SubtitleDisplayer>("SubtitleDisplayer");
    rt::registerComponent<startSubs>("startSubs");
    rt::registerComponent<SubsSwitch>("SubsSwitch");
}
