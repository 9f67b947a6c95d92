// The glossary of a whole book (36 lessons x 40 entries, 1,440 rows) at 1920 x 1080 offscreen, with the
// real components, layout and renderer:
//   Glossary_LoadToFirstFrame  the scene loaded, the file read, 1,440 rows made and sorted, and the first
//                              frame drawn; beside it the peer: the same file read and its English texts
//                              sorted by a plain loop (pugixml and std::sort, no rows, no drawing).
//   Glossary_Keystroke         one character typed into the search field to the next drawn frame; beside
//                              it the peer: a plain loop that upper-cases the 1,440 shown strings and looks
//                              for the search text in each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "runtime/base/Log.h"
#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/VocabularyFixture.h"
#include "vocabulary/VocabularyComponents.h"
#include "vocabulary/glossary/AddWordsWordList.h"

using namespace rt;

namespace {

// Both the offscreen renderer and the canvas node take their size from here. The word list ends
// 290 + 740 = 1,030 below the top edge, so a height under that would cut it off.
constexpr int kWidth = 1920, kHeight = 1080;

// Written once per run, removed when the run ends.
const std::filesystem::path& fixtureFolder() {
    static const test::TempDir folder;
    // The comma expression writes the vocabulary and then yields true, which ties the write to the
    // initialisation of a static: it happens on the first call only, and after the folder above
    // exists.
    static const bool written = (test::writeLargeVocabulary(folder.path()), true);
    (void)written;
    return folder.path();
}

// Holds what one glossary run needs. Member order matters: the event system and the UI system are
// built from the runtime, and the UI system also takes the renderer, so both must be declared
// before it; destruction goes the other way round. The list pointer is null until scene() has been
// called, and it points into that scene, so it must not be used once the scene is gone.
struct GlossaryScreen {
    Runtime runtime{ClockMode::Virtual};
    EventSystem events{runtime};
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    AddWordsWordList* list = nullptr;

    GlossaryScreen()
        : renderer(std::move(Renderer::createOffscreen(kWidth, kHeight).value())),
          ui(runtime, renderer.get()) {
        setLogToStderr(false);
        registerUiComponents();
        registerInputComponents();
        registerVocabularyComponents();
    }

    // Builds the node tree by hand and sets the list pointer as a side effect. The caller gets the
    // scene unloaded and has to pass it to loadScene and run frames before rows can be counted.
    std::unique_ptr<Scene> scene() {
        auto scene = std::make_unique<Scene>("Glossary");
        Node& canvas = scene->addRoot("Canvas");
        canvas.setSizeDelta({kWidth, kHeight});
        canvas.add<Canvas>();
        Node& view = canvas.addChild("View");
        // Anchor and pivot are both the top left corner, so the position below is the offset of
        // the view's own top left corner: 60 to the right and 290 down.
        view.setAnchors({0, 1}, {0, 1});
        view.setPivot({0, 1});
        view.setAnchoredPosition({60, -290});
        view.setSizeDelta({1000, 740});
        view.add<Image>();
        Node& viewport = view.addChild("Viewport");
        viewport.setAnchors({0, 0}, {1, 1});
        viewport.add<RectMask>();
        Node& content = viewport.addChild("Content");
        // Stretched along the top edge with the pivot at the top, so that the content grows
        // downwards as the fitter raises its height to that of the rows.
        content.setAnchors({0, 1}, {1, 1});
        content.setPivot({0.5f, 1});
        auto& group = content.add<VerticalLayoutGroup>();
        // With control and expansion off, the group only places the rows; each keeps the size set
        // on the row template.
        group.childControlWidth = group.childControlHeight = false;
        group.childForceExpandWidth = group.childForceExpandHeight = false;
        content.add<ContentSizeFitter>().verticalFit = ContentSizeFitter::Fit::PreferredSize;
        auto& sv = view.add<ScrollView>();
        sv.content = &content;
        sv.viewport = &viewport;
        sv.horizontal = false;

        Node& root = scene->addRoot("Glossary");
        list = &root.add<AddWordsWordList>();
        list->wordlistXMLLoadPath = fixtureFolder().string();
        list->content = &content;
        Node& search = canvas.addChild("Search");
        search.setSizeDelta({420, 90});
        list->SearchWord = &search.add<InputField>();
        list->SearchWord->textComponent = &search.addChild("Text").add<Text>();
        list->translation = &canvas.addChild("Translation").add<Text>();
        list->example = &canvas.addChild("Example").add<Text>();
        list->ShowAllWordsClicked = true;

        // The row is put together while detached, and the index component keeps pointers to its
        // children. Moving the unique_ptr into the scene hands over ownership without relocating
        // the nodes, so those pointers stay valid; nothing may use row after that move.
        auto row = std::make_unique<Node>("Row");
        row->setSizeDelta({940, 72});
        auto& index = row->add<WordListIndex>();
        index.background = &row->add<Image>();
        Node& word = row->addChild("Word");
        word.setSizeDelta({700, 66});
        index.Word = &word.add<Text>();
        index.Word->fontSize = 32;
        Node& lesson = row->addChild("Lesson");
        lesson.setSizeDelta({90, 66});
        index.lessonNumber = &lesson.add<Text>();
        row->add<Button>();
        list->WordIndexPrefab = &scene->addTemplate(std::move(row));
        return scene;
    }
};

void Glossary_LoadToFirstFrame(benchmark::State& state) {
    // Called for its side effect: the vocabulary is written here, before the loop, and not inside
    // the first measured iteration.
    fixtureFolder();
    size_t rows = 0;
    for (auto _ : state) {
        // Creating the renderer and the node tree is left out of the measured time, as is the
        // teardown at the end of the loop.
        state.PauseTiming();
        auto screen = std::make_unique<GlossaryScreen>();
        auto scene = screen->scene();
        state.ResumeTiming();
        screen->runtime.loadScene(std::move(scene), LoadMode::Add);
        screen->runtime.frame(); // created, started: the rows are made and sorted
        screen->runtime.frame(); // laid out and drawn
        // Has to be read before the shutdown, since the list belongs to the loaded scene.
        rows = screen->list->shownRows().size();
        state.PauseTiming();
        screen->runtime.shutdown();
        screen.reset();
        state.ResumeTiming();
    }
    if (rows != 36 * 30) state.SkipWithError("the glossary does not show every word");
    state.counters["rows"] = double(rows);
}
BENCHMARK(Glossary_LoadToFirstFrame)->Unit(benchmark::kMillisecond);

// The file is opened, read and parsed anew in each iteration, as loading the glossary needs it
// too. Only the text of each entry's first child is kept and sorted.
void Peer_LoadLoop(benchmark::State& state) {
    std::filesystem::path file = fixtureFolder() / "Assets" / "BookVocabulary.xml";
    size_t rows = 0;
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        pugi::xml_document doc;
        doc.load_buffer(s.data(), s.size());
        std::vector<std::string> english;
        for (pugi::xml_node lesson : doc.document_element().children())
            for (pugi::xml_node entry : lesson.children())
                english.emplace_back(entry.first_child().text().get());
        std::sort(english.begin(), english.end());
        rows = english.size();
        // Keeps the compiler from dropping the sorted result, which is otherwise used only for its
        // size.
        benchmark::DoNotOptimize(english.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(Peer_LoadLoop)->Unit(benchmark::kMillisecond);

void Glossary_Keystroke(benchmark::State& state) {
    GlossaryScreen screen;
    // Loading and the first two frames stay outside the loop, so that only the search is measured.
    screen.runtime.loadScene(screen.scene(), LoadMode::Add);
    screen.runtime.frame();
    screen.runtime.frame();
    const char* texts[] = {"b", "ba", "bak", "ba"}; // typing, and a backspace: the list keeps changing
    size_t k = 0, shown = 0;
    uint64_t drawn = 0;
    for (auto _ : state) {
        // Steps through the texts in a circle: k = 0 to 4 gives b, ba, bak, ba, b. Neighbours
        // differ, also across the wrap, so each iteration really changes the search text.
        screen.list->SearchWord->setText(texts[k++ % std::size(texts)]);
        screen.runtime.frame();
        // Adds 1 for a frame with at least one quad. The run counts as failed only if this held
        // for no frame at all.
        drawn += screen.renderer->frameStats().quads > 0;
        shown = screen.list->shownRows().size();
    }
    if (drawn == 0) state.SkipWithError("no frame was drawn");
    state.counters["rows"] = double(shown);
    screen.runtime.shutdown();
}
BENCHMARK(Glossary_Keystroke)->Unit(benchmark::kMicrosecond);

void Peer_KeystrokeLoop(benchmark::State& state) {
    std::vector<std::string> english;
    {
        // Parsed once before the loop, because the glossary too has its rows loaded by the time
        // keys are typed.
        pugi::xml_document doc;
        doc.load_file((fixtureFolder() / "Assets" / "BookVocabulary.xml").c_str());
        for (pugi::xml_node lesson : doc.document_element().children())
            for (pugi::xml_node entry : lesson.children())
                english.emplace_back(entry.first_child().text().get());
    }
    // The same sequence as in the glossary run, already in upper case because the loop converts
    // only the entries.
    const char* texts[] = {"B", "BA", "BAK", "BA"};
    size_t k = 0, shown = 0;
    for (auto _ : state) {
        std::string wanted = texts[k++ % std::size(texts)];
        shown = 0;
        for (const std::string& s : english) {
            // Works on a copy, so each search pays for the conversion again and the entries stay
            // as loaded.
            std::string upper = s;
            // Converts ASCII letters only: 'a' is 97, and 97 - 32 = 65 is 'A'. The bytes of
            // multi-byte UTF-8 characters fall outside a to z and pass unchanged.
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
            shown += upper.find(wanted) != std::string::npos;
        }
        benchmark::DoNotOptimize(shown);
    }
    // The matches of the last search only, so the figure depends on which of the four texts the
    // final iteration used.
    state.counters["rows"] = double(shown);
}
BENCHMARK(Peer_KeystrokeLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
