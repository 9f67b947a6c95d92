#pragma once
// Private to rt_ui: the components of one kind that are active now, in activation order. A change marks
// the runtime dirty, so the next frame lays out and draws again.

#include <vector>

#include "runtime/scene/Runtime.h"

namespace rt {

template <class T>
class ActiveList {
public:
    const std::vector<T*>& items() const { return m_items; }
    void add(T* t) {
        m_items.push_back(t);
        changed();
    }
    void remove(T* t) {
        std::erase(m_items, t);
        changed();
    }

private:
    static void changed() {
        if (Runtime::exists()) Runtime::current().markDirty();
    }
    std::vector<T*> m_items;
};

} // namespace rt
