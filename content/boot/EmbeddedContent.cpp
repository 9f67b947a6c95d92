/*
 * Sets each package's installed flag from the presence of its folder and brings the stored record
 * into line with it; without settings or a save manager both stay as they were.
 */
#include "content/boot/EmbeddedContent.h"

#include <filesystem>

#include "content/download/PackageAddress.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "settings/main/MainSettings.h"

void markFromPackagedContent(std::vector<DLC>& packages) {
    MainSettings* settings = MainSettings::Instance();
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (!settings || !saves) return;
    for (DLC& dlc : packages) {
        std::string url = insertPlatformFolder(dlc.URL, rt::platform().kind, settings->DLC_FOLDER);
        std::string fileName = lastPathSegment(url);
        std::string folder = settings->DEFAULT_PATH + "/" + std::filesystem::path(fileName).stem().string();
        rt::logInfo(folder);
        // With an error code is_directory returns false instead of throwing, so a folder that
        // cannot be examined counts as not installed.
        std::error_code ec;
        dlc.isDownloaded = std::filesystem::is_directory(folder, ec);
        if (dlc.isDownloaded)
            saves->SaveDLC(fileName, dlc);
        else
            saves->DeleteDLC(fileName);
    }
}
