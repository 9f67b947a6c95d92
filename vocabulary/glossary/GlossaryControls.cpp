/*
 * Builds the lesson and letter filter buttons and turns clicks on the glossary's controls into
 * calls on the current AddWordsWordList. A filter button carries its value in its node name:
 * makeButton sets it and the click handler reads it back, so renaming such a button changes what
 * it filters. Without a glossary a filter click just closes its panel. The ways in and out share
 * flags in MainSettings, which GlossaryBack reads once at start to pick its destination.
 */
#include "vocabulary/glossary/GlossaryControls.h"

#include "content/loader/AssetBundleLoader.h"
#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/ui/Text.h"
#include "settings/main/MainSettings.h"
#include "vocabulary/glossary/AddWordsWordList.h"

namespace {

AddWordsWordList* glossary() {
    return AddWordsWordList::AddWordsWordListVars();
}

void hideParent(rt::Node& n) {
    if (n.parent()) n.parent()->setActive(false);
}

rt::Node* makeButton(const rt::Ref<rt::Node>& tmpl, rt::Node& parent, const std::string& name,
                     const std::string& label) {
    if (!tmpl) return rt::logError("filter panel: no button template"), nullptr;
    rt::Node& b = rt::instantiate(*tmpl, &parent);
    b.setName(name);
    // The copy is switched on explicitly, so the template itself can stay hidden in the scene.
    b.setActive(true);
    if (auto* t = b.findInChildren<rt::Text>(rt::Inactive::Include)) t->setText(label);
    return &b;
}

} // namespace

void ChooseLessonPanel::onStart() {
    std::vector<std::string> ids = lessons;
    if (ids.empty())
        for (int i = 1; i <= 36; ++i)
            ids.push_back("L" + std::to_string(i));
    // The id stays whole as the name, while the label drops its first character: "L12" is shown as
    // "Lesson 12".
    for (auto& id : ids)
        makeButton(buttonTemplate, node(), id, "Lesson " + id.substr(1));
}

void ChooseLesson::OnClick() {
    if (AddWordsWordList* g = glossary()) g->ShowCurrentLessonWords(node().name());
    hideParent(node());
}

std::vector<std::string> ChooseLetterPanel::letters(bool english) {
    std::vector<std::string> out;
    if (english) {
        for (char c = 'A'; c <= 'Z'; ++c)
            out.emplace_back(1, c);
        return out;
    }
    // Small alpha to omega is 25 code points; skipping one leaves 24. Each capital lies 0x20
    // lower, as U+03B1 gives U+0391.
    for (char32_t c = 0x3B1; c <= 0x3C9; ++c) {
        if (c == 0x3C2) continue; // final sigma: its capital is Σ, already there
        std::string s;
        rt::utf8::append(s, c - 0x20);
        out.push_back(s);
    }
    return out;
}

void ChooseLetterPanel::onActivated() {
    AddWordsWordList* g = glossary();
    bool english = !g || g->EnglishToGreek;
    for (const std::string& capital : letters(english)) {
        size_t pos = 0;
        std::string small;
        rt::utf8::append(small, rt::utf8::decode(capital, pos) + 0x20);
        makeButton(buttonTemplate, node(), capital, capital + small);
    }
}

void ChooseLetterPanel::onDeactivated() {
    for (int i = 0; i < node().childCount(); ++i)
        if (rt::Node* c = node().child(i); c->get<ChooseLetterButton>()) c->destroy();
}

void ChooseLetterButton::OnClick() {
    std::string letter = node().name();
    size_t pos = 0;
    // Decoding moves pos past one whole character, so the substr below takes 1 byte for "A" but 2
    // for a Greek capital.
    rt::utf8::decode(letter, pos);
    if (AddWordsWordList* g = glossary()) g->ShowWordsStartingFrom(letter.substr(0, pos));
    hideParent(node());
}

void ClearFilters::OnClick() {
    if (AddWordsWordList* g = glossary()) g->ShowAllWords();
    hideParent(node());
}

void FavouriteClick::OnClick() {
    AddWordsWordList* g = glossary();
    WordListIndex* row = node().parent() ? node().parent()->get<WordListIndex>() : nullptr;
    if (g && row) g->ChangeFavouriteValue(*row);
}

void LoadWordlistFromBookMenu::OnClick() {
    if (MainSettings* s = MainSettings::Instance()) s->showAllWordsOnWordlist = true;
}

void GlossaryBack::onStart() {
    MainSettings* s = MainSettings::Instance();
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    m_bundle = loader ? loader->LessonBundlePath : std::string();
    // Favourites win over the all-words flag. An empty lesson bundle path also leads to the book
    // menu.
    if (s && s->favouriteIsOn)
        m_scene = "Vocabulary";
    else if ((s && s->showAllWordsOnWordlist) || m_bundle.empty())
        m_scene = "BookMenu", m_bundle = "Assets/bookmenu";
}

void GlossaryBack::OnClick() {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (!loader) return rt::logError("GlossaryBack: no loader");
    loader->loadScene(m_scene, m_bundle, true);
}
