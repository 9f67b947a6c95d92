/*
 * Drives the subtitle line from the player's clock and lets a button show or hide it. startSubs
 * and other callers go through StartSubs(), which replaces the running Begin() routine; that
 * routine waits for playback, loads and parses the text, then polls the time once a frame. It ends
 * when playback stops, so whoever resumes or seeks must call StartSubs() again. SubsSwitch changes
 * visibility alone and leaves the routine running.
 */
#include "video/Subtitles.h"

#include <fstream>
#include <iterator>

#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"
#include "runtime/scene/Fields.h"
#include "runtime/ui/Button.h"
#include "video/VideoLibrary.h"

// Sections: the displayer - startSubs - the switch.

// ---- the displayer ----

void SubtitleDisplayer::onCreated() {
    if (!s_instance.alive()) s_instance = this;
}

void SubtitleDisplayer::StartSubs() {
    // The old routine goes first, or two of them would write to the same text and parser.
    if (m_routine) stopRoutine(m_routine);
    m_routine = startRoutine(Begin());
}

rt::MediaPlayer* SubtitleDisplayer::player() const {
    rt::Node* n = myVideoPlayerPlugin.get();
    return n ? n->get<rt::MediaPlayer>() : nullptr;
}

void SubtitleDisplayer::show(const std::string& text) {
    if (rt::Text* t = subsText.get()) t->setText(text);
}

std::filesystem::path SubtitleDisplayer::libraryResource() const {
    SetThumbs* thumbs = SetThumbs::Instance();
    if (!thumbs) return {};
    int i = thumbs->currentPlayingVideoNumber;
    // An index outside the list gives an empty path, which Begin() takes as a video without
    // subtitles.
    if (i < 0 || i >= int(thumbs->downloadedVideos.size())) return {};
    std::filesystem::path root = resourceRoot.empty() ? rt::paths::resourceDir("tetradio") : resourceRoot;
    // The resource path "subs/<category>/<name>"; the file keeps SubRip's extension.
    return root / "subs" / VideoControllersScript::videoCategory /
           (thumbs->downloadedVideos[size_t(i)] + ".srt");
}

rt::Routine SubtitleDisplayer::Begin() {
    show("");
    // There is no time limit here, so StartSubs() may be called while the player is still loading
    // or paused.
    co_await rt::until([this] {
        rt::MediaPlayer* p = player();
        return p && p->isPlaying();
    });
    std::string source;
    if (Subtitle) {
        source = *Subtitle.get();
    } else {
        std::filesystem::path file = libraryResource();
        std::error_code ec;
        if (file.empty() || !std::filesystem::is_regular_file(file, ec)) co_return; // this video has none
        std::ifstream in(file, std::ios::binary);
        source.assign(std::istreambuf_iterator<char>(in), {});
    }
    parser = rt::SubRip::parse(source);
    for (const rt::SubRipError& e : parser.errors())
        rt::logWarning("subtitles: line ", e.line, ": ", e.message);

    const rt::SubtitleBlock* last = nullptr;
    for (;;) {
        rt::MediaPlayer* p = player();
        if (!p || !p->isPlaying()) co_return; // the line keeps its text until the next start
        rt::VideoPlayer* clock = myVideoPlayer.get();
        // Both clocks end up in seconds: a timeMs() of 2500 becomes 2.5.
        elapsed = clock ? clock->time() : double(p->timeMs()) / 1000.0;
        const rt::SubtitleBlock* b = parser.blockAt(elapsed);
        if (!b) {
            show("");
            rt::logInfo("Subtitles ended");
            co_return;
        }
        // Compared by address, so the text is set when the block changes and not on every frame.
        if (b != last) {
            show(b->Text);
            last = b;
        }
        co_await rt::nextFrame();
    }
}

// ---- startSubs ----

void startSubs::onStart() {
    if (SubtitleDisplayer* d = SubtitleDisplayer::Instance()) d->StartSubs();
}

// ---- the switch ----

void SubsSwitch::apply(bool visible) {
    if (rt::Text* t = subsText.get()) t->setEnabled(visible);
    if (rt::Node* back = subsBack.get()) back->setActive(visible);
}

void SubsSwitch::onStart() {
    rt::Text* t = subsText.get();
    // Inverts the state the scene was loaded with: a text that is enabled there starts hidden, and
    // the background follows it.
    apply(!(t && t->enabled()));
}

void SubsSwitch::OnClick() {
    rt::Text* t = subsText.get();
    bool visible = !(t && t->enabled());
    apply(visible);
    // Dimmed while the subtitles show; the clicks come here directly, so they arrive either way.
    if (rt::Button* b = get<rt::Button>()) b->setInteractable(!visible);
}

void SubsSwitch::onPointerClick(rt::PointerEventData&) {
    OnClick();
}
