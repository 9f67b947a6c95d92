#pragma once
// The lesson video activity: the lesson's video plays when the screen opens, with play, pause and stop,
// optional subtitles and an optional stereoscopic switch. At the end the activity counts as completed
// (one more attempt) and the lesson menu opens. Also the small play and pause scripts and VideoSetter,
// which plays a ready-made clip into an image.

#include <cstdint>
#include <memory>
#include <string>

#include "core/frame/ActivityData.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/video/MediaPlayer.h"

class SceneData;
class SubtitleDisplayer;

class VideoPlayerHandler : public rt::Component {
public:
    std::string lessonIndex;
    std::string videoPath;        // relative to the data folder; empty: "Lesson<k>/Video<k>.mp4"
    std::string stereoscopicPath; // relative to the data folder; empty: no switch
    SceneData* SD = nullptr;
    std::shared_ptr<ActivityData> activityData;
    rt::Ref<rt::Node> videoPlayer;
    rt::Ref<rt::Button> stereoscopicButton, pauseButton, playButton, stopButton;
    rt::Ref<rt::Text> subsText;

    /// The video's path inside the data folder.
    std::string VideoPath() const;
    std::string fullPath(const std::string& relative) const;
    rt::MediaPlayer* player() const;

    void OnPlayClick();
    void OnPauseClick();
    void OnStopClick();
    void OnVideoComplete();

    template <class V>
    void fields(V& v) {
        v("videoPath", videoPath);
        v("stereoscopicPath", stereoscopicPath);
        v("videoPlayer", videoPlayer);
        v("stereoscopicButton", stereoscopicButton);
        v("pauseButton", pauseButton);
        v("playButton", playButton);
        v("stopButton", stopButton);
        v("subsText", subsText);
    }
    static void methods(rt::MethodList<VideoPlayerHandler>& m);

protected:
    void onStart() override;
    void onDestroyed() override;
};

/// The activity's stereoscopic button: the other file at the same millisecond, black for half a second.
class VideoSwitch : public rt::Component {
public:
    rt::Ref<VideoPlayerHandler> videoPlayerHandler;
    rt::Ref<SubtitleDisplayer> subtitleDisplayer;
    rt::Ref<rt::Image> videoProjector;
    rt::Ref<rt::Node> playButton, pauseButton;
    std::int64_t currentTime = 0;

    void OnClick();

    template <class V>
    void fields(V& v) {
        v("videoPlayerHandler", videoPlayerHandler);
        v("subtitleDisplayer", subtitleDisplayer);
        v("videoProjector", videoProjector);
        v("playButton", playButton);
        v("pauseButton", pauseButton);
    }

protected:
    void onStart() override;

private:
    rt::Routine switchFile();
    bool m_switching = false;
};

class playVideoScript : public rt::Component {
public:
    rt::Ref<rt::MediaPlayer> videoPlayer;
    rt::Ref<rt::Node> pauseButton;
    template <class V>
    void fields(V& v) {
        v("videoPlayer", videoPlayer);
        v("pauseButton", pauseButton);
    }

protected:
    void onStart() override;
};

class pauseVideoScript : public rt::Component {
public:
    rt::Ref<rt::MediaPlayer> videoPlayer;
    rt::Ref<rt::Node> playButton;
    template <class V>
    void fields(V& v) {
        v("videoPlayer", videoPlayer);
        v("playButton", playButton);
    }

protected:
    void onStart() override;
};

/// Waits until the VideoPlayer on its node is prepared, puts its picture into `image` and plays.
class VideoSetter : public rt::Component {
public:
    rt::Ref<rt::Image> image;
    template <class V>
    void fields(V& v) {
        v("image", image);
    }

protected:
    void onCreated() override;

private:
    rt::Routine run();
};
