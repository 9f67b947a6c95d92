#pragma once
// The video library: a strip of thumbnails for one category ("Video" or "GVideo"), the player with its
// controls, time label, seek bar, full screen, auto-hiding bars and the stereoscopic switch. Thumbnails
// of videos that are not installed are faded and disabled; the first installed one plays at once.
//
// The single instances (VideoControllersScript, SetThumbs, BarController, ProgressHandler) are set when
// each is created and used by the others on the same screen.

#include <string>
#include <vector>

#include "lessons/navigation/Navigation.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"
#include "runtime/video/MediaPlayer.h"

/// A book-menu button that chooses the category the library shows next.
class SetVideoCategory : public ClickControl {
public:
    std::string currentVideoCategory = "Video";
    void Click();
    void OnClick() override { Click(); }
    template <class V>
    void fields(V& v) {
        v("currentVideoCategory", currentVideoCategory);
    }
};

class VideoControllersScript : public rt::Component {
public:
    static VideoControllersScript* Instance() { return s_instance.get(); }
    static inline std::string videoCategory = "Video";

    rt::Ref<rt::Button> playBtn, pauseBtn, nextVideoBtn, previousVideoBtn, StereoscopicBtn, zoomIn, zoomOut;
    rt::Ref<rt::Node> subsSwitchBtn, subsPanel, playButton, pauseButton, contentGameObject, myVideoPlayer;
    rt::Ref<rt::Image> myVideoPlayerProjector;
    rt::Ref<rt::Text> timeProgress;
    bool autoPlayNext = true;
    bool isCompleted = false;
    bool isFullScreen = false;
    bool IsPaused = false;
    std::string previousPlayingVideoName;
    rt::Vec2 initialSize, initialPosition;

    void SetVideoPlayer();
    void OnPlayClick();
    void OnPauseClick();
    void OnPreviousClick();
    void OnNextClick();
    void StereoscopicClick();
    void FullScreen();
    void ExitFullScreen();
    void OnVideoComplete();

    rt::MediaPlayer* player() const;
    /// The data folder's files of the current video, empty when none is installed.
    std::string currentFile() const;
    std::string currentStereoFile() const;

    template <class V>
    void fields(V& v) {
        v("playBtn", playBtn);
        v("pauseBtn", pauseBtn);
        v("nextVideoBtn", nextVideoBtn);
        v("previousVideoBtn", previousVideoBtn);
        v("StereoscopicBtn", StereoscopicBtn);
        v("zoomIn", zoomIn);
        v("zoomOut", zoomOut);
        v("subsSwitchBtn", subsSwitchBtn);
        v("subsPanel", subsPanel);
        v("playButton", playButton);
        v("pauseButton", pauseButton);
        v("contentGameObject", contentGameObject);
        v("myVideoPlayer", myVideoPlayer);
        v("myVideoPlayerProjector", myVideoPlayerProjector);
        v("timeProgress", timeProgress);
        v("autoPlayNext", autoPlayNext);
    }
    static void methods(rt::MethodList<VideoControllersScript>& m);

    /// The opening steps (subtitle controls by category, the projector's place, the bindings); once.
    void open();

protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

private:
    bool m_opened = false;
    rt::Routine timeRoutine();
    rt::Routine highlightRoutine();
    rt::Routine stereoscopicRoutine();
    void restartSubtitles();

    static inline rt::Ref<VideoControllersScript> s_instance;
};

/// One thumbnail of the strip.
class thumbContainer : public rt::Component {
public:
    rt::Ref<rt::Image> thumbBack, videoThumb;
    rt::Ref<rt::Text> videoTitle;
    template <class V>
    void fields(V& v) {
        v("thumbBack", thumbBack);
        v("videoThumb", videoThumb);
        v("videoTitle", videoTitle);
    }
};

class SetThumbs : public rt::Component {
public:
    static SetThumbs* Instance() { return s_instance.get(); }

    rt::Ref<rt::Node> thumbContainer; // the template
    std::vector<rt::Asset<rt::Sprite>> VideoThumbs, GVideoThumbs;
    std::vector<rt::Asset<rt::Sprite>> thumbsArray;
    std::vector<std::string> downloadedVideos;
    int currentPlayingVideoNumber = -1;

    void OnThumbClick(const std::string& name);
    /// The name of the video playing (or chosen), empty when none is installed.
    std::string currentName() const;
    bool isLast() const { return currentPlayingVideoNumber + 1 >= int(downloadedVideos.size()); }

    template <class V>
    void fields(V& v) {
        v("thumbContainer", thumbContainer);
        v("VideoThumbs", VideoThumbs);
        v("GVideoThumbs", GVideoThumbs);
    }

protected:
    void onCreated() override;
    void onStart() override;

private:
    static inline rt::Ref<SetThumbs> s_instance;
};

/// Bars that hide after `timeToHide` seconds and come back on a tap of the video area (this node).
class BarController : public rt::Component, public rt::PointerClickHandler {
public:
    static BarController* Instance() { return s_instance.get(); }

    rt::Ref<rt::Node> topBar, controlBar, controlBarVideoPlayer;
    float timeToHide = 3;
    bool isVisible = true;

    void show();
    void hide();
    void onPointerClick(rt::PointerEventData& e) override;

    template <class V>
    void fields(V& v) {
        v("topBar", topBar);
        v("controlBar", controlBar);
        v("controlBarVideoPlayer", controlBarVideoPlayer);
        v("timeToHide", timeToHide);
    }
    static void methods(rt::MethodList<BarController>& m) {
        m("show", &BarController::show);
        m("hide", &BarController::hide);
    }

protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

private:
    rt::Routine hideLater();
    void moveBars(bool visible);
    static inline rt::Ref<BarController> s_instance;
    rt::RoutineHandle m_wait;
};

/// The seek bar: follows the player's position; a press seeks there.
class ProgressHandler : public rt::Component {
public:
    static ProgressHandler* Instance() { return s_instance.get(); }

    rt::Ref<rt::Node> videoPlayer;
    rt::Ref<rt::Slider> mySlider;

    void OnSliderChangePosition();
    void OnSliderValueChange();

    template <class V>
    void fields(V& v) {
        v("videoPlayer", videoPlayer);
        v("mySlider", mySlider);
    }

protected:
    void onCreated() override;
    void onStart() override;
    void onUpdate() override;

private:
    static inline rt::Ref<ProgressHandler> s_instance;
};

/// The player's volume follows an audio source whose volume follows the music setting; muted is silent.
class UpdateVideoVolume : public rt::Component {
public:
    rt::Ref<rt::MediaPlayer> uvp;
    rt::Ref<rt::AudioSource> audiosource;
    template <class V>
    void fields(V& v) {
        v("uvp", uvp);
        v("audiosource", audiosource);
    }

protected:
    void onStart() override { apply(); }
    void onUpdate() override { apply(); }

private:
    void apply();
};

/// Shown only on the platforms flagged; hidden when both it and the book are flagged EMBEDDED_ASSETS.
/// This desktop build counts as the desktop platforms (windows, macOS).
class PlatformHandleVisible : public rt::Component {
public:
    bool windows = false, macOS = false, iOS = false, android = false, EMBEDDED_ASSETS = false;
    template <class V>
    void fields(V& v) {
        v("windows", windows);
        v("macOS", macOS);
        v("iOS", iOS);
        v("android", android);
        v("EMBEDDED_ASSETS", EMBEDDED_ASSETS);
    }

protected:
    void onStart() override;
};
