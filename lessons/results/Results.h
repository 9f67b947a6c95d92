#pragma once
// Progress on the lesson menu (done marks on the entry buttons) and the results screen, both read from
// the lesson record (lesson id + ".Info").

#include <string>

#include "lessons/setup/LessonData.h"
#include "runtime/base/Math.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"

/// A percentage as the results screen shows it: single precision, halves away from zero.
int roundedPercent(float value);

/// What both done-mark buttons of the lesson menu hold: their two images and the lesson record.
class EntryStateButton : public rt::Component {
public:
    rt::Asset<rt::Sprite> defaultSprite;
    rt::Asset<rt::Sprite> doneSprite;
    LessonData lessonData;
    template <class V>
    void fields(V& v) {
        v("defaultSprite", defaultSprite);
        v("doneSprite", doneSprite);
    }
};

/// On an activity button of the lesson menu, beside its SceneLoader: the done image once complete.
class CheckActivityState : public EntryStateButton {
protected:
    void onStart() override;
};

/// On the button of an entry that is not scored (vocabulary, video): done or default image.
class CheckPartState : public EntryStateButton {
protected:
    void onStart() override;
};

/// One row of the results screen for a scored activity.
class ResultAct : public rt::Component {
public:
    rt::Ref<rt::Text> actName, times, score, percentage; // score is optional
    rt::Ref<rt::Node> notDone, ok;                       // "not" and "ok" in scene documents
    void SetData(const ActivityData& data);
    template <class V>
    void fields(V& v) {
        v("actName", actName);
        v("times", times);
        v("score", score);
        v("percentage", percentage);
        v("not", notDone);
        v("ok", ok);
    }
};

/// One row of the results screen for another entry.
class ResultPart : public rt::Component {
public:
    rt::Ref<rt::Text> actName, times;
    rt::Ref<rt::Node> notDone, ok;
    void SetData(const ActivityData& data);
    template <class V>
    void fields(V& v) {
        v("actName", actName);
        v("times", times);
        v("not", notDone);
        v("ok", ok);
    }
};

/// The results screen: a row per listed entry and the overall percentage of the scored ones.
class LoadResults : public rt::Component {
public:
    static constexpr const char* kPercentSign = "<size=65>%</size>";
    LessonData lessonData;
    rt::Ref<rt::Node> actPrefab, actContainer, partPrefab, partContainer;
    rt::Ref<rt::Text> totalScore;
    std::string totalScoreText;
    template <class V>
    void fields(V& v) {
        v("actPrefab", actPrefab);
        v("actContainer", actContainer);
        v("partPrefab", partPrefab);
        v("partContainer", partContainer);
        v("totalScore", totalScore);
        v("totalScoreText", totalScoreText);
    }

protected:
    void onCreated() override;
};

/// Colours an entry's title by its kind (vocabulary, reading, video, song).
class ActNameColorizer : public rt::Component {
public:
    rt::Color colorVoc, colorRead, colorVid, colorSong;
    void Colorize();
    template <class V>
    void fields(V& v) {
        v("colorVoc", colorVoc);
        v("colorRead", colorRead);
        v("colorVid", colorVid);
        v("colorSong", colorSong);
    }
    static void methods(rt::MethodList<ActNameColorizer>& m) { m("Colorize", &ActNameColorizer::Colorize); }
};

/// Registers the progress and results components for scene documents.
void registerResultsComponents();
