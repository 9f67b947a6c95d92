#pragma once
// Subtitles under the picture. One SubtitleDisplayer per screen follows the media player's clock frame
// by frame and shows the SubRip block covering the current time; every StartSubs() starts it again
// from the current time (play, seek, a switch of file). The lesson activity gives it its SubRip text;
// the library looks it up among the built-in resources, "subs/<category>/<name>" (a .srt file under
// resourceRoot). SubsSwitch shows and hides the line.

#include <filesystem>
#include <string>

#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/subrip/SubRip.h"
#include "runtime/ui/Text.h"
#include "runtime/video/MediaPlayer.h"

namespace rt {
class Button;
}

class SubtitleDisplayer : public rt::Component {
public:
    static SubtitleDisplayer* Instance() { return s_instance.get(); }
    /// Folder of the built-in resources; the executable's folder unless set (tests).
    static inline std::filesystem::path resourceRoot;

    rt::Asset<std::string> Subtitle; // empty on the library screen
    rt::Ref<rt::Text> subsText;
    rt::Ref<rt::VideoPlayer> myVideoPlayer; // optional: its time in seconds is the clock
    rt::Ref<rt::Node> myVideoPlayerPlugin;  // the object carrying the media player
    double elapsed = 0;
    rt::SubRip parser;

    /// Stops the running display routine, if any, and starts a new one.
    void StartSubs();

    template <class V>
    void fields(V& v) {
        v("Subtitle", Subtitle);
        v("subsText", subsText);
        v("myVideoPlayer", myVideoPlayer);
        v("myVideoPlayerPlugin", myVideoPlayerPlugin);
    }
    static void methods(rt::MethodList<SubtitleDisplayer>& m) {
        m("StartSubs", &SubtitleDisplayer::StartSubs);
    }

protected:
    void onCreated() override;

private:
    rt::Routine Begin();
    rt::MediaPlayer* player() const;
    void show(const std::string& text);
    /// The built-in resource for the library's current video; empty when there is none.
    std::filesystem::path libraryResource() const;

    static inline rt::Ref<SubtitleDisplayer> s_instance;
    rt::RoutineHandle m_routine;
};

/// Calls StartSubs on the screen's displayer before its own first frame.
class startSubs : public rt::Component {
public:
    template <class V>
    void fields(V&) {}

protected:
    void onStart() override;
};

/// Shows or hides the subtitle line and its background; its button looks dimmed while they show.
class SubsSwitch : public rt::Component, public rt::PointerClickHandler {
public:
    rt::Ref<rt::Text> subsText;
    rt::Ref<rt::Node> subsBack;

    void OnClick();
    void onPointerClick(rt::PointerEventData& e) override;

    template <class V>
    void fields(V& v) {
        v("subsText", subsText);
        v("subsBack", subsBack);
    }
    static void methods(rt::MethodList<SubsSwitch>& m) { m("OnClick", &SubsSwitch::OnClick); }

protected:
    void onStart() override;

private:
    void apply(bool visible);
};
