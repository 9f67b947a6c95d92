#pragma once
// The configuration of one book: a JSON file beside the book's content.
//
//   { "BOOK_TITLE": "Tetradio Sample Book", "EMAIL_URL": "https://.../report", "DLC_FOLDER": "sample/",
//     "EMBEDDED_ASSETS": true, "RESET_ON_UPDATE": false, "DEFAULT_PATH": "",
//     "URLConnect": "https://.../lookup", "probeURL": "https://.../", "updateInfoURL":
//     "https://.../info.txt", "serverPlaceholder": "https://content.invalid/", "corePackages": [ { "URL":
//     "https://content.invalid/platform_OSbookmenu.zip", "name": "Book menu", "id": "" } ] }

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/records/DLC.h"
#include "runtime/base/Result.h"

struct BookConfig {
    std::string BOOK_TITLE;
    std::string EMAIL_URL;
    std::string DLC_FOLDER;
    bool EMBEDDED_ASSETS = false;
    bool RESET_ON_UPDATE = false;
    std::string DEFAULT_PATH; // empty: the per-user data folder
    std::string URLConnect;   // the server-address lookup endpoint
    std::string probeURL;     // fetched to tell whether the internet is reachable
    std::string updateInfoURL;
    std::string serverPlaceholder; // prefix of package addresses replaced by the looked-up base address
    std::vector<DLC> corePackages;

    template <class V>
    void fields(V& v) {
        v("BOOK_TITLE", BOOK_TITLE);
        v("EMAIL_URL", EMAIL_URL);
        v("DLC_FOLDER", DLC_FOLDER);
        v("EMBEDDED_ASSETS", EMBEDDED_ASSETS);
        v("RESET_ON_UPDATE", RESET_ON_UPDATE);
        v("DEFAULT_PATH", DEFAULT_PATH);
        v("URLConnect", URLConnect);
        v("probeURL", probeURL);
        v("updateInfoURL", updateInfoURL);
        v("serverPlaceholder", serverPlaceholder);
        v("corePackages", corePackages);
    }
};

/// A configuration is a page of JSON; anything far larger is not one.
inline constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;

/// Reads and checks a configuration (a regular file of at most kMaxConfigBytes). Errors name the file and the
/// field ("book.json: BOOK_TITLE: ...").
rt::Result<BookConfig> loadBookConfig(const std::filesystem::path& path);
/// The same from text; `name` is used in errors.
rt::Result<BookConfig> parseBookConfig(std::string_view text, const std::string& name);
