#include "tools/bookpack/Ambience.h"

#include <vector>

namespace bookpack {

namespace {

constexpr float kRound = 84; // the round menu buttons

int64_t roundButton(Ui& ui, DocNode& n, Color face, Color ink, const std::string& mark, float size) {
    n.sized(kRound, kRound);
    int64_t img = Ui::image(n, face, ui.disc(int(kRound)));
    int64_t btn = Ui::button(n, img);
    Ui::text(n.child("Label").stretch(), mark, size, ink, MiddleCenter, true, false);
    return btn;
}

// Pulses a little and fades a touch: two moods, picked at random by the driver.
const char* kPulseController = R"({
  "parameters": [{"name": "PlayAnim1", "type": "trigger"}, {"name": "PlayAnim2", "type": "trigger"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Grow", "clip": "grow"},
             {"name": "Breathe", "clip": "breathe"}],
  "transitions": [{"from": "*", "to": "Grow", "conditions": [{"param": "PlayAnim1"}]},
                  {"from": "*", "to": "Breathe", "conditions": [{"param": "PlayAnim2"}]},
                  {"from": "Grow", "to": "Idle", "exitTime": 1},
                  {"from": "Breathe", "to": "Idle", "exitTime": 1}],
  "clips": [
    {"name": "idle", "length": 1, "loop": true, "tracks": []},
    {"name": "grow", "length": 3, "loop": false, "tracks": [
      {"path": "", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1], "ease": "InOutSine"},
        {"t": 1.5, "v": [1.12, 1.12, 1], "ease": "InOutSine"}, {"t": 3, "v": [1, 1, 1]}]}]},
    {"name": "breathe", "length": 4, "loop": false, "tracks": [
      {"path": "", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1], "ease": "InOutSine"},
        {"t": 1, "v": [0.94, 0.94, 1], "ease": "InOutSine"}, {"t": 2, "v": [1.06, 1.06, 1], "ease": "InOutSine"},
        {"t": 4, "v": [1, 1, 1]}]}]}
  ]
})";

const char* kAboutBook =
    "This is the sample book that comes with Tetradio: a companion for an English course for "
    "Greek-speaking learners.\n\n"
    "Each lesson has its words and phrases with Greek translations, examples and recordings, "
    "exercises that check your answers, a video and a story to read along.\n\n"
    "Tap a lesson on the book menu to open it; faded lessons are downloaded first. Your progress is "
    "kept on this device.";

const char* kAboutApp =
    "Tetradio is free software. It is made with these libraries, with thanks to their authors:\n\n"
    "SDL2, SDL2_image, SDL2_ttf, SDL2_mixer: windows, pictures, text and sound (zlib licence).\n"
    "FreeType (FreeType licence) and HarfBuzz (MIT): drawing the letters.\n"
    "FFmpeg: the videos (LGPL 2.1 or later).\n"
    "libcurl: downloads (curl licence, MIT-style).\n"
    "libzip: the content packages (BSD 3-clause).\n"
    "SQLite: your saved progress (public domain).\n"
    "nlohmann/json (MIT) and pugixml (MIT): the book's data.\n"
    "ICU: sorting and searching Greek and English (Unicode licence).\n"
    "Recast/Detour: finding paths in the games (zlib licence).\n"
    "DejaVu fonts: Greek and English letters (Bitstream Vera / DejaVu licence).";

const char* kCredits =
    "Words, phrases, translations, sentences and questions: written by the Tetradio developers.\n\n"
    "Pictures, buttons and cards: drawn by the book packer, with symbols from the DejaVu fonts.\n\n"
    "Recordings: spoken by espeak-ng (voice en-gb); the recordings are ours.\n\n"
    "Click, check, restart and page sounds, and the background music: our own tones and tune, made "
    "by code.\n\n"
    "Videos and subtitles: made with the ffmpeg program from the lessons' pictures and words.";

} // namespace

void menuButtons(Ui& ui, BundlePlan& plan, DocNode& parent, float right, Color face, Color ink,
                 bool helpAndAbout) {
    plan.effects.push_back("fx_click");
    const Json click{{"clickSound", "sounds/fx_click.wav"}};
    float x = right;
    if (helpAndAbout) {
        DocNode& about = parent.child("AboutButton").anchored(1, 0.5f).at(x, 0);
        roundButton(ui, about, face, ink, "i", 42);
        about.add("DispatchButtonSound", click);
        about.add("SceneLoader", Json{{"sceneName", "About"}, {"bundleName", "Assets/bookmenu"}});
        x -= kRound + 12;
        DocNode& help = parent.child("HelpButton").anchored(1, 0.5f).at(x, 0);
        roundButton(ui, help, face, ink, "?", 44);
        help.add("HelpButton", click);
        x -= kRound + 12;
    }
    DocNode& settings = parent.child("SettingsButton").anchored(1, 0.5f).at(x, 0);
    roundButton(ui, settings, face, ink, "♫", 42);
    settings.add("SettingsButton", click);
}

void infoButton(Ui& ui, BundlePlan& plan, DocNode& parent, float right, float top, Color face, Color ink) {
    plan.effects.push_back("fx_click");
    DocNode& info = parent.child("InfoButton").anchored(1, 1).at(right, top);
    // The bubble comes first: the button finds it as its first child.
    DocNode& bubble = info.child("InfoBubble");
    bubble.anchorMin = bubble.anchorMax = {1, 0};
    bubble.pivot = {1, 1};
    bubble.position = {0, -16};
    bubble.size = {720, 150};
    Ui::image(bubble, kWhite, ui.rounded(720, 150, 28), false);
    Ui::text(bubble.child("Text").stretch(28, 28, 12, 12), "", 34, kInk, MiddleCenter, true, true);
    bubble.active = false;
    int64_t img = Ui::image(info, face, ui.disc(int(kInfoSize)));
    Ui::button(info, img);
    info.sized(kInfoSize, kInfoSize);
    Ui::text(info.child("Label").stretch(), "i", 46, ink, MiddleCenter, true, false);
    info.add("InfoButton", Json{{"clickSound", "sounds/fx_click.wav"}});
}

void startsMusic(SceneDoc& doc) {
    doc.root("Music").add("LoadBGMusic", Json{{"bundlePath", "Music/music"}});
    doc.root("PopupClick").add("PopupClickSound", Json{{"clickSound", "sounds/fx_click.wav"}});
}

void silencesMusic(SceneDoc& doc) {
    doc.root("MusicOff").add("MusicOff");
}

void backgroundPulse(BundlePlan& plan, DocNode& node, float initDelay) {
    plan.textAssets["anim/pulse.json"] = kPulseController;
    int64_t animator = node.add("Animator", Json{{"controller", "anim/pulse.json"}});
    node.add("BGAnimatorController", Json{{"initDelay", initDelay}, {"delay", 6}, {"animator", animator}});
}

Json aboutScreen(Ui& ui, const Book& book) {
    SceneDoc doc("About");
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), kPaper, {}, false);
    DocNode& bar = canvas.child("TitleBar");
    bar.anchorMin = {0, 1}, bar.anchorMax = {1, 1}, bar.pivot = {0.5f, 1}, bar.size = {0, 150};
    Ui::image(bar, kTitleBar, {}, false);
    DocNode& back = bar.child("BackButton").anchored(0, 0.5f).at(40, 0);
    ui.labelledButton(back, 250, 100, shadeOf(kTitleBar, 0.35f), "‹ Book", 34);
    back.add("SceneLoader", Json{{"sceneName", "BookMenu"}, {"bundleName", "Assets/bookmenu"}});
    Ui::text(bar.child("Title").stretch(330, 330, 0, 0), "About · Σχετικά", 50, kWhite, MiddleCenter, true,
             false);

    DocNode& tabs = canvas.child("Tabs").anchored(0.5f, 1).at(0, -180).sized(1500, 100);
    Ui::horizontal(tabs, 30);
    struct Tab {
        const char *node, *label, *body;
    } list[] = {{"Book", "The book", nullptr},
                {"Application", "The application", kAboutApp},
                {"Credits", "Credits", kCredits}};
    std::string bookText = book.title + "\n\n" + kAboutBook;
    std::vector<int64_t> buttons, panels, views;
    std::vector<DocNode*> tabNodes;
    for (auto& t : list) {
        DocNode& tab = tabs.child(std::string(t.node) + "Tab");
        buttons.push_back(ui.labelledButton(tab, 440, 96, kPager, t.label, 32));
        tabNodes.push_back(&tab);

        DocNode& panel = canvas.child(std::string(t.node) + "Panel").stretch(160, 160, 310, 70);
        Ui::image(panel, kWhite, ui.rounded(1600, 700, 32), false);
        panel.active = panels.empty();
        DocNode& view = panel.child("View").stretch(40, 40, 30, 30);
        DocNode& viewport = view.child("Viewport").stretch();
        viewport.add("RectMask");
        DocNode& content = viewport.child("Content");
        content.anchorMin = {0, 1}, content.anchorMax = {1, 1}, content.pivot = {0.5f, 1},
        content.size = {0, 640};
        Ui::text(content, t.body ? t.body : bookText, 34, kInk, UpperLeft, false, true);
        content.add("ContentSizeFitter", Json{{"horizontalFit", 0}, {"verticalFit", 2}});
        views.push_back(view.add("ScrollView", Json{{"content", content.id},
                                                    {"viewport", viewport.id},
                                                    {"horizontal", false},
                                                    {"vertical", true}}));
        panels.push_back(panel.id);
    }
    for (size_t i = 0; i < tabNodes.size(); ++i) {
        DocNode& tab = *tabNodes[i];
        tab.add("AboutMenu", Json{{"panel1", panels[0]},
                                  {"panel2", panels[1]},
                                  {"panel3", panels[2]},
                                  {"button1", buttons[0]},
                                  {"button2", buttons[1]},
                                  {"button3", buttons[2]},
                                  {"c_Button", buttons[i]},
                                  {"c_Panel", panels[i]},
                                  {"_scrollRect", views[i]}});
        // The open tab shows as such from the first frame.
        if (i == 0) tab.fieldsOf(buttons[i])["interactable"] = false;
        tab.add("DispatchButtonSound", Json{{"clickSound", "sounds/fx_click.wav"}});
    }
    Ui::inputDispatcher(doc);
    return doc.toJson();
}

} // namespace bookpack
