/*
 * Hands play-all, example and star clicks to the current AddWords screen, and drops them when
 * there is none. Hiding text is done here through the colour's alpha alone, so the text's node
 * stays active.
 */
#include "vocabulary/words/WordControls.h"

#include "runtime/ui/Text.h"
#include "settings/main/MainSettings.h"
#include "vocabulary/words/AddWords.h"

namespace {

AddWords* screen() {
    return AddWords::AddWordsVars();
}

/// Alpha 0 for all when any is visible, else fully opaque for all.
void toggleColumn(bool english) {
    AddWords* s = screen();
    if (!s) return;
    auto text = [&](WordContainer& r) { return english ? r.wordEnglish.get() : r.wordGreek.get(); };
    // The whole tab is checked before any colour changes: alphas 1, 0, 1 become 0, 0, 0 on one
    // click and 1, 1, 1 on the next.
    bool anyVisible = false;
    for (auto& r : s->CurrentActiveList)
        if (r && text(*r) && text(*r)->color.a > 0) anyVisible = true;
    for (auto& r : s->CurrentActiveList)
        if (rt::Text* t = r ? text(*r) : nullptr) {
            rt::Color c = t->color;
            c.a = anyVisible ? 0.0f : 1.0f;
            t->setColor(c);
        }
}

} // namespace

void PlayAll::OnClick() {
    if (AddWords* s = screen()) s->PlayAllClick();
}

void PauseAllBtn::OnClick() {
    if (AddWords* s = screen()) s->PauseAllPlayingSounds();
}

void StopAllBtn::OnClick() {
    if (AddWords* s = screen()) s->StopAllPlayingSounds();
}

void ShowHideAllEnglish::OnClick() {
    toggleColumn(true);
}

void ShowHideAllGreek::OnClick() {
    toggleColumn(false);
}

void ShowHideText::OnClick() {
    rt::Text* t = get<rt::Text>();
    if (!t) return;
    rt::Color c = t->color;
    // Only an alpha of exactly 0 counts as hidden, so 0.5 goes to 0 first.
    c.a = c.a == 0 ? 1.0f : 0.0f;
    t->setColor(c);
}

void ExampleBtnOnClick::OnClick() {
    AddWords* s = screen();
    // The button must sit directly under the row's node; nested deeper, it finds no row and the
    // click is ignored.
    WordContainer* row = node().parent() ? node().parent()->get<WordContainer>() : nullptr;
    if (s && row) s->ShowPopUp(*row);
}

void VocabularyFavouriteClick::OnClick() {
    AddWords* s = screen();
    WordContainer* row = node().parent() ? node().parent()->get<WordContainer>() : nullptr;
    if (s && row) s->ChangeVocabularyFavouriteValue(*row);
}

void ChangeIsFavouriteOn::OnClick() {
    if (MainSettings* settings = MainSettings::Instance()) settings->favouriteIsOn = true;
}
