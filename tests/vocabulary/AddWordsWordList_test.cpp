// The glossary on a headless scene: rows from a real word list file, favourites in a real SQLite file.

#include <gtest/gtest.h>

#include <fstream>

#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "tests/support/VocabularyFixture.h"
#include "vocabulary/VocabularyComponents.h"
#include "vocabulary/data/TextOrder.h"
#include "vocabulary/glossary/AddWordsWordList.h"
#include "vocabulary/glossary/GlossaryControls.h"

namespace {

// The example is "e " plus the English text, so horse gets "e horse", which the selection test
// expects. The texts enter the XML unescaped, so they must hold no markup characters.
std::string word(const std::string& en, const std::string& gr) {
    return "<word><wordEnglish>" + en + "</wordEnglish><wordGreek>" + gr + "</wordGreek><wordExample>e " +
           en + "</wordExample><spellingTrapIndexes/></word>";
}

// Rows are keyed by lesson and by place among its words: horse is L1W1, (to) go L1W2 and book
// L1W3, while the second book, in the next lesson, is L2W2.
class Glossary {
public:
    // wordList is a folder that holds Assets/BookVocabulary.xml; when it is empty, dir takes its
    // place. The small list is written under dir in both cases.
    explicit Glossary(const test::TempDir& dir, std::filesystem::path wordList = {}) {
        rt::setLogToStderr(false);
        rt::registerUiComponents();
        registerVocabularyComponents();
        std::filesystem::create_directories(dir / "Assets");
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the scene reads it.
        std::ofstream(dir / "Assets" / "BookVocabulary.xml")
            << "<V><L1>" << word("horse", "άλογο") << word("(to) go", "πηγαίνω") << word("book", "βιβλίο")
            << "<phrase><phraseEnglish>Sit down.</phraseEnglish><phraseGreek>Κάθισε.</phraseGreek>"
               "<phraseExample/><spellingTrapIndexes/></phrase>"
            << "</L1><L2>" << word("cow", "αγελάδα") << word("book", "βιβλίο") << word("tree", "δέντρο")
            << "</L2></V>";
        auto scene = std::make_unique<rt::Scene>("Glossary");
        rt::Node& root = scene->addRoot("Glossary");
        list = &root.add<AddWordsWordList>();
        list->wordlistXMLLoadPath = wordList.empty() ? dir.path().string() : wordList.string();
        list->LessonNumber = "L1";
        list->SearchWord = &root.addChild("Search").add<rt::InputField>();
        list->translation = &root.addChild("Translation").add<rt::Text>();
        list->example = &root.addChild("Example").add<rt::Text>();
        list->notice = &root.addChild("Notice").add<rt::Text>();
        title = &root.addChild("Title").add<GlossaryTitle>();
        title->title = &title->node().add<rt::Text>();
        auto row = std::make_unique<rt::Node>("Row");
        auto& r = row->add<WordListIndex>();
        r.Word = &row->addChild("Word").add<rt::Text>();
        row->add<rt::Button>();
        list->WordIndexPrefab = &scene->addTemplate(std::move(row));
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        // Tests read rows as soon as the constructor returns, so loading has to be over within
        // these two frames.
        h.runtime.frame();
        h.runtime.frame();
    }
    ~Glossary() { h.runtime.shutdown(); }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (WordListIndex* r : list->shownRows())
            out.push_back(list->EnglishToGreek ? r->English : r->Greek);
        return out;
    }
    // Finds rows outside the current filter too, such as L2W2 while lesson L1 is shown. The result
    // is dereferenced unchecked, so the key must belong to a loaded row.
    WordListIndex& row(const std::string& key) const {
        return *list->node().child(key)->get<WordListIndex>();
    }

    test::SceneHarness h;
    AddWordsWordList* list = nullptr;
    GlossaryTitle* title = nullptr;
};

class GlossaryTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so dir already exists although it is declared
    // below.
    GlossaryTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::TempDir dir;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(GlossaryTest, OpensOnItsLessonSortedWithTheLessonTitle) {
    Glossary g(dir);
    EXPECT_EQ(g.shown(), (Texts{"(to) go", "book", "horse"}));
    EXPECT_EQ(g.title->title->text, "Lesson 1");
    g.list->ShowAllWords();
    // Equal texts from two lessons are not merged: book appears twice.
    EXPECT_EQ(g.shown(), (Texts{"(to) go", "book", "book", "cow", "horse", "tree"}));
    EXPECT_EQ(g.title->title->text, "All");
}

TEST_F(GlossaryTest, LetterFilterFilesBracketsAndAccentedCapitals) {
    Glossary g(dir);
    g.list->ShowAllWords();
    g.list->ShowWordsStartingFrom("T");
    // The filter skips the opening bracket, so "(to) go" counts under T and not under G, although
    // sorting puts it ahead of book.
    EXPECT_EQ(g.shown(), (Texts{"(to) go", "tree"}));
    EXPECT_EQ(g.title->title->text, "All · Letter T");
    g.list->ChangeLanguageClick();
    g.list->ShowWordsStartingFrom("Α");
    // The accent affects neither the match nor the order: γ comes before λ, so αγελάδα precedes
    // άλογο, whereas plain code point order would put ά first.
    EXPECT_EQ(g.shown(), (Texts{"αγελάδα", "άλογο"}));
}

TEST_F(GlossaryTest, SearchIgnoresCaseAndLanguageSwitchResortsAndEmptiesIt) {
    Glossary g(dir);
    g.list->ChangeLanguageClick();
    EXPECT_EQ(g.shown(), (Texts{"άλογο", "βιβλίο", "πηγαίνω"})); // lesson 1, in Greek order
    // The match may lie inside a word: ΟΓ is found in the middle of άλογο. Setting the text is
    // enough to refilter the list.
    g.list->SearchWord->setText("ΟΓ");
    EXPECT_EQ(g.shown(), (Texts{"άλογο"}));
    g.list->ChangeLanguageClick();
    EXPECT_EQ(g.list->SearchWord->text, "");
    EXPECT_EQ(g.shown(), (Texts{"(to) go", "book", "horse"}));
    g.list->SearchWord->setText("OO");
    EXPECT_EQ(g.shown(), (Texts{"book"})); // the lesson filter still holds
}

TEST_F(GlossaryTest, FavouritesOfTwoLessonsWithTheSameTextStayApart) {
    {
        Glossary g(dir);
        // Both rows read book and βιβλίο, so a record kept by text alone would switch them
        // together.
        g.list->ChangeFavouriteValue(g.row("L1W3"));
        g.list->ChangeFavouriteValue(g.row("L2W2"));
        g.list->ChangeFavouriteValue(g.row("L1W3")); // and off again
        // The remaining favourite is in L2, outside the lesson the list opens on, so the list is
        // widened before the favourites filter is applied.
        g.list->ShowAllWords();
        g.list->FavouriteClick();
        EXPECT_EQ(g.shown(), (Texts{"book"}));
        EXPECT_EQ(g.list->shownRows()[0]->lessonNumberString, "L2");
        EXPECT_FALSE(g.list->SwitchBetweenWordsAndPhrasesButton); // none in this scene: nothing to disable
    }
    Glossary again(dir); // written when the first one closed
    EXPECT_FALSE(again.row("L1W3").isFavourite);
    EXPECT_TRUE(again.row("L2W2").isFavourite);
}

TEST_F(GlossaryTest, SelectingARowShowsItsTranslationAndExample) {
    Glossary g(dir);
    g.row("L1W1").OnClick();
    EXPECT_EQ(g.list->translation->text, "άλογο");
    EXPECT_EQ(g.list->example->text, "e horse");
    EXPECT_TRUE(g.row("L1W1").selected());
    // The selected row is held statically, apart from any one list, so changing the lesson has to
    // clear it along with the texts shown for it.
    g.list->ShowCurrentLessonWords("L2");
    EXPECT_EQ(WordListIndex::previousSelectedWord(), nullptr);
    EXPECT_EQ(g.list->translation->text, "");
}

TEST(ChooseLetterPanel, GreekHas24LettersWithoutTheFinalSigma) {
    auto greek = ChooseLetterPanel::letters(false);
    EXPECT_EQ(greek.size(), 24u);
    EXPECT_EQ(greek.front(), "Α");
    // Unicode leaves a gap between Ρ and Σ where a capital final sigma would stand. Counting from
    // Α as 0, Σ is therefore 17 only if that gap is skipped.
    EXPECT_EQ(greek[17], "Σ");
    EXPECT_EQ(greek.back(), "Ω");
    EXPECT_EQ(ChooseLetterPanel::letters(true).size(), 26u);
}

TEST_F(GlossaryTest, AWholeBookOfEntriesLoadsSortsAndFilters) {
    test::TempDir book;
    test::writeLargeVocabulary(book.path());
    Glossary large(dir, book.path());
    // 36 times 30 words and 36 times 10 phrases make 1080 + 360 = 1440 entries; the list below
    // shows the 1080 words alone.
    EXPECT_EQ(large.list->WordListContent.size(), 1440u);
    EXPECT_EQ(large.list->ListOfWords.size(), 36u * 30);
    EXPECT_EQ(large.list->ListOfPhrases.size(), 36u * 10);
    large.list->ShowAllWords();
    auto rows = large.shown();
    ASSERT_EQ(rows.size(), 1080u);
    vocab::Collation english(vocab::Language::English);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(english.compare(rows[i - 1], rows[i]), 0) << rows[i - 1] << " / " << rows[i];
    large.list->ShowWordsStartingFrom("T");
    for (const std::string& s : large.shown())
        EXPECT_TRUE(s.starts_with("(to) ") || s.starts_with("t")) << s;
    // The loop above would also pass on an empty list, so this makes sure the filter let something
    // through.
    EXPECT_FALSE(large.shown().empty());
}

TEST_F(GlossaryTest, AWordListThatCannotBeReadIsToldAndTheControlsStillWork) {
    test::TempDir broken;
    std::filesystem::create_directories(broken / "Assets");
    // The empty text writes no file, so the first pass meets a missing list. The second leaves an
    // unclosed L1 whose one entry, cat, must not be kept.
    for (const char* text : {"", "<V><L1><word><wordEnglish>cat</wordEnglish>"}) {
        if (*text) std::ofstream(broken / "Assets" / "BookVocabulary.xml") << text;
        Glossary g(dir, broken.path()); // first missing, then cut short
        EXPECT_TRUE(g.list->notice->node().activeSelf()) << text;
        EXPECT_EQ(g.list->notice->text, "The word list could not be read.");
        g.list->ShowAllWords();
        g.list->SearchWord->setText("CAT");
        g.list->ChangeLanguageClick();
        g.list->FavouriteClick();
        g.list->ShowWordsStartingFrom("A");
        EXPECT_TRUE(g.shown().empty());
    }
}
