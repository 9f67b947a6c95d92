// The folders form layers: each may include only its own layer and those below it, and headers that
// components are declared in stay free of the JSON library (it costs every file that includes them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom-up, as the build lists them.
const std::vector<std::string> kLayers = {"runtime",    "core",  "settings",   "content", "lessons",
                                          "activities", "games", "vocabulary", "video",   "reporting",
                                          "audio",      "app",   "tools"};
const std::vector<std::string> kRuntimeLayers = {"base", "scene", "net",    "archive", "prefs", "render",
                                                 "text", "input", "ui",     "audio",   "video", "subrip",
                                                 "anim", "nav",   "bundle", "shell"};

// The headers that exist to carry the JSON library to the code that reads and writes documents.
const std::set<std::string> kJsonHeaders = {
    "runtime/base/JsonFields.h",       "runtime/scene/Fields.h",        "runtime/scene/SceneDocument.h",
    "runtime/bundle/BundleManifest.h", "runtime/bundle/BundleWriter.h", "core/storage/Storage.h"};

fs::path sourceDir() {
    if (const char* dir = std::getenv("TETRADIO_SOURCE_DIR")) return dir;
    return TETRADIO_SOURCE_DIR_DEFAULT;
}

int indexOf(const std::vector<std::string>& list, const std::string& name) {
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// "runtime/ui/Text.h" -> (0, 8); a path outside the layers -> (-1, -1).
std::pair<int, int> layerOf(const std::string& relative) {
    const size_t slash = relative.find('/');
    if (slash == std::string::npos) return {-1, -1};
    const int top = indexOf(kLayers, relative.substr(0, slash));
    if (top != 0) return {top, 0};
    const size_t next = relative.find('/', slash + 1);
    return {0, next == std::string::npos
                   ? -1
                   : indexOf(kRuntimeLayers, relative.substr(slash + 1, next - slash - 1))};
}

struct Tree {
    // Every layered source file and the quoted includes it names, in order.
    std::map<std::string, std::vector<std::string>> includes;
    std::map<std::string, bool> usesJsonLibrary; // includes <nlohmann/json.hpp> itself
};

Tree readTree() {
    Tree tree;
    const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::regex json(R"re(^\s*#\s*include\s*<nlohmann/json\.hpp>)re");
    const fs::path root = sourceDir();
    for (const std::string& layer : kLayers) {
        if (!fs::exists(root / layer)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            auto& list = tree.includes[relative];
            bool& usesJson = tree.usesJsonLibrary[relative];
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (std::regex_search(line, m, quoted)) list.push_back(m[1]);
                if (std::regex_search(line, json)) usesJson = true;
            }
        }
    }
    return tree;
}

// Which layered header brings the JSON library into `file`, through the chain of includes ("" if none).
std::string jsonChain(const Tree& tree, const std::string& file, std::set<std::string>& seen) {
    if (!seen.insert(file).second) return "";
    auto uses = tree.usesJsonLibrary.find(file);
    if (uses != tree.usesJsonLibrary.end() && uses->second) return file;
    auto it = tree.includes.find(file);
    if (it == tree.includes.end()) return "";
    for (const std::string& inc : it->second) {
        if (std::string chain = jsonChain(tree, inc, seen); !chain.empty()) return file + " -> " + chain;
    }
    return "";
}

bool declaresComponent(const fs::path& file) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // A class deriving from the component base or from a widget (which are components).
    static const std::regex base(
        R"re((class|struct)\s+\w+(\s+final)?\s*:\s*public\s+(rt::)?)re"
        R"re((Component|Graphic|Selectable|Button|Image|Text|Toggle|LayoutGroup)\b)re");
    return std::regex_search(text, base);
}

} // namespace

TEST(Layering, NoFolderIncludesAFolderAboveIt) {
    const Tree tree = readTree();
    ASSERT_FALSE(tree.includes.empty()) << "no sources found under " << sourceDir();
    std::vector<std::string> wrong;
    for (const auto& [file, includes] : tree.includes) {
        const auto [top, sub] = layerOf(file);
        if (top == 0 && sub < 0) {
            wrong.push_back(file + " lies in a runtime folder that has no place in the layers yet");
            continue;
        }
        for (const std::string& inc : includes) {
            const auto [incTop, incSub] = layerOf(inc);
            if (incTop < 0) continue; // a file of the same folder, named relative to it
            const bool above = incTop > top || (top == 0 && incTop == 0 && incSub > sub);
            if (above) wrong.push_back(file + " includes " + inc);
        }
    }
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string all;
        for (const std::string& w : wrong)
            all += "\n  " + w;
        return all;
    }();
}

TEST(Layering, ComponentHeadersStayFreeOfTheJsonLibrary) {
    const Tree tree = readTree();
    std::vector<std::string> wrong;
    for (const auto& [file, includes] : tree.includes) {
        if (!file.ends_with(".h") || kJsonHeaders.count(file) || file.starts_with("tools/")) continue;
        if (!declaresComponent(sourceDir() / file)) continue;
        std::set<std::string> seen;
        if (std::string chain = jsonChain(tree, file, seen); !chain.empty()) wrong.push_back(chain);
    }
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string all;
        for (const std::string& w : wrong)
            all += "\n  " + w;
        return all;
    }();
}
