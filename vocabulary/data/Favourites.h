#pragma once
// The learner's favourite entries, one record for the whole book ("FavouriteSave"), and the lesson
// screen's record of which entries were heard.

#include <string>
#include <string_view>
#include <vector>

#include "core/records/ActivitySave.h"

struct FavouriteSaveContainer {
    std::string lesson;      // lesson id
    std::string EnglishWord; // English text, line breaks replaced

    template <class V>
    void fields(V& v) {
        v("lesson", lesson);
        v("EnglishWord", EnglishWord);
    }
};

struct FavouriteSave {
    static constexpr const char* kKey = "FavouriteSave";
    std::vector<FavouriteSaveContainer> favouriteList; // in the order they were added

    bool has(std::string_view lesson, std::string_view english) const;
    void add(std::string lesson, std::string english);
    /// Removes the first match; nothing when none matches.
    void remove(std::string_view lesson, std::string_view english);
    /// How many favourites name this entry.
    int count(std::string_view lesson, std::string_view english) const;

    /// Fills the record from storage (it stays empty without one); not tied to any lesson.
    void load();
    void store() const;

    template <class V>
    void fields(V& v) {
        v("favouriteList", favouriteList);
    }
};

struct VocabularySave : BaseActivitySave {
    std::vector<bool> hasPlayedList; // one per entry, words then phrases

    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
        v("hasPlayedList", hasPlayedList);
    }
};
