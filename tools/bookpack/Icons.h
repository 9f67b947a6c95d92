#pragma once
// The application's icon for the desktop, drawn at each size an icon theme asks for.

#include <filesystem>
#include <string>

#include "runtime/base/Result.h"

namespace bookpack {

/// The sizes of an icon theme's fixed-size folders ("16x16" ... "256x256").
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

/// Writes `themeDir`/<N>x<N>/apps/`name`.png for every size of kIconSizes.
rt::Result<void> writeAppIcons(const std::filesystem::path& themeDir, const std::string& name);

} // namespace bookpack
