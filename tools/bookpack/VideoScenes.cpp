// The video screens the packer lays out: the book menu's two library buttons and the "VideoLibrary"
// scene (bundle Assets/bookmenu), and the board of a lesson's "Video" scene.

#include "tools/bookpack/VideoScenes.h"
#include "tools/bookpack/Ambience.h"

#include "tools/bookpack/UiKit.h"
#include "tools/bookpack/Videos.h"

namespace bookpack {

namespace {

// kScreen backs the library scene and frames the lesson's picture; kHighlight marks the library's
// play and pause buttons and the filled part of the seek bar.
const Color kScreen = Color::bytes(24, 26, 38);
const Color kBar = Color::bytes(43, 45, 66);
const Color kBarButton = Color::bytes(72, 76, 108);
const Color kHighlight = Color::bytes(0, 113, 186);

/// A square control of the bar with a symbol in white.
int64_t barButton(Ui& ui, DocNode& parent, const std::string& name, const std::string& symbol,
                  float w = 110) {
    // The id returned is that of the Button component, not of the node, so it suits fields that
    // expect a button.
    DocNode& n = parent.child(name);
    return ui.labelledButton(n, w, 100, kBarButton, symbol, 40);
}

/// The stereoscopic switch: white, so the screens can tint it grey while the stereoscopic file plays.
int64_t stereoFace(Ui& ui, DocNode& n, float w) {
    // Built by hand instead of with labelledButton because the image has to be plain white: a tint
    // multiplies the image's colour, and only white shows the tint as given.
    n.sized(w, 100);
    int64_t img = Ui::image(n, kWhite, ui.rounded(int(w), 100, 28));
    int64_t btn = Ui::button(n, img);
    Ui::text(n.child("Label").stretch(8, 8, 0, 0), "3D", 36, kInk, MiddleCenter, true, false);
    return btn;
}

/// A seek bar: track, fill and handle; the slider jumps to a press.
int64_t seekBar(Ui& ui, DocNode& n, float w) {
    n.sized(w, 40);
    // Insets of 14 above and below leave 12 of the 40 in height, matching the sprite, whose radius
    // of 6 gives round ends. The full 40 stays available to the handle.
    Ui::image(n.child("Track").stretch(0, 0, 14, 14), withAlpha(kWhite, 0.3f), ui.rounded(int(w), 12, 6));
    DocNode& area = n.child("FillArea").stretch(0, 0, 14, 14);
    DocNode& fill = area.child("Fill");
    // Both anchors start at the left edge, so the fill has no width at value 0; the slider widens
    // it by moving the right anchor.
    fill.anchorMin = {0, 0}, fill.anchorMax = {0, 1}, fill.pivot = {0, 0.5f};
    Ui::image(fill, kHighlight, {}, false);
    // The inset of 20 is half the knob, so at either end the knob stops flush with the bar: on a
    // bar of 700 its centre runs from 20 to 680.
    DocNode& handleArea = n.child("HandleArea").stretch(20, 20, 0, 0);
    DocNode& handle = handleArea.child("Handle").sized(40, 40);
    int64_t knob = Ui::image(handle, kWhite, ui.disc(40));
    // The slider works on a 0 to 1 share, not on seconds, so the bar needs no change for videos of
    // different lengths.
    return n.add("Slider", Json{{"interactable", true},
                                {"transition", 0},
                                {"targetGraphic", knob},
                                {"fillRect", fill.id},
                                {"handleRect", handle.id},
                                {"minValue", 0},
                                {"maxValue", 1},
                                {"value", 0}});
}

/// The subtitle line over the lower edge of the picture: a dark back and the text, both switchable.
struct SubsNodes {
    // The two pointers refer to nodes of the scene document and must not be used after it is gone.
    DocNode* panel;
    DocNode* back;
    // The id of the Text component, whereas the two above are nodes whose own ids are read by the
    // callers.
    int64_t text;
};
SubsNodes subtitleLine(DocNode& parent, rt::Vec2 at, float w) {
    DocNode& panel = parent.child("SubsPanel").at(at.x, at.y).sized(w, 96);
    // The back is created before the text so that it is drawn behind it.
    DocNode& back = panel.child("SubsBack").stretch();
    Ui::image(back, withAlpha(Color::black(), 0.6f), {}, false);
    DocNode& line = panel.child("SubsText").stretch(20, 20, 4, 4);
    int64_t text = Ui::text(line, "", 34, kWhite, MiddleCenter, true, true);
    // The switch inverts the line's state as the scene has it: off here, so subtitles start shown.
    line.disable(text);
    return {&panel, &back, text};
}

} // namespace

// ---- the book menu's library ----

void addVideoLibrary(BundlePlan& plan, Ui& ui, const Book& book, DocNode& menuCanvas) {
    // The order of the clips is kept all the way through, so it is also the order of the
    // thumbnails within each category.
    std::vector<VideoClip> clips = bookVideos(book);
    struct Category {
        const char *name, *node, *label;
        float ax, x;
    } categories[] = {{"Video", "VideosButton", "▶ Videos · Βίντεο", 0, 70},
                      {"GVideo", "StoriesButton", "▶ Stories · Ιστορίες", 1, -70}};
    for (auto& c : categories) {
        // The two buttons mirror each other: one sits 70 in from the left edge, the other 70 in
        // from the right. Both load the same scene, and only the category name stored on them
        // tells it which list is wanted.
        DocNode& b = menuCanvas.child(c.node).anchored(c.ax, 1).at(c.x, -190);
        ui.labelledButton(b, 280, 100, kTitleBar, c.label, 28);
        b.add("SetVideoCategory", Json{{"currentVideoCategory", c.name}});
        b.add("SceneLoader", Json{{"sceneName", "VideoLibrary"}, {"bundleName", "Assets/bookmenu"}});
    }

    SceneDoc doc("VideoLibrary");
    silencesMusic(doc);
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), kScreen, {}, false);

    // The strip of thumbnails: viewport, then content that grows with its column.
    DocNode& strip = canvas.child("Thumbs").at(660, 20).sized(520, 720);
    // This back takes hits, so a drag that starts between two thumbnails still scrolls the strip.
    Ui::image(strip, withAlpha(kWhite, 0.08f), ui.rounded(520, 720, 24));
    strip.add("Focusable", Json{{"group", true}}); // keys read the projector first, then the strip
    DocNode& viewport = strip.child("Viewport").stretch(0, 0, 0, 0);
    viewport.pivot = {0, 1};
    viewport.add("RectMask");
    DocNode& content = viewport.child("Content");
    // Fixed to the top of the viewport and as wide as it, so the column grows downwards from its
    // first thumbnail.
    content.anchorMin = {0, 1}, content.anchorMax = {1, 1}, content.pivot = {0, 1};
    content.add("VerticalLayoutGroup",
                Json{{"childAlignment", int(UpperCenter)},
                     {"spacing", 20},
                     {"padding", Json{{"left", 0}, {"right", 0}, {"top", 20}, {"bottom", 20}}},
                     {"childControlWidth", false},
                     {"childControlHeight", false},
                     {"childForceExpandWidth", false},
                     {"childForceExpandHeight", false}});
    // The height follows the thumbnails: two of 271 with the spacing and padding come to 602 and
    // fit in 720, while three come to 893 and scroll.
    content.add("ContentSizeFitter", Json{{"verticalFit", 2}});
    strip.add(
        "ScrollView",
        Json{{"content", content.id}, {"viewport", viewport.id}, {"horizontal", false}, {"vertical", true}});

    // The picture; a tap on it shows or hides the bars.
    const rt::Vec2 pictureAt{-280, 20};
    // Positions count from the centre of the canvas. The picture spans -920 to 360 and the strip
    // 400 to 920, which leaves 40 between them and 40 to each side of the 1920 canvas.
    DocNode& projector = canvas.child("Projector").at(pictureAt.x, pictureAt.y).sized(1280, 720);
    // The image takes pointer hits, which the tap needs; the component that handles it is added
    // further down, once both bars exist.
    int64_t projectorImage = Ui::image(projector, kWhite);
    DocNode& playerNode = canvas.child("VideoPlayer");
    int64_t mediaPlayer = playerNode.add("MediaPlayer", Json{{"projector", projectorImage}, {"volume", 100}});
    int64_t source =
        playerNode.add("AudioSource", Json{{"volume", 1}, {"loop", false}, {"playOnAwake", false}});
    // Refers to the player and the sound source by component id, so both have to be added first.
    playerNode.add("UpdateVideoVolume", Json{{"uvp", mediaPlayer}, {"audiosource", source}});
    // The panel is centred 300 below the picture's centre and is 96 high, so it ends 12 above the
    // picture's lower edge. It belongs to the canvas and is created after the projector, so it is
    // drawn over the picture.
    SubsNodes subs = subtitleLine(canvas, {pictureAt.x, pictureAt.y - 300}, 1200);

    DocNode& thumb = doc.addTemplate("Thumb");
    thumb.sized(460, 271);
    thumb.pivot = {0.5f, 1};
    // One image serves twice, as the graphic the button tints and as the back the thumbnail's
    // component refers to.
    int64_t back = Ui::image(thumb, kWhite, ui.rounded(460, 271, 18));
    Ui::button(thumb, back);
    // The picture of 432 x 243 is 16:9 and leaves a border of 14 on all four sides of the card.
    int64_t picture = Ui::image(thumb.child("Picture").sized(432, 243), kWhite, {}, false);
    thumb.add("thumbContainer", Json{{"thumbBack", back}, {"videoThumb", picture}});

    Json videoThumbs = Json::array(), storyThumbs = Json::array();
    for (const VideoClip& c : clips) {
        // Each thumbnail is both listed among the plan's files and named in one category list,
        // with the same string, so the scene names only files the plan knows. Any category other
        // than "Video" lands in the stories list.
        plan.videoFiles.push_back(c.thumbAsset());
        (c.category == "Video" ? videoThumbs : storyThumbs).push_back(c.thumbAsset());
    }

    // The top bar: back to the book and the title.
    DocNode& top = canvas.child("TopBar").at(0, 467.5f).sized(1920, 145);
    // The bar's centre at 467.5 plus half its height, 72.5, gives 540, exactly the upper edge of
    // the 1080 canvas. A new height needs a new centre.
    Ui::image(top, kBar, {}, false);
    DocNode& backButton = top.child("BackButton").anchored(0, 0.5f).at(40, 0);
    ui.labelledButton(backButton, 250, 100, kBarButton, "‹ Book", 34);
    backButton.add("SceneLoader", Json{{"sceneName", "BookMenu"}, {"bundleName", "Assets/bookmenu"}});
    Ui::text(top.child("Title").stretch(330, 330, 0, 0), "Video library · Βιντεοθήκη", 48, kWhite,
             MiddleCenter, true, false);

    // The control bar: previous, play or pause, next, the time, the seek bar and the switches.
    DocNode& bar = canvas.child("ControlBar").at(0, -468.5f).sized(1920, 143);
    // As with the top bar, centre and height go together: -468.5 less 71.5 is -540, the lower edge
    // of the canvas.
    Ui::image(bar, kBar, {}, false);
    DocNode& row = bar.child("Row").stretch(30, 30, 20, 20);
    // The children keep their own sizes, so their widths have to fit by hand: 1650 for the eight
    // controls plus seven gaps of 16 make 1762 of the 1860 inside the margins. A wider control has
    // to stay within the 98 left over.
    Ui::horizontal(row, 16, MiddleLeft);
    int64_t previous = barButton(ui, row, "Previous", "|◀");
    // A holder of fixed size takes one place in the row, and Play and Pause lie on top of each
    // other in it. Showing one or the other therefore does not shift the controls to their right.
    DocNode& playPause = row.child("PlayPause").sized(110, 100);
    DocNode& playNode = playPause.child("Play");
    int64_t play = ui.labelledButton(playNode, 110, 100, kHighlight, "▶", 40);
    DocNode& pauseNode = playPause.child("Pause");
    int64_t pause = ui.labelledButton(pauseNode, 110, 100, kHighlight, "❚❚", 36);
    int64_t next = barButton(ui, row, "Next", "▶|");
    DocNode& time = row.child("Time").sized(250, 100);
    // Written out in full because Ui::text turns rich text off, and this line has it on. It also
    // sets no smallest font size.
    int64_t timeText = time.add("Text", Json{{"color", colourJson(Color::bytes(190, 196, 220))},
                                             {"raycastTarget", false},
                                             {"text", "00:00 / 00:00"},
                                             {"fontSize", 32},
                                             {"bold", true},
                                             {"alignment", int(MiddleCenter)},
                                             {"wrap", false},
                                             {"richText", true}});
    DocNode& seek = row.child("Seek");
    int64_t slider = seekBar(ui, seek, 700);
    DocNode& subsSwitch = row.child("SubsSwitch");
    int64_t subsButton = ui.labelledButton(subsSwitch, 150, 100, kBarButton, "CC", 34);
    // The text goes in as a component id and the back as a node id, since one is a single
    // component and the other a whole node.
    subsSwitch.add("SubsSwitch", Json{{"subsText", subs.text}, {"subsBack", subs.back->id}});
    DocNode& stereo = row.child("Stereo");
    int64_t stereoButton = stereoFace(ui, stereo, 110);
    // Shares one place between two buttons, as PlayPause does.
    DocNode& zoom = row.child("Zoom").sized(110, 100);
    int64_t zoomIn = barButton(ui, zoom, "ZoomIn", "[  ]");
    DocNode& zoomOutNode = zoom.child("ZoomOut");
    int64_t zoomOut = ui.labelledButton(zoomOutNode, 110, 100, kBarButton, "] [", 36);
    // The picture starts at its normal size, so only the button for enlarging it is shown.
    zoomOutNode.active = false;
    (void)subsButton;

    // Sits on the projector, whose image receives the taps, and is added here because it needs the
    // ids of both bars.
    projector.add("BarController",
                  Json{{"topBar", top.id}, {"controlBarVideoPlayer", bar.id}, {"timeToHide", 3}});

    DocNode& logic = doc.root("Library");
    // Two kinds of id are mixed here. The play, pause, next, previous, stereoscopic and zoom
    // buttons, the projector and the time are component ids; subsSwitchBtn, subsPanel, playButton,
    // pauseButton, contentGameObject and myVideoPlayer are node ids. So playBtn is the control to
    // listen to and playButton the node to show or hide.
    logic.add("VideoControllersScript", Json{{"playBtn", play},
                                             {"pauseBtn", pause},
                                             {"nextVideoBtn", next},
                                             {"previousVideoBtn", previous},
                                             {"StereoscopicBtn", stereoButton},
                                             {"zoomIn", zoomIn},
                                             {"zoomOut", zoomOut},
                                             {"subsSwitchBtn", subsSwitch.id},
                                             {"subsPanel", subs.panel->id},
                                             {"playButton", playNode.id},
                                             {"pauseButton", pauseNode.id},
                                             {"contentGameObject", content.id},
                                             {"myVideoPlayer", playerNode.id},
                                             {"myVideoPlayerProjector", projectorImage},
                                             {"timeProgress", timeText},
                                             {"autoPlayNext", true}});
    // Receives the template and both lists; which list is shown depends on the category set by the
    // button in the book menu.
    logic.add(
        "SetThumbs",
        Json{{"thumbContainer", thumb.id}, {"VideoThumbs", videoThumbs}, {"GVideoThumbs", storyThumbs}});
    // No subtitle file is named here, unlike in a lesson, because the video is not known until one
    // is chosen.
    logic.add("SubtitleDisplayer", Json{{"subsText", subs.text}, {"myVideoPlayerPlugin", playerNode.id}});
    logic.add("ProgressHandler", Json{{"videoPlayer", playerNode.id}, {"mySlider", slider}});
    Ui::inputDispatcher(doc);
    // Taken last, since nodes or components added after this would not reach the plan.
    plan.scenes["VideoLibrary"] = doc.toJson();
}

// ---- a lesson's video ----

void lessonVideoBoard(BundlePlan& plan, Ui& ui, const Lesson& l, SceneDoc& doc, DocNode& canvas) {
    // The clip only points at the lesson and its video, and is used here to derive the file names
    // that belong to them.
    VideoClip clip{&l, &l.video, "Video"};
    plan.videoFiles.push_back(clip.subsFile());

    // The frame leaves 16 at the sides and 9 above and below the picture of 1152 x 648, so both
    // keep the 16:9 shape.
    DocNode& frame = canvas.child("Screen").at(0, 40).sized(1184, 666);
    Ui::image(frame, kScreen, ui.rounded(1184, 666, 24), false);
    DocNode& projector = frame.child("Projector").sized(1152, 648);
    // Takes no hits, unlike the library's picture: this board has no bars to show or hide by
    // tapping.
    int64_t projectorImage = Ui::image(projector, kWhite, {}, false);
    DocNode& playerNode = canvas.child("VideoPlayer");
    int64_t mediaPlayer = playerNode.add("MediaPlayer", Json{{"projector", projectorImage}, {"volume", 100}});
    int64_t source =
        playerNode.add("AudioSource", Json{{"volume", 1}, {"loop", false}, {"playOnAwake", false}});
    playerNode.add("UpdateVideoVolume", Json{{"uvp", mediaPlayer}, {"audiosource", source}});
    // A child of the frame, so it moves with the picture. Centred 260 below the middle and 96
    // high, it ends 16 above the picture's lower edge.
    SubsNodes subs = subtitleLine(frame, {0, -260}, 1100);

    DocNode& controls = canvas.child("Controls").anchored(0.5f, 0).at(0, 40).sized(1400, 110);
    // All five buttons would need 5 x 220 plus 4 x 24, or 1196 of the 1400. With Play hidden at
    // the start, four of them take 952 and are centred.
    Ui::horizontal(controls, 24);
    DocNode& playNode = controls.child("Play");
    int64_t play = ui.labelledButton(playNode, 220, 100, shadeOf(l.colour, 0.25f), "▶ Play", 34);
    playNode.active = false; // it plays at once
    DocNode& pauseNode = controls.child("Pause");
    int64_t pause = ui.labelledButton(pauseNode, 220, 100, shadeOf(l.colour, 0.25f), "❚❚ Pause", 34);
    DocNode& stopNode = controls.child("Stop");
    int64_t stop = ui.labelledButton(stopNode, 220, 100, shadeOf(l.colour, 0.25f), "■ Stop", 34);
    DocNode& subsSwitch = controls.child("SubsSwitch");
    ui.labelledButton(subsSwitch, 220, 100, kBarButton, "CC Subtitles", 30);
    subsSwitch.add("SubsSwitch", Json{{"subsText", subs.text}, {"subsBack", subs.back->id}});
    DocNode& stereoNode = controls.child("Stereo");
    int64_t stereo = stereoFace(ui, stereoNode, 220);

    DocNode& logic = doc.root("Video");
    // A lesson without a stereoscopic file must give an empty path. Joining the parts regardless
    // would leave the package name and a slash, which no longer reads as empty.
    std::string stereoPath = clip.stereoFile().empty() ? "" : l.packageName() + "/" + clip.stereoFile();
    int64_t handler = logic.add("VideoPlayerHandler", Json{{"videoPath", l.packageName() + "/" + clip.file()},
                                                           {"stereoscopicPath", stereoPath},
                                                           {"videoPlayer", playerNode.id},
                                                           {"stereoscopicButton", stereo},
                                                           {"pauseButton", pause},
                                                           {"playButton", play},
                                                           {"stopButton", stop},
                                                           {"subsText", subs.text}});
    // The subtitle file goes in without the package name, unlike the video paths above, and is the
    // same string that was added to the plan's files.
    int64_t displayer = logic.add(
        "SubtitleDisplayer",
        Json{{"Subtitle", clip.subsFile()}, {"subsText", subs.text}, {"myVideoPlayerPlugin", playerNode.id}});
    logic.add("startSubs"); // the video plays at once, so its subtitles start with it
    // Added last because it needs the ids of both the handler and the displayer. It takes Play and
    // Pause as nodes, while the handler above takes their button components.
    stereoNode.add("VideoSwitch", Json{{"videoPlayerHandler", handler},
                                       {"subtitleDisplayer", displayer},
                                       {"videoProjector", projectorImage},
                                       {"playButton", playNode.id},
                                       {"pauseButton", pauseNode.id}});
}

} // namespace bookpack
