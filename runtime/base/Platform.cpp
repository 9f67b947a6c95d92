/*
 * Holds one shared Platform object, built on the first call.
 */
#include "runtime/base/Platform.h"

namespace rt {

Platform& platform() {
    static Platform p;
    return p;
}

} // namespace rt
