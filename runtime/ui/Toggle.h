#pragma once
// Toggle: an on/off control; its `graphic` (a check mark) is shown while on. Toggles in one ToggleGroup
// are exclusive.

#include <vector>

#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiEvent.h"

namespace rt {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    bool isOn = false;
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    UiEvent<bool> onValueChanged;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("isOn", isOn);
        v("graphic", graphic);
        v("group", group);
        v("onValueChanged", onValueChanged);
    }
    static void methods(MethodList<Toggle>& m) { m("setIsOn", &Toggle::setIsOn); }

    /// Sets the state; listeners hear of a change.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void onPointerClick(PointerEventData& e) override;

protected:
    void onActivated() override;
    void onUpdate() override;
    void onDeactivated() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();
};

class ToggleGroup : public Component {
public:
    ToggleGroup();
    ~ToggleGroup() override;
    bool allowSwitchOff = false;

    template <class V>
    void fields(V& v) {
        v("allowSwitchOff", allowSwitchOff);
    }

    void notifyOn(Toggle& toggle);
    bool anyTogglesOn() const;
    void setAllTogglesOff();
    const std::vector<Toggle*>& toggles() const { return m_toggles; }

    /// Adds a toggle to the group's members (once).
    void join(Toggle& toggle);

private:
    friend class Toggle;
    static const std::vector<ToggleGroup*>& all();
    std::vector<Toggle*> m_toggles;
};

} // namespace rt
