#pragma once
// The common base of the save records of the exercises, quiz games and the vocabulary page.

#include <string>
#include <vector>

struct SentenceSave {
    std::string stringText; // what the engine records for the item (a sentence, a place's name), or empty
    bool isCorrect = false; // judged correct at the last check

    template <class V>
    void fields(V& v) {
        v("stringText", stringText);
        v("isCorrect", isCorrect);
    }
};

struct BaseActivitySave {
    std::vector<SentenceSave> sentences; // one per item, in the activity's item order

    template <class V>
    void fields(V& v) {
        v("sentences", sentences);
    }
};
