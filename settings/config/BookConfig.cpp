/*
 * Turns a book's JSON text into a BookConfig or an error that names the offending field.
 * loadBookConfig reads the file under a size limit and passes the text on, with the path as the
 * name used in errors. parseBookConfig then checks from the outside in: syntax, object shape,
 * field types, and last the rules for single fields. The first broken rule ends the parse, so one
 * call reports one problem.
 */
#include "settings/config/BookConfig.h"

#include "runtime/base/JsonFields.h"
#include "runtime/base/Paths.h"

namespace {
bool isHttpAddress(const std::string& s) {
    return s.starts_with("http://") || s.starts_with("https://");
}
} // namespace

rt::Result<BookConfig> parseBookConfig(std::string_view text, const std::string& name) {
    auto json = rt::parseJson(text);
    if (!json) return rt::fail(name + ": not valid JSON: " + json.error());
    if (!json->is_object()) return rt::fail(name + ": the configuration must be a JSON object");
    BookConfig config;
    if (auto read = rt::fromJson(*json, config); !read) return rt::fail(name + ": " + read.error());
    // Fields every book needs, and the shape of the addresses.
    for (const char* required : {"BOOK_TITLE", "DLC_FOLDER"})
        if (!json->contains(required)) return rt::fail(name + ": " + required + ": missing");
    // Presence was tested on the JSON because an absent title and an empty one look alike in
    // config. DLC_FOLDER may be empty, the title may not.
    if (config.BOOK_TITLE.empty()) return rt::fail(name + ": BOOK_TITLE: must not be empty");
    struct Address {
        const char* field;
        const std::string& value;
    } addresses[] = {{"EMAIL_URL", config.EMAIL_URL},
                     {"URLConnect", config.URLConnect},
                     {"probeURL", config.probeURL},
                     {"updateInfoURL", config.updateInfoURL},
                     {"serverPlaceholder", config.serverPlaceholder}};
    // An empty address passes: these fields are optional, and probeURL, for one, reads as "no
    // probe" when empty.
    for (auto& a : addresses)
        if (!a.value.empty() && !isHttpAddress(a.value))
            return rt::fail(name + ": " + a.field + ": must be an http or https address");
    // The base address put in the placeholder's place must end in "/" too
    // (DBConnectionManager::isBaseAddress), so the swap neither loses nor doubles a slash.
    if (!config.serverPlaceholder.empty() && !config.serverPlaceholder.ends_with("/"))
        return rt::fail(name + ": serverPlaceholder: must end with \"/\"");
    if (!config.DEFAULT_PATH.empty() && rt::paths::isRootOrHomeFolder(config.DEFAULT_PATH))
        return rt::fail(name + ": DEFAULT_PATH: \"" + config.DEFAULT_PATH +
                        "\" cannot hold the book's data: " + rt::paths::kRootOrHomeFolder);
    // The index counts from 0: if the second package lacks its URL, the error says
    // corePackages[1].URL.
    for (size_t i = 0; i < config.corePackages.size(); ++i)
        if (config.corePackages[i].URL.empty())
            return rt::fail(name + ": corePackages[" + std::to_string(i) + "].URL: missing");
    return config;
}

rt::Result<BookConfig> loadBookConfig(const std::filesystem::path& path) {
    auto text = rt::paths::readRegularFile(path, kMaxConfigBytes);
    if (!text) return rt::fail(text.error());
    return parseBookConfig(*text, path.string());
}
