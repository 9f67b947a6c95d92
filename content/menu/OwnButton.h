#pragma once
// OwnButton: the click listener a menu control keeps on the button of its own node while it is active.

#include <functional>

#include "runtime/scene/Component.h"
#include "runtime/ui/Button.h"

class OwnButton {
public:
    void wire(rt::Component& owner, std::function<void()> onClick) {
        unwire();
        if (auto* button = owner.get<rt::Button>()) {
            m_id = button->onClick.add(std::move(onClick), &owner);
            m_button = button;
        }
    }
    void unwire() {
        if (rt::Button* b = m_button.get()) b->onClick.remove(m_id);
        m_button.reset();
    }

private:
    rt::Ref<rt::Button> m_button;
    rt::ListenerId m_id = 0;
};
