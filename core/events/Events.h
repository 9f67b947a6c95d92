#pragma once
// The catalogue of every event class of the system. Scene objects travel as weak references to their
// nodes; records are created by their publishers and usually reused for every dispatch.

#include <memory>
#include <string>
#include <vector>

#include "core/events/CustomEvent.h"
#include "core/records/DLC.h"
#include "runtime/scene/Object.h"

namespace rt {
class AudioClip;
class Node;
} // namespace rt

using NodeRef = rt::Ref<rt::Node>;

// --- the activity frame ---
// `postponed` is set by the engine when its board is still moving: the request is carried out (knobs
// included) once the board rests, so the strip leaves the knobs alone for now.
struct CheckEvent : CustomEvent {
    NodeRef targetButton;
    bool postponed = false;
};
struct RestartEvent : CustomEvent {
    NodeRef targetButton;
    bool postponed = false;
};
struct UpdateScoreEvent : CustomEvent {
    int score = 0;
    int totalScore = 0;
};
struct ActivityCompletedEvent : CustomEvent {};
struct NextActivityEvent : CustomEvent {
    bool isEnabled = false;
};
struct SwitchEvent : CustomEvent {
    NodeRef currentItem; // the page now shown
};
struct ColorKnobEvent : CustomEvent {};
struct ResetKnobEvent : CustomEvent {};

// --- sounds ---
struct SoundClipEvent : CustomEvent {
    SoundClipEvent() = default;
    explicit SoundClipEvent(std::shared_ptr<rt::AudioClip> clip) : audioClip(std::move(clip)) {}
    std::shared_ptr<rt::AudioClip> audioClip; // absent: play the clip set last again
};

// --- downloads ---
/// Never dispatched itself: handlers of this class receive nothing.
struct BaseDownloaderEvent : CustomEvent {
    float progress = 0;
    std::string fileName;
};
struct DownloadStartEvent : BaseDownloaderEvent {};
struct DownloadProgressEvent : BaseDownloaderEvent {};
struct DownloadCompleteEvent : BaseDownloaderEvent {};
/// A package of a download run that could not be installed, and why, in plain words ("the disk is full").
struct PackageFailure {
    std::string package; // its display name (its file name when it has none)
    std::string cause;
};
/// A download run ended without installing everything. `offline`: there was no internet connection (the
/// retry offer); otherwise `failures` names each package that failed and its cause.
struct ConnectionFailedEvent : CustomEvent {
    bool offline = true;
    std::vector<PackageFailure> failures;
};
struct SetGroupEvent : CustomEvent {
    std::vector<DLC> DLCList;
    std::string packageName;
};
struct UpdateGroupEvent : CustomEvent {};

// --- crossword ---
struct NumClickEvent : CustomEvent {
    int number = 0; // from 1; negative means none
};
struct ColorNumEvent : CustomEvent {
    std::string number;
};
struct ResetNumEvent : CustomEvent {};
struct CrossPanelEvent : CustomEvent {};
struct LetterClickEvent : CustomEvent {
    NodeRef target;
};

// --- matching pairs and the match wheel ---
struct MakePairEvent : CustomEvent {
    NodeRef target;
};
struct AddToEvent : CustomEvent {
    NodeRef target;
};
struct DestroyPairEvent : CustomEvent {
    NodeRef target;
};
struct UnpairEvent : CustomEvent {
    NodeRef target;
    NodeRef parent;
};
struct RotateWheelEvent : CustomEvent {
    NodeRef currentWing;
};

// --- multiple choice and unscramble ---
struct ClearAnswerEvent : CustomEvent {};
struct OnAnswerClick : CustomEvent {};
struct WriteWordEvent : CustomEvent {
    NodeRef target;
};
struct RemoveWordEvent : CustomEvent {
    NodeRef target;
};

// --- word search ---
struct PointerEvent : CustomEvent {
    bool pointerDown = false;
};
struct SelectionEvent : CustomEvent {
    NodeRef target;
};
struct SelectedWordEvent : CustomEvent {
    NodeRef target;
};
