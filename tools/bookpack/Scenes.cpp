/*
 * Builds the plans for four bundles: the book menu, the templates, the recordings and the music.
 * Each builder starts a BundlePlan, makes a SceneDoc node by node, and stores the resulting JSON
 * in the plan under a scene or object name; the sounds, covers and recordings that the JSON refers
 * to are listed beside it. Ids tie the nodes together: a component can name another only once that
 * one exists, so targets are made before whatever points at them. The JSON is a snapshot, so it is
 * taken after the last change to the document.
 */
#include "tools/bookpack/Scenes.h"

#include <algorithm>
#include <cmath>

#include "tools/bookpack/Ambience.h"
#include "tools/bookpack/Decorations.h"
#include "tools/bookpack/UiKit.h"
#include "tools/bookpack/Verbs.h"
#include "tools/bookpack/VideoScenes.h"
#include "tools/bookpack/Vocabulary.h"

// Sections: book menu - templates - named objects. The lessons' bundles are in LessonScenes.cpp.

namespace bookpack {

namespace {
// The click of the book menu's tabs, lesson cards and action buttons.
const char* const kClick = "sounds/fx_click.wav";
// Joins the names listed here with those that the activity kinds, the video screens and the
// decorations supply. A name given twice stays twice.
std::vector<std::string> applicationTypes() {
    std::vector<std::string> types = {
        "GroupButton",
        "LessonDownloader",
        "WelcomeDownloader",
        "XmasDownloader",
        "GroupDownloader",
        "DeleteGroup",
        "DownloadAllLessons",
        "DeleteAllLessons",
        "ControlPanel",
        "SwitchPanel",
        "LessonSetup",
        "TitleBar",
        "SceneLoader",
        "SceneData",
        "NextAct",
        "ToMenu",
        "ResetLesson",
        "CheckActivityState",
        "LoadResults",
        "ResultAct",
        "ResultPart",
        "SendMail",
        "PrintScore",
        "SaveScreenshot",
        "AckButton",
        "UpdateManager",
        "UpdateDownloader",
        "UpdatesButton",
        // vocabulary
        "AddWords",
        "WordContainer",
        "examplePopup",
        "PlayOneWord",
        "PlayAll",
        "PauseAllBtn",
        "StopAllBtn",
        "ShowHideAllEnglish",
        "ShowHideAllGreek",
        "ShowHideText",
        "ExampleBtnOnClick",
        "VocabularyFavouriteClick",
        "ChangeIsFavouriteOn",
        "FindAndPlayClip",
        "HighlightDisplayer",
        "HandleAudioScript",
        "AddWordsWordList",
        "WordListIndex",
        "GlossaryTitle",
        "ChooseLessonPanel",
        "ChooseLesson",
        "ChooseLetterPanel",
        "ChooseLetterButton",
        "ClearFilters",
        "FavouriteClick",
        "LoadWordlistFromBookMenu",
        "GlossaryBack",
        "SpellingTrapsScript",
        "SpellingTrapsContainer",
        "OnValueChange",
        "InfoButtonSpelling",
        "OpenSpellingInfo",
        "CloseSpellingInfo",
        "Type",
        "Verb",
        "IrregularVerbsManager",
        "PlayRow",
        "PlaySoundClick",
        "ToggleVisibleAll",
        "ToggleVisible",
        "ChooseLetterPanelIrregular",
        "ChooseLetterButtonIrregular",
        "IrregularButton",
        "BackIrregular",
        "ChooseCategoryButton",
        "CheckPartState",
        // sound and ambience
        "DispatchButtonSound",
        "LoadBGMusic",
        "PopupClickSound",
        "OnPopUpClick",
        "MusicOff",
        "SettingsButton",
        "HelpButton",
        "InfoButton",
        "AboutMenu",
        "BGAnimatorController",
    };
    for (auto& kind : activityKinds())
        types.insert(types.end(), kind.componentTypes.begin(), kind.componentTypes.end());
    types.insert(types.end(), std::begin(kVideoTypes), std::end(kVideoTypes));
    // begin() and end() come from two separate calls, so the function has to hand back the same
    // container both times.
    types.insert(types.end(), decorationComponentTypes().begin(), decorationComponentTypes().end());
    return types;
}
} // namespace

// Filled during static initialisation, so an initialiser in another source file that reads this
// list may run first and find it empty.
const std::vector<std::string> kApplicationTypes = applicationTypes();

// Nothing is put between the parts: package "unit1" gives the placeholder followed directly by
// "platform_OSunit1.zip", so a separating slash has to come from the placeholder.
std::string packageUrl(const Book& book, const std::string& package) {
    return book.placeholder + "platform_OS" + package + ".zip";
}

namespace {

Json dlcJson(const Book& book, const Lesson& l, const std::string& name) {
    return Json{{"URL", packageUrl(book, l.packageName())}, {"name", name}, {"id", l.id}};
}

std::string cardName(const Lesson& l) {
    switch (l.kind) {
    case LessonKind::Welcome:
        return "Welcome: " + l.title;
    case LessonKind::Holiday:
        return "Holiday: " + l.title;
    default:
        return "Lesson " + std::to_string(l.number) + ": " + l.title;
    }
}

// ---- book menu ----

constexpr float kCardW = 320, kCardH = 440;

/// A lesson card: the node carries the face image, the button and the downloader.
DocNode& lessonCard(Ui& ui, const Book& book, DocNode& parent, const Lesson& l, const std::string& downloader,
                    BundlePlan& plan) {
    DocNode& card = parent.child(l.id);
    card.sized(kCardW, kCardH);
    int64_t face = Ui::image(card, tintOf(l.colour, 0.82f), ui.rounded(int(kCardW), int(kCardH), 32));
    Ui::button(card, face);
    Json files = Json::array({dlcJson(book, l, cardName(l))});
    card.add(downloader, Json{{"files", files},
                              {"sceneName", "LessonMenu"},
                              {"bundlePath", l.bundlePath()},
                              {"pathToDownload", ""},
                              {"clickSound", kClick}});
    // The cover image below refers to pictures/<id>.png, and this entry puts that picture on the
    // bundle's list; both have to use the lesson's id.
    plan.lessonCovers.push_back(l.id);
    // The parts are stacked down from the card's top edge by fixed offsets: cover 28 to 228,
    // number 240 to 276, title 280 to 370, Greek title 372 to 428, within the card's 440. Making
    // one taller means moving those below it.
    Ui::image(card.child("Cover").anchored(0.5f, 1).at(0, -28).sized(200, 200), kWhite,
              "pictures/" + l.id + ".png", false);
    // The same three cases as in cardName, without the title, which has its own line on the card;
    // a new lesson kind has to be handled in both places.
    std::string kicker = l.kind == LessonKind::Welcome   ? "Welcome"
                         : l.kind == LessonKind::Holiday ? "Holiday"
                                                         : "Lesson " + std::to_string(l.number);
    Ui::text(card.child("Number").anchored(0.5f, 1).at(0, -240).sized(290, 36), kicker, 26,
             shadeOf(l.colour, 0.25f), UpperCenter, true, false);
    Ui::text(card.child("Title").anchored(0.5f, 1).at(0, -280).sized(296, 90), l.title, 34, kInk, UpperCenter,
             true);
    Ui::text(card.child("Greek").anchored(0.5f, 1).at(0, -372).sized(296, 56), l.greekTitle, 26, kMuted,
             UpperCenter);
    return card;
}

} // namespace

// Lays out the menu first, then adds the glossary, About and verbs screens to the same plan, so
// that all four share one bundle and the loaders below can name it.
BundlePlan bookMenuBundle(const Book& book) {
    BundlePlan plan;
    plan.path = "Assets/bookmenu";
    Ui ui(plan);
    SceneDoc doc("BookMenu");
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);

    DocNode& bg = canvas.child("Background").stretch();
    Ui::image(bg, kPaper, {}, false);
    // Large soft discs in the lessons' colours: friendly, and far from anything to read.
    const auto order = book.menuOrder();
    // Anchor, offset and diameter of a disc. The offsets point outwards from the anchored corner,
    // so the canvas edges cut into each disc: the first reaches 120 units past the left edge and
    // 140 below the bottom.
    struct Spot {
        float ax, ay, x, y, d;
    } spots[] = {{0, 0, -120, -140, 520}, {1, 0, 160, -180, 620}, {1, 1, 140, 60, 360}};
    for (size_t i = 0; i < 3 && i < order.size(); ++i) {
        auto& s = spots[i];
        DocNode& d =
            bg.child("Spot" + std::to_string(i + 1)).anchored(s.ax, s.ay).at(s.x, s.y).sized(s.d, s.d);
        // Spreads the colours over the menu order: with 12 lessons, i * 12 / 3 picks lessons 0, 4
        // and 8. As i is at most 2, the index stays below order.size(). With fewer than three
        // lessons the loop makes fewer discs, and with none it makes none.
        Ui::image(d, withAlpha(tintOf(order[i * order.size() / 3]->colour, 0.55f), 0.35f), ui.disc(int(s.d)),
                  false);
        backgroundPulse(plan, d, 2.0f + 3.0f * float(i));
    }

    DocNode& bar = canvas.child("TitleBar");
    // The anchors span the parent's whole width along its top edge, so the width of 0 in size
    // means nothing is added to that span; 150 is the bar's height.
    bar.anchorMin = {0, 1}, bar.anchorMax = {1, 1}, bar.pivot = {0.5f, 1}, bar.size = {0, 150};
    Ui::image(bar, kTitleBar, {}, false);
    // The subtitle goes under the title: the right end of the bar holds the verbs and glossary buttons.
    Ui::text(bar.child("Title").stretch(70, 760, 4, 54), book.title, 60, kWhite, MiddleLeft, true, false);
    Ui::text(bar.child("Subtitle").stretch(74, 760, 98, 8),
             "English words and phrases · Αγγλικές λέξεις και φράσεις", 28, withAlpha(kWhite, 0.88f),
             MiddleLeft, false, false);
    // The round settings, help and About buttons: left of the verbs and glossary buttons.
    menuButtons(ui, plan, bar, -710, kWhite, kTitleBar, true);
    startsMusic(doc);

    // One panel holds every lesson button of the groups; a tab shows its own and hides the rest.
    DocNode& tabs = canvas.child("Tabs").anchored(0.5f, 1).at(0, -180).sized(1200, 120);
    Ui::horizontal(tabs, 30);
    DocNode& panel = canvas.child("LessonPanel").anchored(0.5f, 1).at(0, -330).sized(1160, kCardH);
    Ui::horizontal(panel, 40);

    // Indexed by group number less one, here and in the tab loop, so the groups have to be
    // numbered from 1 to groups.size() without gaps.
    std::vector<std::vector<int64_t>> groupCards(book.groups.size());
    for (auto& g : book.groups)
        for (const Lesson* l : g.lessons) {
            DocNode& card = lessonCard(ui, book, panel, *l, "LessonDownloader", plan);
            card.active = g.number == 1; // the first frame already shows group 1 alone
            groupCards[size_t(g.number - 1)].push_back(card.id);
        }
    // A second pass over the groups: a tab's buttonList holds card ids, so the cards have to exist
    // first.
    for (auto& g : book.groups) {
        DocNode& tab = tabs.child("Group" + std::to_string(g.number));
        tab.sized(460, 116);
        int64_t face = Ui::image(tab, kWhite, ui.rounded(460, 116, 40));
        // The open tab's look comes from its group, not from being the last thing tapped: selection
        // leaves the face as it is.
        int64_t tabButton = Ui::button(tab, face);
        // The reference from fieldsOf is used at once and not kept: components live in a vector,
        // and a later add to this tab may move them.
        tab.fieldsOf(tabButton)["colors"]["selectedColor"] = colourJson(kWhite);
        // The first child holds the label: it names the group in the download and delete questions.
        Ui::text(tab.child("Label").anchored(0.5f, 1).at(0, -14).sized(430, 50),
                 "Group " + std::to_string(g.number) + ": " + g.name, 32, kInk, MiddleCenter, true, false);
        Ui::text(tab.child("Greek").anchored(0.5f, 0).at(0, 14).sized(430, 36), g.greekName, 24, kMuted,
                 MiddleCenter, false, false);
        Json list = Json::array();
        for (int64_t id : groupCards[size_t(g.number - 1)])
            list.push_back(id);
        tab.add("GroupButton", Json{{"groupID", g.number},
                                    {"clickSound", kClick},
                                    {"speed", 0.08},
                                    {"alignPanel", panel.id},
                                    {"buttonList", list},
                                    {"openColor", colourJson(kWhite)},
                                    {"closedColor", colourJson(withAlpha(tintOf(kTitleBar, 0.82f), 0.75f))}});
    }

    // This card and the holiday card are children of the canvas, not of the panel, so no tab lists
    // them and they stay when another group opens. Their top edge at 330 is level with the
    // panel's.
    if (book.welcome) {
        DocNode& c = lessonCard(ui, book, canvas, *book.welcome, "WelcomeDownloader", plan);
        c.anchored(0, 1).at(70, -330);
    }
    if (book.holiday) {
        DocNode& c = lessonCard(ui, book, canvas, *book.holiday, "XmasDownloader", plan);
        c.anchored(1, 1).at(-70, -330);
    }

    // The hint starts where the action row starts; the update button, when shown, ends the line.
    Ui::text(canvas.child("Hint").anchored(0.5f, 0).at(-250, 196).sized(1150, 44),
             "Tap a lesson to open it. Faded lessons are not on this device yet: tap to download.", 28,
             kMuted, MiddleLeft, false, false);

    // Four buttons of 390 and three gaps of 30 take 1650 of the 1700 units. Centred on a canvas
    // 1920 wide, the row starts at 960 - 825 = 135, and so does the hint: 960 - 250 - 575.
    // Changing a button's width or the gap shifts this line.
    DocNode& actions = canvas.child("Actions").anchored(0.5f, 0).at(0, 60).sized(1700, 110);
    Ui::horizontal(actions, 30);
    struct Action {
        const char *node, *type, *label;
        Color colour;
        bool needsPanel;
    } list[] = {{"DownloadGroup", "GroupDownloader", "↓ Download group", kDownload, false},
                {"DeleteGroup", "DeleteGroup", "✕ Delete group", kDelete, false},
                {"DownloadAll", "DownloadAllLessons", "↓ Download all", kDownload, true},
                {"DeleteAll", "DeleteAllLessons", "✕ Delete all", kDelete, true}};
    for (auto& a : list) {
        DocNode& n = actions.child(a.node);
        ui.labelledButton(n, 390, 100, a.colour, a.label, 32);
        n.add(a.type, a.needsPanel ? Json{{"alignPanel", panel.id}, {"clickSound", kClick}}
                                   : Json{{"clickSound", kClick}});
    }
    // The update check runs while the book menu is shown; its button appears once something changed.
    DocNode& updates = doc.root("Updates");
    // The checker, the applier and the UpdatesButton component are added in this order because
    // each takes the ids of those before it. They sit on a root of their own, apart from the
    // button's node, which starts inactive.
    int64_t checker = updates.add("UpdateManager", Json{{"remoteURL", ""}});
    int64_t applier = updates.add("UpdateDownloader", Json{{"updateManager", checker}});
    // The centre is at 960 + 630 = 1590, which puts the right edge at 1785, where the action row
    // ends (135 + 1650).
    DocNode& updatesButton = canvas.child("UpdatesButton").anchored(0.5f, 0).at(630, 177).sized(390, 80);
    int64_t updateButton = ui.labelledButton(updatesButton, 390, 80, kDownload, "⟳ New content", 30);
    updatesButton.active = false; // shown once the check has found something
    updates.add("UpdatesButton",
                Json{{"updateManager", checker}, {"updateDownloader", applier}, {"button", updateButton}});

    // The whole book's words, from the title bar.
    DocNode& glossary = bar.child("Glossary").anchored(1, 0.5f).at(-60, 0);
    ui.labelledButton(glossary, 300, 100, kDownload, "Glossary · Λέξεις", 30);
    glossary.add("LoadWordlistFromBookMenu");
    // bundleName has to equal this plan's path, and sceneName a key of plan.scenes set below; the
    // same goes for the loader on the verbs button.
    glossary.add("SceneLoader", Json{{"sceneName", "Glossary"}, {"bundleName", "Assets/bookmenu"}});
    // The verbs table, beside the glossary.
    if (!book.verbs.empty()) {
        // 390 is the glossary button's offset of 60, its width of 300 and a gap of 30.
        DocNode& verbsBtn = bar.child("IrregularVerbs").anchored(1, 0.5f).at(-390, 0);
        ui.labelledButton(verbsBtn, 300, 100, kDownload, "Verbs · Ρήματα", 30);
        verbsBtn.add("IrregularButton", Json{{"backToAct", false}});
        verbsBtn.add("SceneLoader", Json{{"sceneName", "IrregularVerbs"}, {"bundleName", "Assets/bookmenu"}});
    }

    // Takes the canvas, so it has to run before doc.toJson() below: nodes added after that call
    // would not be in the stored scene.
    addVideoLibrary(plan, ui, book, canvas);
    Ui::inputDispatcher(doc);
    plan.scenes["BookMenu"] = doc.toJson();
    plan.scenes["Glossary"] = glossaryScreen(ui, book);
    plan.scenes["About"] = aboutScreen(ui, book);
    plan.scenes["IrregularVerbs"] = verbsScreen(ui);
    // The tabs, cards and action buttons click like the round buttons: one copy of each sound.
    plan.effects.push_back("fx_click");
    // std::unique drops only neighbouring repeats, hence the sort: click, page, click becomes
    // click, click, page and then click, page. Both steps wait until the screens are built, since
    // the helpers given this plan may list effects too.
    std::sort(plan.effects.begin(), plan.effects.end());
    plan.effects.erase(std::unique(plan.effects.begin(), plan.effects.end()), plan.effects.end());
    return plan;
}

// ---- templates ----

BundlePlan templatesBundle() {
    BundlePlan plan;
    plan.path = "Assets/templates";
    // These names have to agree with the sound paths in the two components below: fx_check stands
    // for sounds/fx_check.wav. A name also needs its own branch in effect() in Sounds.cpp.
    plan.effects = {"fx_check", "fx_restart", "fx_page"};
    Ui ui(plan);
    SceneDoc doc("Templates");
    DocNode& canvas = Ui::canvas(doc, "Canvas", 5);

    DocNode& strip = canvas.child("ControlPanel").anchored(1, 0).at(-40, 30).sized(660, 130);
    Ui::image(strip, withAlpha(kWhite, 0.96f), ui.rounded(660, 130, 40));
    Ui::horizontal(strip, 20);
    int64_t check = ui.labelledButton(strip.child("CheckButton"), 240, 100, kCheck, "✓ Check", 34);
    int64_t restart = ui.labelledButton(strip.child("RestartButton"), 240, 100, kRestart, "↺ Restart", 34);
    DocNode& score = strip.child("Score").sized(120, 100);
    int64_t scoreText = Ui::text(score, "0/0", 40, kInk, MiddleCenter, true, false);
    strip.add("ControlPanel", Json{{"checkButton", check},
                                   {"restartButton", restart},
                                   {"scoreText", scoreText},
                                   {"checkSound", "sounds/fx_check.wav"},
                                   {"restartSound", "sounds/fx_restart.wav"}});

    // The pager: previous and next buttons, then the knob row as its third child.
    DocNode& pager = canvas.child("SwitchPanel").anchored(0, 0).at(40, 30).sized(1100, 130);
    Ui::image(pager, withAlpha(kWhite, 0.96f), ui.rounded(1100, 130, 40));
    DocNode& prev = pager.child("PreviousButton").anchored(0, 0.5f).at(15, 0);
    int64_t prevButton = ui.labelledButton(prev, 110, 100, kPager, "◀", 40);
    DocNode& next = pager.child("NextButton").anchored(1, 0.5f).at(-15, 0);
    int64_t nextButton = ui.labelledButton(next, 110, 100, kPager, "▶", 40);
    // Each margin of 140 is the button's inset of 15, its width of 110 and a gap of 15. That
    // leaves 820 units, enough for eight knobs of 80 with gaps of 14 (738) but not for nine (832).
    DocNode& nav = pager.child("NavPanel").stretch(140, 140, 0, 0);
    Ui::horizontal(nav, 14);

    // Made before the SwitchPanel component, whose Knob field holds this node's id.
    DocNode& knob = doc.addTemplate("Knob");
    knob.sized(80, 80);
    Ui::image(knob.child("Highlight").stretch(), kKnobHighlight, ui.disc(80), false);
    DocNode& knobButton = knob.child("KnobButton").sized(64, 64);
    int64_t knobFace = Ui::image(knobButton, kKnobNeutral, ui.disc(64));
    Ui::button(knobButton, knobFace);
    Ui::text(knobButton.child("Number").stretch(), "1", 30, kWhite, MiddleCenter, true, false);

    // The two button fields hold the ids that labelledButton returned, while navPanel and Knob
    // hold node ids.
    pager.add("SwitchPanel", Json{{"nextButton", nextButton},
                                  {"previousButton", prevButton},
                                  {"navPanel", nav.id},
                                  {"Knob", knob.id},
                                  {"resetKnobColor", colourJson(kKnobNeutral)},
                                  {"clickSound", "sounds/fx_page.wav"}});
    Ui::inputDispatcher(doc);
    plan.scenes["Templates"] = doc.toJson();
    return plan;
}

// ---- named objects ----

BundlePlan assetsBundle(const Book& book) {
    BundlePlan plan;
    plan.path = "Assets/assets";
    // Every recording of the book, one child per entry key, each with the clip on an audio source.
    SceneDoc doc("AudioClipsContainer");
    DocNode& container = doc.root("AudioClipsContainer");
    // Lists the key and makes its node in one step, so the clip paths in the document and
    // plan.recordings cannot drift apart. A repeated key is not merged: it would give two children
    // of the same name.
    auto addClip = [&](const std::string& key) {
        plan.recordings.push_back(key);
        container.child(key).add(
            "AudioSource",
            Json{{"clip", "audio/" + key + ".wav"}, {"volume", 1}, {"loop", false}, {"playOnAwake", false}});
    };
    for (const Lesson* l : book.menuOrder()) {
        for (size_t i = 0; i < l->words.size(); ++i)
            addClip(l->wordKey(i));
        for (size_t i = 0; i < l->phrases.size(); ++i)
            addClip(l->phraseKey(i));
    }
    // Only the container's subtree is stored, as a named object and not as a scene. It has to be
    // complete here, because addVerbSounds gets the plan and not the container.
    plan.objects["AudioClipsContainer"] = container.toJson();
    addVerbSounds(plan, book);
    return plan;
}

// The music flag stands for music/theme.wav, the clip that the audio source names, so the two have
// to change together.
BundlePlan musicBundle() {
    BundlePlan plan;
    plan.path = "Music/music";
    plan.music = true;
    SceneDoc doc("BGMusic");
    DocNode& music = doc.root("BGMusic");
    music.add("AudioSource",
              Json{{"clip", "music/theme.wav"}, {"volume", 1}, {"loop", true}, {"playOnAwake", true}});
    plan.objects["BGMusic"] = music.toJson();
    return plan;
}

} // namespace bookpack
