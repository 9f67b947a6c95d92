#pragma once
// MainManager: the abstract base of every exercise engine. It owns the check and restart cycle around
// the engine's own judging (OnCheck) and resetting (OnRestart), publishes the score and decides
// completion. The engine sets activityData (from the scene's SceneData) before its first frame.

#include <memory>
#include <vector>

#include "core/events/Events.h"
#include "core/frame/ActivityData.h"
#include "core/frame/FrameEvents.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/Routine.h"

namespace rt {
class Button;
}
class SwitchPanel;

class MainManager : public rt::Component {
public:
    std::vector<rt::Ref<rt::Node>> ActivityObjects;
    std::shared_ptr<ActivityData> activityData; // shared with the scene's SceneData
    UpdateScoreEvent updateScoreEvent;
    ActivityCompletedEvent activityCompletedEvent;
    NextActivityEvent nextActivityEvent;
    SwitchEvent Switch; // the last page switch: Switch.currentItem is the visible page

    void SetCheck(CheckEvent& e);
    void SetRestart(RestartEvent& e);
    void OnSwitch(SwitchEvent& e);
    /// Publishes score and total. A total of 0 is a configuration error: logged, nothing published.
    virtual void updateScore();
    void CheckCompleted();

    /// The strip's check button, looked up now: the strip's scene may have loaded after the engine's.
    rt::Button* checkButton() const;
    /// The pager, looked up now for the same reason.
    SwitchPanel* switchPanel() const;

    template <class V>
    void fields(V& v) {
        v("ActivityObjects", ActivityObjects);
    }

protected:
    virtual void OnCheck(CheckEvent& e) = 0;
    virtual void OnRestart(RestartEvent& e) = 0;
    /// Runs before the first frame; engines that restore state override it and call both steps after.
    virtual void setUp();
    /// True while the engine's items are still on their way (flying, growing, gliding home). A check or
    /// restart asked for meanwhile is not dropped: the frame and the engine carry it out together once
    /// the board rests. Hover and colour fades are not movement.
    virtual bool isMoving() const { return false; }

    void onStart() override { setUp(); }
    void onActivated() override;
    void onDeactivated() override;

private:
    void onScoreRequest(ScoreRequestEvent& e);
    void runCheck(CheckEvent& e);
    void runRestart(RestartEvent& e);
    rt::Routine carryOutWhenResting();

    // Requests waiting for the board to rest, in the order they were made.
    std::vector<bool> m_waitingIsCheck;
    CheckEvent m_waitingCheck;
    RestartEvent m_waitingRestart;
    rt::RoutineHandle m_waiter;
};
