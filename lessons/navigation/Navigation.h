#pragma once
// The small controls that move the learner between a lesson's screens. Each one listens to the button
// on its own node while it is active; screens switch through the loader, within the lesson's bundle
// unless a bundle is named.
//
// Scene names: activities "Act1".."ActN" (N = LessonSetup::numOfActs), "LessonMenu", "Score",
// "Vocabulary".

#include <string>
#include <sys/types.h>
#include <vector>

#include "core/events/Events.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"

/// A control that reacts to the button on its own node.
class ClickControl : public rt::Component {
public:
    virtual void OnClick() = 0;

protected:
    void onActivated() override;
    void onDeactivated() override;
};

class NextAct : public ClickControl {
public:
    rt::Asset<rt::Sprite> spriteNext;
    rt::Asset<rt::Sprite> spriteScore;
    std::string currentScene;
    std::string nextScene;
    rt::Asset<rt::AudioClip> clickSound;

    /// Where a click leads: "Score" after the last activity.
    std::string destination() const;
    void OnClick() override;
    void OnNextActivity(NextActivityEvent& e);

    template <class V>
    void fields(V& v) {
        v("spriteNext", spriteNext);
        v("spriteScore", spriteScore);
        v("clickSound", clickSound);
    }

protected:
    void onCreated() override;
    void onStart() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    bool isLast() const;
    void setClickable(bool on);
    int m_number = 0;
};

class SceneLoader : public ClickControl {
public:
    std::string sceneName;
    std::string bundleName; // empty: the lesson's bundle

    void OnClick() override;

    template <class V>
    void fields(V& v) {
        v("sceneName", sceneName);
        v("bundleName", bundleName);
    }

protected:
    void onStart() override;
};

class ToMenu : public ClickControl {
public:
    rt::Asset<rt::AudioClip> clickSound;
    void OnClick() override;
    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }
};

class ToBack : public ClickControl {
public:
    static inline bool backToVoc = false;
    void OnClick() override;
    template <class V>
    void fields(V&) {}

protected:
    void onStart() override;
};

class ResetLesson : public ClickControl {
public:
    std::string actionPopup = "ActionPopup3";
    void OnClick() override;
    template <class V>
    void fields(V& v) {
        v("actionPopup", actionPopup);
    }
};

class TitleBar : public rt::Component {
public:
    rt::Ref<rt::Text> titleText;
    template <class V>
    void fields(V& v) {
        v("titleText", titleText);
    }

protected:
    void onStart() override;
};

/// Starts a program shipped inside the data folder (desktop builds). It is run directly, never through
/// a shell, with its own path as the only argument; a path that leads out of the data folder is refused.
class OpenGame : public ClickControl {
public:
    std::string pathToExe; // relative to the data folder; '\' and '/' both separate folders

    void OnClick() override;
    /// The program's full path, or empty with the reason logged.
    std::string resolvedPath() const;

    template <class V>
    void fields(V& v) {
        v("pathToExe", pathToExe);
    }

protected:
    void onUpdate() override;

private:
    std::vector<pid_t> m_children; // reaped once they end, so none lingers
};

class ChooseCategoryButton : public ClickControl {
public:
    rt::Asset<rt::AudioClip> clickSound;
    rt::Ref<rt::Node> panel;
    void OnClick() override;
    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
        v("panel", panel);
    }
};

/// Registers the navigation controls for scene documents.
void registerNavigationComponents();
