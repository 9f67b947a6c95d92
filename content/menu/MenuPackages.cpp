/*
 * Gathers lesson packages from the menu's buttons and merges lists of them, treating two packages
 * as the same when their addresses lead to the same file name.
 */
#include "content/menu/MenuPackages.h"

#include "content/download/PackageAddress.h"
#include "content/menu/LessonDownloader.h"
#include "runtime/base/Platform.h"
#include "runtime/scene/Node.h"
#include "settings/main/MainSettings.h"

std::string packageFileName(const DLC& dlc) {
    MainSettings* settings = MainSettings::Instance();
    return lastPathSegment(
        insertPlatformFolder(dlc.URL, rt::platform().kind, settings ? settings->DLC_FOLDER : std::string()));
}

std::vector<DLC> lessonPackagesUnder(const rt::Node* panel) {
    std::vector<DLC> out;
    if (!panel) return out;
    for (int i = 0; i < panel->childCount(); ++i) {
        std::vector<LessonDownloader*> buttons;
        panel->child(i)->findAllInChildren(buttons, rt::Inactive::Include);
        for (auto* b : buttons)
            out.insert(out.end(), b->files.begin(), b->files.end());
    }
    return out;
}

void addPackages(std::vector<DLC>& list, const std::vector<DLC>& packages, ListEnd end) {
    // Old entries go first, so a package moves instead of appearing twice: [L1, L2, L3] with L3 at
    // the front becomes [L3, L1, L2]. `packages` must not be `list` itself, which changes while
    // this loop reads.
    for (const DLC& p : packages) {
        const std::string file = packageFileName(p);
        std::erase_if(list, [&](const DLC& d) { return packageFileName(d) == file; });
    }
    list.insert(end == ListEnd::Front ? list.begin() : list.end(), packages.begin(), packages.end());
}
