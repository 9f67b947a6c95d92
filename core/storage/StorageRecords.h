#pragma once
// The record templates of Storage: the JSON of a record's fields. Include in the .cpp files that save or
// load records (directly, or through SaveLoadManager or ActivityRecord).

#include <optional>
#include <string>
#include <type_traits>

#include "core/storage/Storage.h"
#include "runtime/base/JsonFields.h"

template <class T>
bool Storage::SaveData(std::string_view saveName, const T& data) {
    return saveText(saveName, rt::toJsonText(data), LogSave::Yes);
}

template <class T>
void Storage::LoadData(std::string_view saveName, T& data) {
    std::optional<std::string> text = loadText(saveName);
    if (!text) return;
    auto parsed = rt::parseJson(*text);
    if (!parsed) badValue(saveName, parsed.error());
    if constexpr (std::is_default_constructible_v<T>) {
        T trial{};
        if (auto read = rt::fromJson(*parsed, trial); !read) badValue(saveName, read.error());
    }
    if (auto read = rt::fromJson(*parsed, data); !read) badValue(saveName, read.error());
    loaded(saveName);
}
