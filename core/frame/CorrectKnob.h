#pragma once
// CorrectKnob: the marker an engine puts on a page it judged correct; the pager colours and consumes it.

#include "runtime/scene/Component.h"

class CorrectKnob : public rt::Component {
public:
    template <class V>
    void fields(V&) {}
};
