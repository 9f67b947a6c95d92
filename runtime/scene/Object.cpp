#include "runtime/scene/Object.h"

namespace rt {

namespace detail {
std::vector<ObjectSlot> g_objectSlots(1); // slot 0 is the null reference
namespace {
std::vector<uint32_t> g_freeSlots;
}
} // namespace detail

Object::Object() {
    using namespace detail;
    if (!g_freeSlots.empty()) {
        m_slot = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        m_slot = uint32_t(g_objectSlots.size());
        g_objectSlots.push_back({});
    }
    g_objectSlots[m_slot].object = this;
}

Object::~Object() {
    using namespace detail;
    auto& s = g_objectSlots[m_slot];
    s.object = nullptr;
    ++s.generation; // every Ref to this slot now reads as empty
    g_freeSlots.push_back(m_slot);
}

uint32_t Object::generation() const {
    return detail::g_objectSlots[m_slot].generation;
}

} // namespace rt
