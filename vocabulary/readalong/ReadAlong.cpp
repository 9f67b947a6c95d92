/*
 * Plays a recording and moves a colour highlight through its passage in step with it.
 * HandleAudioScript owns the buttons and the running routine; HighlightDisplayer owns the timing
 * tables and the position in the text. Play starts the routine, which waits for each phrase's
 * start, removes the old tags, changes block or page when the text is used up, and tags the next
 * phrase. Pause stops the routine but keeps its position, so Play can continue from there.
 * readTiming must have run first, or the routine ends at once.
 */
#include "vocabulary/readalong/ReadAlong.h"

#include <cstdio>

#include "content/loader/AssetBundleLoader.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Runtime.h"
#include "runtime/subrip/SubRip.h"

namespace {
constexpr size_t kClosingTagLength = 8; // "</color>"
const std::string kClosingTag = "</color>";
} // namespace

// ---- HighlightDisplayer ----

void HighlightDisplayer::onStart() {
    SD = SceneData::find(runtime());
    if (SD) activityData = SD->activityData;
    if (!handleAudioScript)
        handleAudioScript = runtime().findComponent<HandleAudioScript>(rt::Inactive::Include);
    if (!mySubsFile) return rt::logError("HighlightDisplayer: no timing file");
    readTiming(*mySubsFile.value);
}

void HighlightDisplayer::readTiming(const std::string& text) {
    rt::SubRip timing = rt::SubRip::parse(text);
    for (auto& e : timing.errors())
        rt::logError("HighlightDisplayer: ", mySubsFile.path, ":", e.line, ": ", e.message);
    // Entry k of spaces is where phrase k starts in the joined passage, counted in bytes. "Hello
    // you" and "Bye" give 0, 10, 14, and the closing entry below repeats the 14.
    spaces = {0};
    subs.clear();
    timeForSubtitleToAppear.clear();
    for (const rt::SubtitleBlock& b : timing.blocks()) {
        timeForSubtitleToAppear.push_back(b.From);
        subs.push_back(b.Text);
        spaces.push_back(spaces.back() + int(b.Text.size()) + 1);
    }
    // An empty closing phrase, timed at the recording's length, keeps the last real phrase lit
    // until the end and gives the routine a final step in which to finish.
    double length = 0;
    if (rt::AudioSource* s = myAudioSource.get(); s && s->clip()) length = s->clip()->length();
    timeForSubtitleToAppear.push_back(length);
    subs.emplace_back();
    spaces.push_back(spaces.back());
    m_ready = true;
}

std::string HighlightDisplayer::openingTag() const {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", rt::toByte(highlightColor.r),
                  rt::toByte(highlightColor.g), rt::toByte(highlightColor.b), rt::toByte(highlightColor.a));
    return std::string("<color=#") + hex + ">";
}

// Pages are searched in list order, hidden blocks included, because the next page's first block
// may be wanted before it is shown. The scene's active nodes are only a fallback.
rt::Text* HighlightDisplayer::block(const std::string& name) const {
    for (auto& page : frameList) {
        if (!page) continue;
        if (page->name() == name) return page->get<rt::Text>();
        std::vector<rt::Text*> texts;
        page->findAllInChildren<rt::Text>(texts, rt::Inactive::Include);
        for (rt::Text* t : texts)
            if (t->node().name() == name) return t;
    }
    rt::Node* n = runtime().findActive(name);
    return n ? n->get<rt::Text>() : nullptr;
}

void HighlightDisplayer::InsertColorTags() {
    rt::Text* t = textToRead.get();
    if (!t || i < 0 || size_t(i) >= subs.size()) return;
    std::string s = t->text;
    // spaces counts from the start of the passage, so the start of the current block is subtracted
    // to get a position inside this text.
    size_t at = size_t(spaces[size_t(i)] - previousTextSpaces);
    size_t end = at + subs[size_t(i)].size();
    if (end > s.size())
        return rt::logError("HighlightDisplayer: phrase ", i + 1, " lies outside ", t->node().name());
    // The closing tag goes in first; inserting at the front would shift the end position.
    s.insert(end, kClosingTag);
    s.insert(at, openingTag());
    t->setText(std::move(s));
}

// Works on phrase i - 1, since the routine advances i right after tagging. The text is left alone
// unless the exact opening tag stands at that phrase's start.
void HighlightDisplayer::RemoveColorTags() {
    rt::Text* t = textToRead.get();
    if (!t || i <= 0) return;
    std::string s = t->text;
    size_t at = size_t(spaces[size_t(i - 1)] - previousTextSpaces);
    std::string open = openingTag();
    if (s.compare(at, open.size(), open) != 0) return; // nothing highlighted here
    s.erase(at, open.size());
    // With the opening tag gone, the closing tag directly follows the plain phrase.
    size_t close = at + subs[size_t(i - 1)].size();
    if (s.compare(close, kClosingTagLength, kClosingTag) == 0) s.erase(close, kClosingTagLength);
    t->setText(std::move(s));
}

void HighlightDisplayer::ResetToFirstFrame() {
    // Hiding comes before showing, so page 0 stays visible when it is already the current one.
    if (size_t(currentFrame) < frameList.size() && frameList[size_t(currentFrame)])
        frameList[size_t(currentFrame)]->setActive(false);
    if (!frameList.empty() && frameList[0]) frameList[0]->setActive(true);
    currentFrame = 0;
}

void HighlightDisplayer::AddAttempt() {
    if (activityData) {
        activityData->isCompleted = true;
        activityData->attempts += 1;
    }
    if (HandleAudioScript* h = handleAudioScript.get()) {
        h->ActivatePlay();
        h->timeElapsedBeforePause = 0;
    }
    if (myAudioSource) myAudioSource->stop();
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    // The attempt is already counted by now, even if no menu can be opened.
    if (!loader) return rt::logError("HighlightDisplayer: no loader to open the lesson menu");
    loader->loadScene("LessonMenu", loader->LessonBundlePath, true);
}

rt::Routine HighlightDisplayer::HighlightCurrentAudioPlaying(double timeElapsedBeforePause) {
    rt::AudioSource* source = myAudioSource.get();
    if (!m_ready || !source) co_return;
    // Position 0 means a fresh start. Any other position is a resume, which keeps i, the block and
    // the page as the pause left them.
    if (source->time() == 0) {
        textToRead = block("Text1_1");
        i = 0, currentFrame = 0, previousTextSpaces = 0;
        previousStartTime = 0, durationOfCurrentHighlight = 0;
        m_wait = 0;
    }
    while (true) {
        // Checked before the wait and not after it, so a recording that runs out during the last
        // wait still reaches the completion step.
        if (size_t(i) >= spaces.size() || !source->isPlaying()) co_return;
        if (size_t(i) < spaces.size() - 1 && size_t(i) < timeForSubtitleToAppear.size()) {
            double at = timeForSubtitleToAppear[size_t(i)];
            // After a pause only the rest of the gap is waited: a phrase due at 5.0 s, paused at
            // 3.2 s, needs 1.8 s. Otherwise the wait is the distance between two starts, such as
            // 2.0 to 5.0 s.
            if (timeElapsedBeforePause != 0) {
                m_wait = at - timeElapsedBeforePause;
                timeElapsedBeforePause = 0;
            } else {
                m_wait = at - previousStartTime;
            }
            previousStartTime = at;
        }
        durationOfCurrentHighlight = m_wait;
        if (m_wait > 0) co_await rt::seconds(float(m_wait));
        if (i > 0) {
            RemoveColorTags();
            rt::Text* t = textToRead.get();
            // The block is used up when the next phrase starts at or past its end. "Hello you Bye"
            // has 13 bytes: offset 10 stays, 14 moves on. The tags must be gone before this, as
            // they would add to the length.
            if (t && spaces[size_t(i)] - previousTextSpaces >= int(t->text.size())) {
                previousTextSpaces = spaces[size_t(i)];
                const std::string& name = t->node().name();
                size_t bar = name.find('_');
                std::string page = name.substr(0, bar);
                // "Text1_2" splits into "Text1" and 2, so "Text1_3" is tried before any page
                // change.
                int number = bar == std::string::npos ? 1 : std::atoi(name.c_str() + bar + 1);
                if (rt::Text* next = block(page + "_" + std::to_string(number + 1))) {
                    textToRead = next;
                } else if (size_t(currentFrame) + 1 >= frameList.size()) {
                    ResetToFirstFrame();
                    AddAttempt();
                    co_return;
                } else {
                    if (frameList[size_t(currentFrame)]) frameList[size_t(currentFrame)]->setActive(false);
                    ++currentFrame;
                    if (frameList[size_t(currentFrame)]) frameList[size_t(currentFrame)]->setActive(true);
                    // "Text2_3" gives 2, so "Text3_1" comes next. For a shorter name, the
                    // currentFrame just advanced equals the 1-based number of the page being left.
                    int pageNumber = name.size() > 4 ? name[4] - '0' : currentFrame;
                    if (rt::Text* first = block("Text" + std::to_string(pageNumber + 1) + "_1"))
                        textToRead = first;
                }
            }
        }
        InsertColorTags();
        ++i;
    }
}

// ---- HandleAudioScript ----

void HandleAudioScript::onStart() {
    if (!displayer) displayer = runtime().findComponent<HighlightDisplayer>(rt::Inactive::Include);
    if (playButton) playButton->onClick.add([this] { OnPlayClick(); }, this);
    if (pauseButton) pauseButton->onClick.add([this] { OnPauseClick(); }, this);
    if (stopButton) stopButton->onClick.add([this] { OnStopClick(); }, this);
    ActivatePlay();
}

void HandleAudioScript::OnPlayClick() {
    rt::AudioSource* source = myAudioSource.get();
    if (!source || !displayer) return;
    // The sound must be running before the routine starts, because the routine ends when the
    // source is not playing.
    if (source->isPaused())
        source->resume();
    else
        source->play();
    // A leftover routine is stopped first; two at once would both advance i and edit the same
    // text.
    if (co) stopRoutine(co);
    co = startRoutine(displayer->HighlightCurrentAudioPlaying(timeElapsedBeforePause));
    DeactivatePlay();
}

void HandleAudioScript::OnPauseClick() {
    rt::AudioSource* source = myAudioSource.get();
    if (!source) return;
    // The phrase stays highlighted during the pause. This position lets the next Play work out the
    // remaining wait.
    timeElapsedBeforePause = source->time();
    if (co) stopRoutine(co);
    co = {};
    ActivatePlay();
    source->pause();
}

void HandleAudioScript::OnStopClick() {
    timeElapsedBeforePause = 0;
    if (HighlightDisplayer* d = displayer.get()) {
        // Must run before i is set to 0: RemoveColorTags needs i to find the lit phrase and does
        // nothing at 0.
        d->RemoveColorTags();
        d->ResetToFirstFrame();
        d->i = 0;
    }
    if (co) stopRoutine(co);
    co = {};
    if (myAudioSource) myAudioSource->stop();
    ActivatePlay();
}

// Stop stays visible but disabled while idle, whereas Play and Pause replace each other.
void HandleAudioScript::ActivatePlay() {
    if (stopButton) {
        stopButton->setInteractable(false);
        stopButton->node().setActive(true);
    }
    if (pauseButton) pauseButton->node().setActive(false);
    if (playButton) playButton->node().setActive(true);
}

void HandleAudioScript::DeactivatePlay() {
    if (stopButton) stopButton->setInteractable(true);
    if (pauseButton) pauseButton->node().setActive(true);
    if (playButton) playButton->node().setActive(false);
}
