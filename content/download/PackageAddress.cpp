/*
 * Plain string rewriting, with no state kept between calls: text without the marker or the leading
 * placeholder comes back unchanged.
 */
#include "content/download/PackageAddress.h"

std::string platformFolder(const std::string& kind) {
    if (kind == "iOS") return "iOS/";
    if (kind == "macOS") return "Mac/";
    if (kind == "Windows") return "Windows/";
    return "Android/";
}

std::string insertPlatformFolder(const std::string& url, const std::string& kind,
                                 const std::string& dlcFolder) {
    static const std::string marker = "platform_OS";
    const std::string folder = platformFolder(kind) + dlcFolder;
    std::string out;
    size_t from = 0;
    // The search goes on in `url`, past the marker, so inserted text is never scanned again. With
    // "iOS" and "X/", "a/platform_OSb" becomes "a/iOS/X/b".
    for (size_t at; (at = url.find(marker, from)) != std::string::npos; from = at + marker.size())
        out.append(url, from, at - from).append(folder);
    return out.append(url, from, std::string::npos);
}

std::string replaceServerPlaceholder(const std::string& url, const std::string& placeholder,
                                     const std::string& base) {
    // Every string starts with the empty one, so an empty placeholder would otherwise put `base`
    // before every address.
    if (placeholder.empty() || !url.starts_with(placeholder)) return url;
    return base + url.substr(placeholder.size());
}
