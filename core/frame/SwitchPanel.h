#pragma once
// SwitchPanel: shows a multi-page activity one page at a time, with a numbered knob per page that turns
// green or red after a check. The engine hands over its pages with Init(pages).

#include <vector>

#include "core/events/Events.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/base/Math.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"

class SwitchPanel : public rt::Component {
public:
    static constexpr rt::Color kCorrect = rt::Color::bytes(102, 163, 43);
    static constexpr rt::Color kWrong = rt::Color::bytes(248, 42, 39);

    rt::Ref<rt::Button> nextButton;
    rt::Ref<rt::Button> previousButton;
    rt::Ref<rt::Node> navPanel;
    rt::Ref<rt::Node> Knob; // child 0 the highlight, child 1 the knob button with its number text
    SwitchEvent switchEvent;
    std::vector<rt::Ref<rt::Node>> ObjectsToSwitch;
    std::vector<rt::Ref<rt::Node>> Knobs;
    rt::Ref<rt::Node> currentItem;
    rt::Color resetKnobColor = rt::Color::white();
    rt::Asset<rt::AudioClip> clickSound;

    void Init(const std::vector<rt::Ref<rt::Node>>& objectsToSwitch);
    void Init();
    void Switch(rt::Node& item);
    void OnKnobClick(rt::Node& obj);
    void OnClickPrevious();
    void OnClickNext();
    void OnColorKnob(ColorKnobEvent& e);
    void OnResetKnob(ResetKnobEvent& e);

    template <class V>
    void fields(V& v) {
        v("nextButton", nextButton);
        v("previousButton", previousButton);
        v("navPanel", navPanel);
        v("Knob", Knob);
        v("ObjectsToSwitch", ObjectsToSwitch);
        v("resetKnobColor", resetKnobColor);
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<SwitchPanel>& m) {
        m("OnClickPrevious", &SwitchPanel::OnClickPrevious);
        m("OnClickNext", &SwitchPanel::OnClickNext);
    }

protected:
    void onActivated() override;
    void onDeactivated() override;
    void onStart() override;

private:
    int indexOf(const std::vector<rt::Ref<rt::Node>>& list, const rt::Node* n) const;
    void clearKnobs();
    void showOnlyWhenPaging();
    std::vector<rt::Vec3> m_normalScale; // each page's scale when handed over
    rt::ListenerId m_nextId = 0;
    rt::ListenerId m_previousId = 0;
};
