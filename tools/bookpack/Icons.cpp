/*
 * Draws the application's icon with a Painter and saves it as one PNG per entry of kIconSizes, in
 * the folder layout of an icon theme. One Painter serves all sizes. The first failure ends the run
 * with its error, and files already written stay in place.
 */
#include "tools/bookpack/Icons.h"

#include "runtime/base/Paths.h"
#include "runtime/render/PixelImage.h"
#include "tools/bookpack/Pictures.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

rt::Result<void> writeAppIcons(const std::filesystem::path& themeDir, const std::string& name) {
    // The name is checked before any folder is made.
    if (!rt::paths::isPlainFileName(name)) return rt::fail("icon name \"" + name + "\" is not a file name");
    auto painter = Painter::create();
    if (!painter) return rt::fail(painter.error());
    for (int size : kIconSizes) {
        std::string folder = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::path file = themeDir / folder / "apps" / (name + ".png");
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return rt::fail(file.parent_path().string() + ": cannot be made: " + ec.message());
        rt::PixelImage icon =
            (*painter)->appIcon(size, kTitleBar, kPaper, kTitleBar, tintOf(kTitleBar, 0.7f));
        if (auto saved = rt::savePng(icon, file.string()); !saved) return saved;
    }
    return {};
}

} // namespace bookpack
