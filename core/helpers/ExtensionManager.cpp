/*
 * Changes the case of a string's first character and sets the opacity of a node's image.
 */
#include "core/helpers/ExtensionManager.h"

#include "runtime/base/Utf8.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Image.h"

namespace {
std::string withFirst(const std::string& s, char32_t (*map)(char32_t)) {
    if (s.empty()) return {};
    size_t pos = 0;
    // decode moves `pos` past the whole character, not one byte: "άλογο" starts with a two-byte
    // letter, so the rest is copied from byte 2.
    char32_t first = rt::utf8::decode(s, pos);
    std::string out;
    rt::utf8::append(out, map(first));
    out.append(s, pos, std::string::npos);
    return out;
}
} // namespace

std::string ExtensionManager::UppercaseFirst(const std::string& s) {
    return withFirst(s, rt::utf8::toUpper);
}
std::string ExtensionManager::LowercaseFirst(const std::string& s) {
    return withFirst(s, rt::utf8::toLower);
}

void ExtensionManager::SetAlpha(rt::Node& node, float alpha) {
    if (auto* image = node.get<rt::Image>()) {
        image->color.a = alpha;
        // The colour field is written directly, so the runtime is told here that something
        // changed.
        rt::Runtime::current().markDirty();
    }
}
