/*
 * Runs the library screen around a list of installed videos and an index into it. SetThumbs builds
 * the strip, collects the names whose file exists and picks the first. A thumbnail, previous, next
 * or the end of a video moves the index and calls SetVideoPlayer, which refreshes the buttons,
 * gives the player its file and starts playback with the label and highlight routines. Those
 * routines belong to one video, so each new choice stops them first. The seek bar, hiding bars and
 * volume work alongside, through Instance() or scene references.
 */
#include "video/VideoLibrary.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Layout.h"
#include "settings/main/MainSettings.h"
#include "video/Subtitles.h"
#include "video/VideoPaths.h"

// Sections: helpers - SetVideoCategory - VideoControllersScript (opening, choosing, play and pause,
// routines, full screen) - SetThumbs - BarController - ProgressHandler - UpdateVideoVolume -
// PlatformHandleVisible.

namespace {

std::string dataDir() {
    MainSettings* s = MainSettings::Instance();
    return s ? s->DEFAULT_PATH : std::string();
}

// The error_code overload makes a missing or unreachable path answer false instead of throwing. A
// directory of that name does not count either.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void setShown(const rt::Ref<rt::Node>& node, bool shown) {
    if (rt::Node* n = node.get()) n->setActive(shown);
}

void setShown(const rt::Ref<rt::Button>& button, bool shown) {
    if (rt::Button* b = button.get()) b->node().setActive(shown);
}

void setInteractable(const rt::Ref<rt::Button>& button, bool on) {
    if (rt::Button* b = button.get()) b->setInteractable(on);
}

void tintButton(const rt::Ref<rt::Button>& button, rt::Color c) {
    if (rt::Button* b = button.get())
        if (rt::Image* img = b->get<rt::Image>()) img->setColor(c);
}

void bind(const rt::Ref<rt::Button>& button, rt::Component* owner, std::function<void()> f) {
    if (rt::Button* b = button.get()) b->onClick.add(std::move(f), owner);
}

// Thumbnails are found by node name, which SetThumbs::onStart sets to the sprite's name. An empty
// name, as before the first video is chosen, gives null without a search.
thumbContainer* thumbNamed(rt::Node* content, const std::string& name) {
    if (!content) return nullptr;
    rt::Node* c = name.empty() ? nullptr : content->child(name);
    return c ? c->get<thumbContainer>() : nullptr;
}

} // namespace

// ---- SetVideoCategory ----

void SetVideoCategory::Click() {
    // The category is static, so the choice outlives the menu and is still there when the library
    // starts and reads it.
    VideoControllersScript::videoCategory = currentVideoCategory;
}

// ---- VideoControllersScript: opening ----

void VideoControllersScript::methods(rt::MethodList<VideoControllersScript>& m) {
    m("SetVideoPlayer", &VideoControllersScript::SetVideoPlayer);
    m("OnPlayClick", &VideoControllersScript::OnPlayClick);
    m("OnPauseClick", &VideoControllersScript::OnPauseClick);
    m("OnPreviousClick", &VideoControllersScript::OnPreviousClick);
    m("OnNextClick", &VideoControllersScript::OnNextClick);
    m("StereoscopicClick", &VideoControllersScript::StereoscopicClick);
    m("FullScreen", &VideoControllersScript::FullScreen);
    m("ExitFullScreen", &VideoControllersScript::ExitFullScreen);
    m("OnVideoComplete", &VideoControllersScript::OnVideoComplete);
}

void VideoControllersScript::onCreated() {
    // The first living instance keeps the role; another can take it only once that one is gone.
    if (!s_instance.alive()) s_instance = this;
}

void VideoControllersScript::onStart() {
    open();
}

void VideoControllersScript::open() {
    // Before the first frame, and before the thumbnails choose the first video, whichever starts first.
    if (m_opened) return;
    // Guards the bindings below: run twice, they would add each handler twice, and one press of
    // next could go from video 0 to video 2.
    m_opened = true;
    if (videoCategory != "Video") {
        setShown(subsSwitchBtn, false);
        setShown(subsPanel, false);
    }
    // Kept for ExitFullScreen, so it has to be read before FullScreen overwrites the size and
    // position.
    if (rt::Image* p = myVideoPlayerProjector.get()) {
        initialSize = p->node().sizeDelta();
        initialPosition = p->node().anchoredPosition();
    }
    bind(previousVideoBtn, this, [this] { OnPreviousClick(); });
    bind(nextVideoBtn, this, [this] { OnNextClick(); });
    bind(playBtn, this, [this] { OnPlayClick(); });
    bind(pauseBtn, this, [this] { OnPauseClick(); });
    bind(StereoscopicBtn, this, [this] { StereoscopicClick(); });
    bind(zoomIn, this, [this] { FullScreen(); });
    bind(zoomOut, this, [this] { ExitFullScreen(); });
    if (rt::MediaPlayer* p = player()) p->onEndReached.add([this] { OnVideoComplete(); }, this);
}

void VideoControllersScript::onDestroyed() {
    // The worker stops with the screen, not at the end of the file.
    if (rt::MediaPlayer* p = player()) p->stop();
}

rt::MediaPlayer* VideoControllersScript::player() const {
    rt::Node* n = myVideoPlayer.get();
    return n ? n->get<rt::MediaPlayer>() : nullptr;
}

// With no current video the empty name is returned as it is, so no path is built from it.
std::string VideoControllersScript::currentFile() const {
    SetThumbs* t = SetThumbs::Instance();
    std::string name = t ? t->currentName() : std::string();
    return name.empty() ? name : video::libraryFile(dataDir(), name, videoCategory);
}

std::string VideoControllersScript::currentStereoFile() const {
    SetThumbs* t = SetThumbs::Instance();
    std::string name = t ? t->currentName() : std::string();
    return name.empty() ? name : video::libraryStereoFile(dataDir(), name, videoCategory);
}

// ---- choosing a video ----

void VideoControllersScript::SetVideoPlayer() {
    SetThumbs* thumbs = SetThumbs::Instance();
    if (!thumbs) return;
    // previousPlayingVideoName still names the earlier video here and is replaced further down.
    // Reset later, the old thumbnail would be missed and keep its blue.
    if (thumbContainer* prev = thumbNamed(contentGameObject.get(), previousPlayingVideoName))
        if (rt::Image* back = prev->thumbBack.get()) back->setColor(rt::Color::white());
    tintButton(StereoscopicBtn, rt::Color::white());
    bool any = !thumbs->downloadedVideos.empty();
    if (any) setShown(StereoscopicBtn, fileExists(currentStereoFile()));
    // With three videos installed, index 0 allows only next and index 2 only previous. With none
    // the index is -1 and isLast() compares 0 >= 0, so both are disabled.
    setInteractable(previousVideoBtn, thumbs->currentPlayingVideoNumber > 0);
    setInteractable(nextVideoBtn, !thumbs->isLast());
    setShown(playButton, false);
    setShown(pauseButton, true);
    // Ends the earlier video's label, highlight and switch routines. It must come before the new
    // ones start below, or they would be stopped too.
    stopAllRoutines();
    // A stereoscopic switch stopped half-way leaves neither a dead button nor a black picture.
    setInteractable(StereoscopicBtn, true);
    if (rt::Image* projector = myVideoPlayerProjector.get()) projector->setColor(rt::Color::white());
    // Nothing is installed: leave before the player is given an empty path.
    if (!any) {
        setInteractable(pauseBtn, false);
        setShown(StereoscopicBtn, false);
        setShown(subsSwitchBtn, false);
        return;
    }
    previousPlayingVideoName = thumbs->currentName();
    startRoutine(highlightRoutine());
    if (rt::MediaPlayer* p = player()) p->setPath(currentFile());
    // Clears a pause left from the earlier video, so that OnPlayClick stops the player before
    // playing rather than resuming.
    IsPaused = false;
    OnPlayClick();
}

void VideoControllersScript::OnPreviousClick() {
    SetThumbs* t = SetThumbs::Instance();
    if (!t || t->currentPlayingVideoNumber <= 0) return;
    --t->currentPlayingVideoNumber;
    SetVideoPlayer();
}

void VideoControllersScript::OnNextClick() {
    // The bound is checked here as well as in the button's state, because timeRoutine also calls
    // this directly.
    SetThumbs* t = SetThumbs::Instance();
    if (!t || t->isLast()) return;
    ++t->currentPlayingVideoNumber;
    SetVideoPlayer();
}

// ---- play and pause ----

void VideoControllersScript::restartSubtitles() {
    if (SubtitleDisplayer* d = SubtitleDisplayer::Instance()) d->StartSubs();
}

void VideoControllersScript::OnPlayClick() {
    rt::MediaPlayer* p = player();
    if (!p) return;
    // After a pause, play() continues from the held place. Otherwise the player is stopped first,
    // so the file starts over.
    if (!IsPaused) p->stop();
    p->play();
    isCompleted = false;
    setShown(pauseButton, true);
    setShown(playButton, false);
    restartSubtitles();
    startRoutine(timeRoutine());
}

void VideoControllersScript::OnPauseClick() {
    if (rt::MediaPlayer* p = player()) p->pause();
    IsPaused = true;
    // The label routine ends here and OnPlayClick starts a new one. The thumbnail stays in
    // whichever shade of blue it had.
    stopAllRoutines();
    setShown(playButton, true);
    setShown(pauseButton, false);
}

void VideoControllersScript::OnVideoComplete() {
    // Only a flag: timeRoutine acts on it at its next turn, so changing file or stopping the
    // player does not happen inside the player's own event.
    isCompleted = true;
}

// ---- routines ----

rt::Routine VideoControllersScript::timeRoutine() {
    // The labels need the length, so nothing is written until the player reports one above zero.
    co_await rt::until([this] {
        rt::MediaPlayer* p = player();
        return p && p->lengthMs() > 0;
    });
    for (;;) {
        rt::MediaPlayer* p = player();
        if (!p) co_return;
        // Read before the stop() below, so the ended label does not depend on what a stopped
        // player reports.
        std::int64_t length = p->lengthMs();
        if (isCompleted) {
            SetThumbs* t = SetThumbs::Instance();
            // Of three videos, the end of index 1 leads on to index 2. The end of index 2, or of
            // any video with autoPlayNext off, stops the player and brings back the play button.
            if (t && !t->isLast() && autoPlayNext) {
                OnNextClick(); // stops this routine and starts the next video's
                co_return;
            }
            setShown(playButton, true);
            setShown(pauseButton, false);
            p->stop();
            if (rt::Text* label = timeProgress.get()) label->setText(video::endedLabel(length));
            // This also ends the highlight and covers this very routine, hence the immediate
            // return.
            stopAllRoutines();
            co_return;
        }
        if (rt::Text* label = timeProgress.get()) label->setText(video::timeLabel(p->timeMs(), length));
        co_await rt::nextFrame();
    }
}

rt::Routine VideoControllersScript::highlightRoutine() {
    rt::Node* content = contentGameObject.get();
    SetThumbs* thumbs = SetThumbs::Instance();
    thumbContainer* thumb = thumbs ? thumbNamed(content, thumbs->currentName()) : nullptr;
    if (!thumb) co_return;
    rt::Node* viewport = content->parent() ? content->parent()->parent() : nullptr;
    // The thumbnails may have been created in this same frame; their positions and sizes are read
    // just below, so the layout has to be settled first.
    rt::rebuildLayoutImmediate(viewport ? *viewport : *content);
    float b = std::fabs(thumb->node().localPosition().y);
    float c = std::fabs(content->localPosition().y);
    float H = viewport ? viewport->size().y : content->size().y;
    float h = thumb->node().size().y;
    // Scrolls only when the thumbnail is not fully in view, and then centres it. With b = 900, c =
    // 0, H = 600 and h = 100, 899 exceeds 500, so the content moves to 900 - 300 + 50 = 650. With
    // b = 200 neither test holds and the strip stays put.
    if (b - c - 1 > H - h || b < c - 1) content->setLocalPosition({0, b - H / 2 + h / 2, 0});
    rt::Image* back = thumb->thumbBack.get();
    // Has no exit of its own: the blinking lasts until stopAllRoutines.
    for (;;) {
        if (back) back->setColor(rt::Color::bytes(0, 113, 186, 255));
        co_await rt::seconds(1);
        if (back) back->setColor(rt::Color::bytes(0, 113, 186, 100));
        co_await rt::seconds(1);
    }
}

void VideoControllersScript::StereoscopicClick() {
    startRoutine(stereoscopicRoutine());
}

rt::Routine VideoControllersScript::stereoscopicRoutine() {
    rt::MediaPlayer* p = player();
    if (!p) co_return;
    setShown(pauseButton, true);
    setShown(playButton, false);
    // Stays disabled until the switch is over, so a second press cannot start an overlapping one.
    setInteractable(StereoscopicBtn, false);
    p->pause();
    // The time must be taken before setPath, while the player still holds the file being watched.
    // Left at 42000 ms, the other file is sought to 42000 ms too.
    std::int64_t at = p->timeMs();
    std::string normal = currentFile();
    std::string from = p->path();
    // The captured references stay valid across the waits, since this routine's locals live in its
    // coroutine frame.
    auto choose = [&](bool stereo) {
        p->setPath(stereo ? currentStereoFile() : normal);
        tintButton(StereoscopicBtn, stereo ? rt::Color::bytes(150, 150, 150) : rt::Color::white());
    };
    // The direction comes from the file the player holds, not from a separate flag: the normal
    // file leads to the stereoscopic one and a grey button, anything else back to the normal file
    // and a white button.
    bool toStereo = from == normal;
    choose(toStereo);
    co_await rt::until([p] { return p->isReady() || p->hasFailed(); });
    if (p->hasFailed() && !from.empty()) {
        // The other file cannot play (its player said why): back to this one at the same time.
        choose(!toStereo);
        co_await rt::until([p] { return p->isReady() || p->hasFailed(); });
    }
    rt::Image* projector = myVideoPlayerProjector.get();
    if (projector) projector->setColor(rt::Color::black());
    p->play();
    p->setTimeMs(at);
    // The other file's subtitles follow from the same time (a switch of file restarts them).
    restartSubtitles();
    co_await rt::seconds(0.5f);
    setInteractable(StereoscopicBtn, true);
    if (projector) projector->setColor(rt::Color::white());
}

// ---- full screen ----

void VideoControllersScript::FullScreen() {
    // Set before hide(), because moveBars reads it to decide whether the player's control bar
    // leaves as well.
    isFullScreen = true;
    setShown(zoomIn, false);
    setShown(zoomOut, true);
    if (BarController* bars = BarController::Instance()) bars->hide();
    if (rt::Image* p = myVideoPlayerProjector.get()) {
        p->node().setLocalPosition({0, 0, 0});
        p->node().setSizeDelta({1920, 1080});
    }
}

void VideoControllersScript::ExitFullScreen() {
    // Cleared before show(), so moveBars takes its windowed branch and returns the player's bar to
    // its place.
    isFullScreen = false;
    setShown(zoomIn, true);
    setShown(zoomOut, false);
    if (BarController* bars = BarController::Instance()) bars->show();
    if (rt::Image* p = myVideoPlayerProjector.get()) {
        p->node().setAnchoredPosition(initialPosition);
        p->node().setSizeDelta(initialSize);
    }
}

// ---- SetThumbs ----

void SetThumbs::onCreated() {
    if (!s_instance.alive()) s_instance = this;
}

std::string SetThumbs::currentName() const {
    // The index starts at -1 and stays there when nothing is installed, which gives an empty name
    // here.
    int i = currentPlayingVideoNumber;
    return i >= 0 && i < int(downloadedVideos.size()) ? downloadedVideos[size_t(i)] : std::string();
}

void SetThumbs::onStart() {
    const std::string& category = VideoControllersScript::videoCategory;
    // Any category other than "GVideo" uses the VideoThumbs list.
    thumbsArray = category == "GVideo" ? GVideoThumbs : VideoThumbs;
    VideoControllersScript* controls = VideoControllersScript::Instance();
    if (controls) controls->open();
    rt::Node* content = controls ? controls->contentGameObject.get() : nullptr;
    rt::Node* tmpl = thumbContainer.get();
    downloadedVideos.clear();
    for (const auto& picture : thumbsArray) {
        if (!picture || !tmpl || !content) continue;
        // The sprite's name is the key throughout: node name, file lookup, click argument and
        // entry in downloadedVideos.
        const std::string& name = picture->name;
        rt::Node& made = rt::instantiate(*tmpl, content);
        made.setName(name);
        made.setActive(true);
        // The leading :: is needed because the member thumbContainer, the template, hides the
        // class of that name here.
        auto* thumb = made.get<::thumbContainer>();
        rt::Image* pic = thumb ? thumb->videoThumb.get() : nullptr;
        if (pic) pic->setSprite(picture.value);
        rt::Button* button = made.get<rt::Button>();
        // Although `name` is a reference, the capture copies the string, so the handler does not
        // depend on thumbsArray.
        if (button) button->onClick.add([this, name] { OnThumbClick(name); }, this);
        if (fileExists(video::libraryFile(dataDir(), name, category))) {
            // The index counts installed videos, not strip positions: with A, B and C in the strip
            // and B missing, A is 0 and C is 1.
            downloadedVideos.push_back(name);
        } else {
            if (pic) pic->setColor(rt::Color::bytes(255, 255, 255, 150));
            if (button) button->setInteractable(false);
        }
    }
    if (!downloadedVideos.empty()) currentPlayingVideoNumber = 0;
    // Called even with an empty list, since SetVideoPlayer is what disables the controls then.
    if (controls) controls->SetVideoPlayer();
}

void SetThumbs::OnThumbClick(const std::string& name) {
    auto it = std::find(downloadedVideos.begin(), downloadedVideos.end(), name);
    if (it == downloadedVideos.end()) return;
    currentPlayingVideoNumber = int(it - downloadedVideos.begin());
    if (VideoControllersScript* c = VideoControllersScript::Instance()) c->SetVideoPlayer();
}

// ---- BarController ----

void BarController::onCreated() {
    if (!s_instance.alive()) s_instance = this;
}

void BarController::onStart() {
    m_wait = startRoutine(hideLater());
}

rt::Routine BarController::hideLater() {
    co_await rt::seconds(timeToHide);
    hide();
}

void BarController::moveBars(bool visible) {
    isVisible = visible;
    auto& tweens = runtime().tweens();
    auto move = [&](const rt::Ref<rt::Node>& bar, rt::Vec3 shown, rt::Vec3 hidden) {
        if (rt::Node* n = bar.get()) {
            // A tap during a movement would otherwise leave two tweens pulling the same bar to
            // different places.
            tweens.stop(n);
            tweens.moveLocal(*n, visible ? shown : hidden, 1.5f);
        }
    };
    move(topBar, {0, 467.5f, 0}, {0, 640, 0});
    move(controlBar, {893, -46, 0}, {1055, -46, 0});
    VideoControllersScript* library = VideoControllersScript::Instance();
    // Outside full screen the player's bar does not hide. Showing still sends it to its usual
    // place, which brings it back after full screen.
    if (library && library->isFullScreen)
        move(controlBarVideoPlayer, {0, -468.5f, 0}, {0, -664, 0});
    else if (visible)
        move(controlBarVideoPlayer, {0, -468.5f, 0}, {0, -468.5f, 0});
}

void BarController::show() {
    moveBars(true);
}

void BarController::hide() {
    moveBars(false);
}

void BarController::onPointerClick(rt::PointerEventData&) {
    if (isVisible)
        hide();
    else
        show();
    // Each tap starts the wait anew. With 3 seconds, bars hidden by a tap at 2 and shown by
    // another at 2.5 stay until 5.5; the first wait would have hidden them at 3.
    if (m_wait) stopRoutine(m_wait);
    m_wait = startRoutine(hideLater());
}

void BarController::onDestroyed() {
    // Only our own bars: a screen switch may be fading the display with tweens of its own.
    if (!rt::Runtime::exists()) return;
    for (auto* bar : {&topBar, &controlBar, &controlBarVideoPlayer})
        if (rt::Node* n = bar->get()) runtime().tweens().stop(n);
}

// ---- ProgressHandler ----

void ProgressHandler::onCreated() {
    if (!s_instance.alive()) s_instance = this;
}

void ProgressHandler::onStart() {
    if (rt::Slider* s = mySlider.get()) s->onPress.add([this] { OnSliderChangePosition(); }, this);
}

void ProgressHandler::onUpdate() {
    rt::Node* n = videoPlayer.get();
    rt::MediaPlayer* p = n ? n->get<rt::MediaPlayer>() : nullptr;
    // Following playback must not raise a change event, which could be taken for a seek by the
    // user.
    if (rt::Slider* s = mySlider.get(); s && p) s->setValueWithoutNotify(p->position());
}

void ProgressHandler::OnSliderChangePosition() {
    OnSliderValueChange();
}

void ProgressHandler::OnSliderValueChange() {
    rt::Node* n = videoPlayer.get();
    rt::MediaPlayer* p = n ? n->get<rt::MediaPlayer>() : nullptr;
    rt::Slider* s = mySlider.get();
    if (!p || !s) return;
    // The slider uses the player's own position scale, as onUpdate copies position() into it
    // unconverted.
    p->setPosition(s->value);
    // The subtitles are restarted after the seek, so that they begin from the new position.
    if (SubtitleDisplayer* d = SubtitleDisplayer::Instance()) d->StartSubs();
}

// ---- UpdateVideoVolume ----

void UpdateVideoVolume::apply() {
    rt::MediaPlayer* p = uvp.get();
    rt::AudioSource* a = audiosource.get();
    // Scales the source's volume for the player: 0.35 becomes 35. Run at start and on each update,
    // so a changed source is followed without an event.
    if (p && a) p->setVolume(a->volume() * 100.0f);
}

// ---- PlatformHandleVisible ----

void PlatformHandleVisible::onStart() {
    // The last rule that applies wins. With windows set and both EMBEDDED_ASSETS flags on, the
    // node goes off, on and off again, ending hidden. With only iOS or android set it stays off.
    node().setActive(false);
    // A desktop build: the objects meant for the desktop platforms show.
    if (windows || macOS) node().setActive(true);
    MainSettings* s = MainSettings::Instance();
    if (EMBEDDED_ASSETS && s && s->EMBEDDED_ASSETS) node().setActive(false);
}
