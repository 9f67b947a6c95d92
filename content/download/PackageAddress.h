#pragma once
// Completing a configured package address: the server placeholder and the platform marker.

#include <string>

/// The platform folder for a platform kind: "iOS/", "Android/", "Mac/" (macOS), "Windows/", and
/// "Android/" for any other kind (Linux included).
std::string platformFolder(const std::string& kind);

/// `url` with every "platform_OS" replaced by platformFolder(kind) followed by `dlcFolder`.
std::string insertPlatformFolder(const std::string& url, const std::string& kind,
                                 const std::string& dlcFolder);

/// `url` with the leading `placeholder` replaced by `base`; unchanged when it does not start with it.
std::string replaceServerPlaceholder(const std::string& url, const std::string& placeholder,
                                     const std::string& base);
