/*
 * Keeps the favourites as a plain list of lesson and English text pairs and moves the whole record
 * to and from storage under one key. add does not look for duplicates, so count can exceed 1, and
 * remove takes away one of them per call. Storage errors are logged and go no further, so callers
 * carry on with the record in memory.
 */
#include "vocabulary/data/Favourites.h"

#include <algorithm>

#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"

bool FavouriteSave::has(std::string_view lesson, std::string_view english) const {
    return count(lesson, english) > 0;
}

int FavouriteSave::count(std::string_view lesson, std::string_view english) const {
    return int(
        std::count_if(favouriteList.begin(), favouriteList.end(), [&](const FavouriteSaveContainer& f) {
            // Both texts must match exactly, case included.
            return f.lesson == lesson && f.EnglishWord == english;
        }));
}

void FavouriteSave::add(std::string lesson, std::string english) {
    favouriteList.push_back({std::move(lesson), std::move(english)});
}

void FavouriteSave::remove(std::string_view lesson, std::string_view english) {
    auto it = std::find_if(favouriteList.begin(), favouriteList.end(), [&](const FavouriteSaveContainer& f) {
        return f.lesson == lesson && f.EnglishWord == english;
    });
    if (it != favouriteList.end()) favouriteList.erase(it);
}

void FavouriteSave::load() {
    try {
        Storage::Instance().LoadData(kKey, *this);
    } catch (const StorageError& e) {
        rt::logError("cannot load \"", kKey, "\": ", e.what());
    }
}

void FavouriteSave::store() const {
    try {
        Storage::Instance().SaveData(kKey, *this);
    } catch (const StorageError& e) {
        rt::logError("cannot store \"", kKey, "\": ", e.what());
    }
}
