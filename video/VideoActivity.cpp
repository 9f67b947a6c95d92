/*
 * Plays a lesson's video with its play, pause and stop buttons, and returns to the lesson menu
 * when it ends. VideoPlayerHandler chooses the file and starts it; VideoSwitch borrows its paths
 * and player to swap between the normal and stereoscopic files at the same position. Both restart
 * the subtitles after resuming, because the display routine ends whenever the player is not
 * playing. The smaller scripts swap a play and a pause button, or put a prepared video's texture
 * on an image.
 */
#include "video/VideoActivity.h"

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/ui/Sprite.h"
#include "settings/main/MainSettings.h"
#include "video/Subtitles.h"
#include "video/VideoPaths.h"

// Sections: VideoPlayerHandler - VideoSwitch - play and pause scripts - VideoSetter.

namespace {

void setShown(const rt::Ref<rt::Button>& button, bool shown) {
    if (rt::Button* b = button.get()) b->node().setActive(shown);
}

void setShown(const rt::Ref<rt::Node>& node, bool shown) {
    if (rt::Node* n = node.get()) n->setActive(shown);
}

} // namespace

// ---- VideoPlayerHandler ----

void VideoPlayerHandler::methods(rt::MethodList<VideoPlayerHandler>& m) {
    m("OnPlayClick", &VideoPlayerHandler::OnPlayClick);
    m("OnPauseClick", &VideoPlayerHandler::OnPauseClick);
    m("OnStopClick", &VideoPlayerHandler::OnStopClick);
}

std::string VideoPlayerHandler::VideoPath() const {
    return videoPath.empty() ? video::defaultLessonVideo(lessonIndex) : videoPath;
}

std::string VideoPlayerHandler::fullPath(const std::string& relative) const {
    MainSettings* s = MainSettings::Instance();
    return (s ? s->DEFAULT_PATH : std::string()) + "/" + relative;
}

rt::MediaPlayer* VideoPlayerHandler::player() const {
    rt::Node* n = videoPlayer.get();
    return n ? n->get<rt::MediaPlayer>() : nullptr;
}

void VideoPlayerHandler::onStart() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    std::string id = saves ? saves->lessonID : std::string();
    // Drops the first character, so an id "x12" gives "12". The empty case is kept apart because
    // substr(1) on an empty string throws. VideoPath() needs this value when no path is set, so it
    // must be ready before the file is chosen below.
    lessonIndex = id.empty() ? id : id.substr(1);
    rt::logInfo("videoPath = ", videoPath);
    SD = SceneData::find(runtime());
    activityData = SD ? SD->activityData : nullptr;
    auto bind = [this](const rt::Ref<rt::Button>& b, void (VideoPlayerHandler::*f)()) {
        if (rt::Button* button = b.get()) button->onClick.add([this, f] { (this->*f)(); }, this);
    };
    bind(playButton, &VideoPlayerHandler::OnPlayClick);
    bind(pauseButton, &VideoPlayerHandler::OnPauseClick);
    bind(stopButton, &VideoPlayerHandler::OnStopClick);
    rt::MediaPlayer* p = player();
    if (!p) return;
    std::string file = fullPath(VideoPath());
    rt::logInfo("video: playing ", file);
    // Not checked first: a missing file simply does not play (the player logs why).
    p->setPath(file);
    p->play();
    p->onEndReached.add([this] { OnVideoComplete(); }, this);
}

void VideoPlayerHandler::onDestroyed() {
    if (rt::MediaPlayer* p = player()) p->stop();
}

void VideoPlayerHandler::OnPlayClick() {
    if (rt::MediaPlayer* p = player()) p->play();
    // A pause or stop has ended the display routine, so it is started anew and picks up at the
    // player's current time.
    if (SubtitleDisplayer* d = SubtitleDisplayer::Instance()) d->StartSubs();
    setShown(playButton, false);
    setShown(stopButton, true);
    setShown(pauseButton, true);
}

void VideoPlayerHandler::OnPauseClick() {
    if (rt::MediaPlayer* p = player()) p->pause();
    setShown(playButton, true);
    setShown(pauseButton, false);
    setShown(stopButton, true);
}

void VideoPlayerHandler::OnStopClick() {
    // Cleared by hand, since the display routine leaves its last line standing when playback
    // halts.
    if (rt::Text* t = subsText.get()) t->setText("");
    if (rt::MediaPlayer* p = player()) {
        p->setTimeMs(1); // the first picture stays, unlike a stop that clears it
        p->pause();
    }
    setShown(playButton, true);
    setShown(pauseButton, false);
    setShown(stopButton, true);
}

void VideoPlayerHandler::OnVideoComplete() {
    // Each time the end is reached counts as one more attempt. Without activity data nothing is
    // recorded, but the menu is still loaded.
    if (activityData) {
        activityData->isCompleted = true;
        activityData->attempts += 1;
    }
    if (AssetBundleLoader* loader = AssetBundleLoader::Instance())
        loader->loadScene("LessonMenu", loader->LessonBundlePath, true);
}

// ---- VideoSwitch ----

void VideoSwitch::onStart() {
    VideoPlayerHandler* h = videoPlayerHandler.get();
    // The switch is of use only when the lesson has a second file, so without a stereoscopic path
    // its whole node is hidden.
    node().setActive(h && !h->stereoscopicPath.empty());
    if (rt::Button* b = get<rt::Button>()) b->onClick.add([this] { OnClick(); }, this);
}

void VideoSwitch::OnClick() {
    rt::Button* b = get<rt::Button>();
    // m_switching covers the whole routine, so a second click cannot start another switch while
    // the first is waiting for a file.
    if ((b && !b->interactable) || m_switching) return;
    startRoutine(switchFile());
}

// Remembers the position, loads the other file, then plays and seeks back to that position. If the
// player is missing it leaves before m_switching is set, so later clicks are still accepted.
rt::Routine VideoSwitch::switchFile() {
    VideoPlayerHandler* h = videoPlayerHandler.get();
    rt::MediaPlayer* p = h ? h->player() : nullptr;
    if (!p) co_return;
    m_switching = true;
    rt::Button* button = get<rt::Button>();
    setShown(playButton, false);
    setShown(pauseButton, true);
    if (button) button->setInteractable(false);
    co_await rt::until([p] { return p->isReady(); });
    auto restartSubs = [this] {
        if (SubtitleDisplayer* d = subtitleDisplayer.get()) d->StartSubs();
    };
    restartSubs();
    p->pause();
    // Read before setPath() replaces the file: a switch at 42000 ms resumes the other file at
    // 42000 ms.
    currentTime = p->timeMs();
    std::string stereo = h->fullPath(h->stereoscopicPath);
    std::string normal = h->fullPath(h->VideoPath());
    // The direction comes from the path the player holds, not from a stored flag. With the
    // stereoscopic file loaded this is false and the normal one is chosen.
    bool toStereo = p->path() != stereo;
    p->setPath(toStereo ? stereo : normal);
    co_await rt::until([p] { return p->isReady() || p->hasFailed(); });
    if (p->hasFailed()) {
        // The other file cannot play (its player said why): back to the one before at the same time.
        toStereo = !toStereo;
        p->setPath(toStereo ? stereo : normal);
        // Failure ends this wait too, so the button and m_switching are released even if neither
        // file plays. toStereo was flipped back above so that the mark's colour at the end matches
        // the file in the player.
        co_await rt::until([p] { return p->isReady() || p->hasFailed(); });
    }
    rt::Image* projector = videoProjector.get();
    // Black from before play() until half a second after the seek, which keeps the opening
    // pictures of the file out of sight while the position is restored.
    if (projector) projector->setColor(rt::Color::black());
    p->play();
    p->setTimeMs(currentTime);
    co_await rt::seconds(0.5f);
    if (button) button->setInteractable(true);
    if (projector) projector->setColor(rt::Color::white());
    // Restarted after the seek, so the display routine reads the restored time and not the start
    // of the file.
    restartSubs();
    // The mark is grey while the stereoscopic file is loaded and white for the normal one.
    if (rt::Button* mark = h->stereoscopicButton.get())
        if (rt::Image* img = mark->get<rt::Image>())
            img->setColor(toStereo ? rt::Color::bytes(116, 116, 116) : rt::Color::white());
    m_switching = false;
}

// ---- play and pause scripts ----

void playVideoScript::onStart() {
    if (rt::Button* b = get<rt::Button>())
        b->onClick.add(
            [this] {
                if (rt::MediaPlayer* p = videoPlayer.get()) p->play();
                // The script sits on the play button itself: it hides its own node and shows the
                // pause button, whose script does the reverse, so one of the two is on screen at a
                // time.
                node().setActive(false);
                setShown(pauseButton, true);
            },
            this);
}

void pauseVideoScript::onStart() {
    if (rt::Button* b = get<rt::Button>())
        b->onClick.add(
            [this] {
                node().setActive(false);
                setShown(playButton, true);
                if (rt::MediaPlayer* p = videoPlayer.get()) p->pause();
            },
            this);
}

// ---- VideoSetter ----

void VideoSetter::onCreated() {
    startRoutine(run());
}

rt::Routine VideoSetter::run() {
    rt::VideoPlayer* p = get<rt::VideoPlayer>();
    if (!p) co_return;
    // The texture is read only once the player reports itself prepared, and the sprite is in place
    // before the first play().
    co_await rt::until([p] { return p->isPrepared(); });
    if (rt::Image* img = image.get()) img->setSprite(rt::Sprite::fromTexture(p->texture()));
    p->play();
    co_await rt::until([p] { return !p->isPlaying(); });
}
