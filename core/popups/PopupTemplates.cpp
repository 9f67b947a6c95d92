// The popup templates: a small kit of shapes, texts and controls, then one builder per template.
//
// Sections: pictures made in code, the kit, the templates.

#include "core/popups/PopupTemplates.h"

#include <algorithm>
#include <cmath>

#include "core/popups/InfoPopup.h"
#include "core/popups/PopupWindow.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Toggle.h"

using namespace rt;

namespace {

// --- pictures made in code ---

float clamp01(float v) {
    // std::clamp needs the lower bound first.
    return std::clamp(v, 0.0f, 1.0f);
}

// Signed distance from a point to a rounded square of half size h and corner radius r (negative inside).
float roundedDistance(float x, float y, float h, float r) {
    // Folding with fabs lets one corner stand for all four; q is measured from the centre of the
    // corner's arc. With h 32 and r 24, the edge point (32, 0) gives qx 24 and qy -8, so 24 + 0 -
    // 24 = 0; the centre gives 0 - 8 - 24 = -32.
    float qx = std::fabs(x) - (h - r), qy = std::fabs(y) - (h - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The pixels are all white and only their alpha varies, which leaves the colour of the shape to
// the Image that shows it. `alphaAt` may return values outside 0..1, as they are clamped before
// scaling to 0..255.
SpritePtr makeSprite(int size, float border, const std::function<float(float, float)>& alphaAt,
                     const char* name) {
    std::vector<uint8_t> px(size_t(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &px[size_t(y * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(std::lround(clamp01(alphaAt(float(x) + 0.5f, float(y) + 0.5f)) * 255));
        }
    auto tex = Texture::fromPixels(size, size, px, KeepAlpha::Yes, name);
    return Sprite::fromTexture(tex, border, border, border, border);
}

// White rounded rectangle, anti-aliased, sliced so its corners keep their radius.
SpritePtr rounded() {
    // Made on the first call, then shared. The border of 26 is wider than the radius of 24, so
    // slicing stretches only the 12 pixels in the middle. Alpha drops from 1 to 0 between half a
    // pixel inside the edge and half a pixel outside.
    static SpritePtr s = makeSprite(
        64, 26, [](float x, float y) { return 0.5f - roundedDistance(x - 32, y - 32, 32, 24); },
        "popup-rounded");
    return s;
}

// A soft shadow of the rounded rectangle: it fades out over the 18 pixels around the shape.
SpritePtr shadow() {
    // Half size 30 plus the fade of 18 is 48, half the picture, so the shadow reaches 0 right at
    // the picture's edge. The border of 46 exceeds 18 + 22, which keeps fade and corner out of the
    // stretched middle.
    static SpritePtr s = makeSprite(
        96, 46,
        [](float x, float y) {
            float d = roundedDistance(x - 48, y - 48, 30, 22);
            // Inside the shape d is negative and t stays 1, for a flat 0.30. Squaring makes the
            // fade steep near the shape and gentle at its end: 9 pixels out, t is 0.5 and alpha
            // 0.075.
            float t = clamp01(1 - d / 18);
            return 0.30f * t * t;
        },
        "popup-shadow");
    return s;
}

// A ring with a gap and a fading tail: the waiting spinner.
SpritePtr ring() {
    static SpritePtr s = makeSprite(
        96, 0,
        [](float x, float y) {
            float dx = x - 48, dy = y - 48;
            float r = std::sqrt(dx * dx + dy * dy);
            // Solid within about 7 pixels of radius 38: the ring runs from 31 to 45 and fits
            // inside the half size of 48.
            float edge = clamp01(0.5f - (std::fabs(r - 38) - 7));
            float angle = std::atan2(dy, dx) / (2 * kPi) + 0.5f; // 0..1 around
            // The first 13 % or so of the turn comes out at 0, which is the gap; the rest rises
            // evenly to full: 0.5 gives 0.425, 1 gives 1.
            return edge * clamp01(angle * 1.15f - 0.15f);
        },
        "popup-spinner");
    return s;
}

// --- the kit ---

const Color kShade = Color::bytes(12, 18, 32, 150);
const Color kPanel = Color::bytes(255, 255, 255);
const Color kTitle = Color::bytes(28, 44, 84);
const Color kBody = Color::bytes(70, 78, 96);
const Color kPrimary = Color::bytes(38, 110, 220);
const Color kDanger = Color::bytes(186, 90, 25); // gives its white label 4.6:1
const Color kSecondary = Color::bytes(230, 234, 242);
const Color kField = Color::bytes(243, 245, 250);

// Pins the node to all four edges of its parent. With the anchors at the corners the size is
// relative to the parent, hence negative, and the centre moves by half the difference of opposite
// margins, y pointing up. Margins 60, 60, 120, 160 in a 900 x 520 panel give 780 x 240, centred 20
// above the middle.
void stretch(Node& n, float left, float right, float top, float bottom) {
    n.setAnchors({0, 0}, {1, 1});
    n.setPivot({0.5f, 0.5f});
    n.setSizeDelta({-(left + right), -(top + bottom)});
    n.setAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

// A band along the top (or bottom) of the parent, `height` tall, `inset` from that edge.
void band(Node& n, bool top, float inset, float height, float sides) {
    // Anchor and pivot share the edge, so the inset is the plain distance between the two edges,
    // negated at the top because y points up.
    float y = top ? 1.0f : 0.0f;
    n.setAnchors({0, y}, {1, y});
    n.setPivot({0.5f, y});
    n.setSizeDelta({-2 * sides, height});
    n.setAnchoredPosition({0, top ? -inset : inset});
}

// A sprite is set to be drawn sliced, so a caller whose sprite has no border has to set the type
// back, as the spinner does.
Image& image(Node& n, Color c, SpritePtr sprite = nullptr) {
    auto& img = n.add<Image>();
    img.color = c;
    if (sprite) {
        img.setSprite(std::move(sprite));
        img.type = Image::Type::Sliced;
    }
    return img;
}

Text& text(Node& n, const std::string& s, float size, Color c, TextAnchor align, bool bold = false) {
    auto& t = n.add<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = c;
    t.alignment = align;
    t.bold = bold;
    // A label must not catch the click meant for the button around it.
    t.raycastTarget = false;
    return t;
}

// A text that may shrink (to about 60 %, never below 24) before it wraps, so a long word or message stays
// whole inside its box: for the fixed boxes of titles, messages and buttons.
Text& fittedText(Node& n, const std::string& s, float size, Color c, TextAnchor align, bool bold = false) {
    Text& t = text(n, s, size, c, align, bold);
    // 46 may shrink to 28 (27.6 rounded); 36 would give 22 and is held at 24. The outer min keeps
    // a size already under 24 from getting a minimum above itself.
    t.minFontSize = std::min(size, std::max(24.0f, std::round(size * 0.6f)));
    return t;
}

// A popup under construction: root owns the whole tree, panel and window point into it. Moving
// root out leaves both pointers good, since the nodes themselves stay where they are.
struct Frame {
    std::unique_ptr<Node> root;
    Node* panel;
    PopupWindow* window;
};

// The common frame: canvas, shade, shadow and panel of `size`.
Frame frame(const std::string& name, Vec2 size, bool shade = true) {
    Frame s;
    s.root = std::make_unique<Node>(name);
    s.root->add<Canvas>().sortingOrder = 100;
    auto& scaler = s.root->add<CanvasScaler>();
    scaler.referenceResolution = {1920, 1080};
    scaler.matchWidthOrHeight = 0.5f;
    s.window = &s.root->add<PopupWindow>();
    if (shade) {
        Node& sh = s.root->addChild("Shade");
        stretch(sh, 0, 0, 0, 0);
        image(sh, kShade); // takes the clicks meant for the screen behind
    }
    Node& drop = s.root->addChild("Shadow");
    // 18 more on each side, the fade width of the shadow picture, so that its solid part lies
    // under the panel; the offset then lowers it by 8.
    drop.setSizeDelta({size.x + 36, size.y + 36});
    drop.setAnchoredPosition({0, -8});
    image(drop, Color::bytes(0, 0, 0, 255), shadow()).raycastTarget = false;
    Node& panel = s.root->addChild("Panel");
    panel.setSizeDelta(size);
    image(panel, kPanel, rounded());
    s.panel = &panel;
    return s;
}

// Like message() and info(), this also registers the text with the window, which is how it can be
// replaced later without a search by name.
Text& title(Frame& s, const std::string& t) {
    Node& n = s.panel->addChild("Title");
    band(n, true, 36, 70, 50);
    Text& tx = fittedText(n, t, 46, kTitle, TextAnchor::MiddleCenter, true);
    s.window->title = &tx;
    return tx;
}

// The default margins clear the title, whose band ends 106 below the top, and the button row,
// which ends 140 above the bottom.
Text& message(Frame& s, const std::string& t, float top = 120, float bottom = 160) {
    Node& n = s.panel->addChild("Message");
    stretch(n, 60, 60, top, bottom);
    Text& tx = fittedText(n, t, 36, kBody, TextAnchor::MiddleCenter);
    s.window->message = &tx;
    return tx;
}

Text& info(Frame& s, float top, float bottom, float size = 36, Color c = kBody) {
    Node& n = s.panel->addChild("Info");
    stretch(n, 50, 50, top, bottom);
    Text& tx = fittedText(n, "", size, c, TextAnchor::MiddleCenter);
    s.window->info = &tx;
    return tx;
}

// The group sizes the buttons from their LayoutElement and does not stretch them to fill the row.
// Two of the default 300 with the gap of 36 take 636 of the 820 that a panel 900 wide leaves.
Node& buttonRow(Frame& s) {
    Node& row = s.panel->addChild("Buttons");
    band(row, false, 40, 100, 40);
    auto& g = row.add<HorizontalLayoutGroup>();
    g.childAlignment = TextAnchor::MiddleCenter;
    g.spacing = 36;
    g.childControlWidth = g.childControlHeight = true;
    g.childForceExpandWidth = g.childForceExpandHeight = false;
    return row;
}

// The caller has to put the returned Button in the window's cancel, yes or no slot, as PopupWindow
// wires only those. `primary` affects nothing but the colours.
Button& button(Node& parent, const std::string& name, const std::string& label, bool primary,
               float width = 300) {
    Node& n = parent.addChild(name);
    n.setSizeDelta({width, 96});
    image(n, primary ? kPrimary : kSecondary, rounded());
    auto& e = n.add<LayoutElement>();
    e.preferredWidth = width;
    e.preferredHeight = 96;
    auto& b = n.add<Button>();
    b.colors.highlightedColor = Color::bytes(235, 238, 245);
    b.colors.selectedColor = Color::white();
    b.colors.pressedColor = Color::bytes(200, 205, 215);
    Node& l = n.addChild("Label");
    stretch(l, 12, 12, 0, 0);
    fittedText(l, label, 36, primary ? Color::white() : kTitle, TextAnchor::MiddleCenter, true);
    return b;
}

// The child names "Text" and "Placeholder" are looked up again by the mail form. Only a height is
// preferred, as the column that holds the field sets its width.
InputField& inputField(Node& parent, const std::string& name, const std::string& hint) {
    Node& n = parent.addChild(name);
    n.setSizeDelta({700, 84});
    image(n, kField, rounded());
    auto& e = n.add<LayoutElement>();
    e.preferredHeight = 84;
    Node& tn = n.addChild("Text");
    stretch(tn, 28, 28, 0, 0);
    Text& t = text(tn, "", 34, kTitle, TextAnchor::MiddleLeft);
    t.wrap = false;
    Node& hn = n.addChild("Placeholder");
    stretch(hn, 28, 28, 0, 0);
    // The hint: lighter than typed text, still 4.8:1 on the field.
    Text& h = text(hn, hint, 34, Color::bytes(100, 108, 125), TextAnchor::MiddleLeft);
    h.wrap = false;
    auto& f = n.add<InputField>();
    f.textComponent = &t;
    f.placeholder = &h;
    f.transition = Selectable::Transition::None;
    return f;
}

// Aligned to the lower left, so the caption sits close above the field that follows it.
Text& label(Node& parent, const std::string& s, float size = 30) {
    Node& n = parent.addChild("Label");
    n.setSizeDelta({700, 44});
    n.add<LayoutElement>().preferredHeight = 44;
    return text(n, s, size, kBody, TextAnchor::LowerLeft);
}

// A row of the settings: a name on the left, a slider and a mute button.
void volumeRow(Node& panel, const std::string& name, const std::string& caption, float y) {
    Node& row = panel.addChild(name);
    band(row, true, y, 96, 60);
    Node& l = row.addChild("Label");
    l.setAnchors({0, 0}, {0, 1});
    l.setPivot({0, 0.5f});
    l.setSizeDelta({200, 0});
    text(l, caption, 34, kTitle, TextAnchor::MiddleLeft, true);

    Node& s = row.addChild("Slider");
    s.setAnchors({0, 0.5f}, {1, 0.5f});
    // 380 less than the row leaves 200 for the name, 140 for the mute button and 40 of gap: a row
    // of 780 gives a slider of 400.
    s.setSizeDelta({-380, 40});
    s.setAnchoredPosition({10, 0});
    Node& track = s.addChild("Track");
    stretch(track, 0, 0, 12, 12);
    image(track, kSecondary, rounded());
    Node& fillArea = s.addChild("FillArea");
    // The same insets as the track, so that the fill lies right over it.
    stretch(fillArea, 0, 0, 12, 12);
    Node& fill = fillArea.addChild("Fill");
    fill.setAnchors({0, 0}, {1, 1});
    image(fill, kPrimary, rounded()).raycastTarget = false;
    Node& handleArea = s.addChild("HandleArea");
    stretch(handleArea, 0, 0, 0, 0);
    Node& handle = handleArea.addChild("Handle");
    handle.setSizeDelta({44, 8});
    image(handle, Color::bytes(24, 78, 170), rounded());
    auto& slider = s.add<Slider>();
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.targetGraphic = handle.get<Image>();
    slider.value = 1;

    Node& mute = row.addChild("Mute");
    mute.setAnchors({1, 0.5f}, {1, 0.5f});
    mute.setPivot({1, 0.5f});
    mute.setSizeDelta({140, 72});
    image(mute, kSecondary, rounded());
    mute.add<Button>().colors.disabledColor = Color::bytes(200, 200, 200, 140);
    Node& ml = mute.addChild("Label");
    stretch(ml, 0, 0, 0, 0);
    text(ml, "Mute", 28, kTitle, TextAnchor::MiddleCenter, true);
}

// A scroll view of one long text, filling the panel between the title and the close button.
void scrollText(Frame& s, const std::string& body) {
    Node& scroll = s.panel->addChild("Scroll");
    stretch(scroll, 50, 50, 120, 160);
    image(scroll, kField, rounded());
    Node& viewport = scroll.addChild("Viewport");
    // The wider right margin leaves a lane for the scrollbar, which is 16 wide and 14 in from the
    // edge: it takes up 14 to 30, and the text area starts at 44.
    stretch(viewport, 24, 44, 16, 16);
    viewport.add<RectMask>();
    Node& content = viewport.addChild("Content");
    // Hung from the top edge with the pivot there too, so the content grows downward. Its height
    // of 0 is only a start: the fitter takes the height from the column, and the column from the
    // text.
    content.setAnchors({0, 1}, {1, 1});
    content.setPivot({0.5f, 1});
    content.setSizeDelta({0, 0});
    auto& column = content.add<VerticalLayoutGroup>();
    column.childControlWidth = column.childControlHeight = true;
    column.childForceExpandHeight = false;
    column.padding = {8, 8, 8, 8};
    content.add<ContentSizeFitter>().verticalFit = ContentSizeFitter::Fit::PreferredSize;
    Node& b = content.addChild("Body");
    text(b, body, 32, kBody, TextAnchor::UpperLeft);

    Node& bar = scroll.addChild("Scrollbar");
    bar.setAnchors({1, 0}, {1, 1});
    bar.setPivot({1, 0.5f});
    bar.setSizeDelta({16, -32});
    bar.setAnchoredPosition({-14, 0});
    Node& area = bar.addChild("Area");
    stretch(area, 0, 0, 0, 0);
    Node& handle = area.addChild("Handle");
    handle.setAnchors({0, 0}, {1, 1});
    image(handle, Color::bytes(170, 180, 200), rounded());
    auto& sb = bar.add<Scrollbar>();
    sb.handleRect = &handle;
    sb.targetGraphic = handle.get<Image>();

    auto& view = scroll.add<ScrollView>();
    view.content = &content;
    view.viewport = &viewport;
    view.horizontal = false;
    view.verticalScrollbar = &sb;
}

// --- the templates ---

std::unique_ptr<Node> question(const std::string& name, const std::string& heading, const std::string& body,
                               const std::string& leftName, const std::string& leftLabel,
                               const std::string& yesLabel, Color yesColor) {
    Frame s = frame(name, {900, 520});
    title(s, heading);
    message(s, body);
    Node& row = buttonRow(s);
    // The left button's name also picks its slot. Under "Cancel" it closes the popup and runs no
    // action of the caller; under another name it becomes `no`, which runs noAction and heeds
    // closeOnClick.
    Button& left = button(row, leftName, leftLabel, false);
    Button& yes = button(row, "Yes", yesLabel, true);
    // Replaces the fill that button() chose: ActionPopup3 passes kDanger, the other two questions
    // kPrimary.
    yes.node().get<Image>()->color = yesColor;
    (leftName == "Cancel" ? s.window->cancel : s.window->no) = &left;
    s.window->yes = &yes;
    // The explicit move is required: a member of a local object is not moved by itself on return,
    // and a unique_ptr cannot be copied.
    return std::move(s.root);
}

// Has no button and sets no delay, so as built it stays until code closes it; Escape is taken by
// the window but does nothing.
std::unique_ptr<Node> waiting() {
    Frame s = frame("InfoPopup", {640, 360});
    info(s, 40, 40);
    Node& loader = s.panel->addChild("Loader");
    loader.setSizeDelta({132, 132});
    Node& spinner = loader.addChild("Spinner");
    spinner.setAnchors({0, 0}, {1, 1});
    image(spinner, kPrimary, ring()).type = Image::Type::Simple;
    auto& ip = s.root->add<InfoPopup>();
    ip.loader = &loader;
    return std::move(s.root);
}

std::unique_ptr<Node> boot() {
    Frame s = frame("BootPopup", {820, 340});
    title(s, "Getting your book ready");
    info(s, 120, 50, 34);
    return std::move(s.root);
}

std::unique_ptr<Node> notice() {
    // A notice lets the screen behind go on taking clicks: no shade, and nothing of it takes hits.
    Frame s = frame("NotifyPopup", {820, 150}, false);
    // Panel and shadow move from the middle to the bottom centre together. The shadow is fetched
    // by name because Frame keeps no pointer to it.
    for (Node* n : {s.panel, s.root->child("Shadow")}) {
        n->setAnchors({0.5f, 0}, {0.5f, 0});
        n->setAnchoredPosition({0, n == s.panel ? 170.0f : 160.0f});
    }
    auto* bg = s.panel->get<Image>();
    bg->color = Color::bytes(34, 42, 62, 240);
    // frame() already turned hits off for the shadow, and text() does so for the info; the panel
    // is the remaining part.
    bg->raycastTarget = false;
    info(s, 20, 20, 36, Color::white());
    return std::move(s.root);
}

std::unique_ptr<Node> mail() {
    Frame s = frame("MailPopup", {900, 700});
    title(s, "Send your score");
    Node& form = s.panel->addChild("Form");
    // These margins leave a form 700 wide and 410 tall. Its five children and four gaps of 10 need
    // 44 + 84 + 14 + 44 + 84 + 40 = 310.
    stretch(form, 100, 100, 120, 170);
    auto& column = form.add<VerticalLayoutGroup>();
    column.spacing = 10;
    column.childControlWidth = column.childControlHeight = true;
    column.childForceExpandHeight = false;
    // A small clear button at the right end of each field; the screen that opens the form tells it what to
    // forget with the text.
    auto clearable = [](InputField& field) {
        Node& n = field.node();
        // The right margin grows from 28 to 96: the clear button takes 64 plus 10 from the edge,
        // which leaves 22 between text and button.
        for (const char* inner : {"Text", "Placeholder"})
            if (Node* c = n.child(inner)) stretch(*c, 28, 96, 0, 0);
        Node& c = n.addChild("Clear");
        c.setAnchors({1, 0.5f}, {1, 0.5f});
        c.setPivot({1, 0.5f});
        c.setSizeDelta({64, 64});
        c.setAnchoredPosition({-10, 0});
        image(c, kSecondary, rounded());
        auto& b = c.add<Button>();
        b.colors.pressedColor = Color::bytes(200, 205, 215);
        Node& l = c.addChild("Label");
        stretch(l, 0, 0, 0, 0);
        text(l, "\u00D7", 44, kTitle, TextAnchor::MiddleCenter, true);
    };
    label(form, "Your name");
    clearable(inputField(form, "Name", "First and last name"));
    // With the column's spacing on both sides, this puts 34 between the first field and the second
    // caption.
    Node& gap = form.addChild("Gap");
    gap.add<LayoutElement>().preferredHeight = 14;
    label(form, "Your teacher's e-mail");
    clearable(inputField(form, "Email", "teacher@school.gr"));
    Node& row = buttonRow(s);
    s.window->cancel = &button(row, "Cancel", "Cancel", false);
    s.window->yes = &button(row, "Yes", "Send", true);
    return std::move(s.root);
}

std::unique_ptr<Node> settings() {
    Frame s = frame("SettingsPopup", {900, 620});
    // The heading is the info text: the settings button opens it with "Audio Settings".
    Node& heading = s.panel->addChild("Info");
    band(heading, true, 36, 70, 50);
    // The window's title stays unset in this template, so code that changes the heading has to go
    // through `info`.
    s.window->info = &text(heading, "Audio Settings", 46, kTitle, TextAnchor::MiddleCenter, true);
    // Offsets are from the panel's top: the rows end at 236 and 346, the toggle at 430, and the
    // button row starts at 480 of 620.
    volumeRow(*s.panel, "Music", "Music", 140);
    volumeRow(*s.panel, "Effects", "Effects", 250);
    Node& t = s.panel->addChild("MusicToggle");
    band(t, true, 370, 60, 60);
    Node& box = t.addChild("Box");
    box.setAnchors({0, 0.5f}, {0, 0.5f});
    box.setPivot({0, 0.5f});
    box.setSizeDelta({52, 52});
    image(box, kSecondary, rounded());
    Node& check = box.addChild("Check");
    stretch(check, 10, 10, 10, 10);
    image(check, kPrimary, rounded()).raycastTarget = false;
    auto& toggle = t.add<Toggle>();
    toggle.graphic = check.get<Image>();
    toggle.targetGraphic = box.get<Image>();
    toggle.isOn = true;
    Node& tl = t.addChild("Label");
    stretch(tl, 76, 0, 0, 0);
    text(tl, "Background music", 32, kBody, TextAnchor::MiddleLeft);
    t.add<Image>().color = Color::clear(); // the whole row takes the click
    Node& row = buttonRow(s);
    // Close takes the cancel slot, so the button and Escape end the same way and no action of the
    // caller runs.
    s.window->cancel = &button(row, "Cancel", "Close", true);
    return std::move(s.root);
}

std::unique_ptr<Node> reading(const std::string& name, const std::string& heading, const std::string& body) {
    // Fits a phone held either way as well as a wide screen.
    Frame s = frame(name, {920, 780});
    title(s, heading);
    scrollText(s, body);
    Node& row = buttonRow(s);
    s.window->cancel = &button(row, "Cancel", "Close", true);
    return std::move(s.root);
}

// Adjacent literals are joined with nothing between them: a line broken inside a sentence has to
// end in a space.
const char* kManual =
    "Welcome to Tetradio, the companion of your English course book.\n\n"
    "Lessons. Tap a lesson on the book menu to open it. A lesson that is not on this device yet is "
    "downloaded first; you are asked before anything is downloaded or deleted.\n\n"
    "Exercises. Work through the items, then press Check to see your score. Restart puts everything back "
    "so you can try again. The arrow button takes you to the next exercise once you have checked.\n\n"
    "Vocabulary. Tap an English word to hear it. Play All reads the whole list, with the word that is "
    "playing highlighted. Spelling Traps shows the letters that are easy to get wrong.\n\n"
    "Games. Each game asks the questions of a lesson page: choose the right word to play on.\n\n"
    "Results. The results screen adds up your scores. You can send them to your teacher by e-mail.\n\n"
    "Sound. Open the settings to change the music and the effects volume, or to switch the music off.";

const char* kAcknowledgements =
    "Tetradio is made with these free libraries and resources, with thanks to their authors:\n\n"
    "SDL2, SDL2_image, SDL2_ttf and SDL2_mixer for windows, pictures, text and sound.\n"
    "FFmpeg for the videos. libcurl for downloads. libzip for the content packages.\n"
    "SQLite for your saved progress. nlohmann/json and pugixml for the book's data.\n"
    "The DejaVu fonts, which cover Greek and English.\n"
    "espeak-ng, which speaks the sample book's recordings.\n\n"
    "The course book's words, pictures and recordings belong to their publisher.";

} // namespace

// Written out by hand in the order addPopupTemplates() builds them. Each entry repeats the name of
// a root node, down to the small a of "actionPopup2", so adding or renaming a template means
// changing both places.
const std::vector<std::string>& popupTemplateNames() {
    static const std::vector<std::string> names = {
        "ActionPopup", "ActionPopup3", "actionPopup2",  "InfoPopup",   "BootPopup",
        "NotifyPopup", "MailPopup",    "SettingsPopup", "ManualPopup", "AcknowPopup"};
    return names;
}

// Appends to the container: what it already lists stays, and a second call would list each
// template again. The scene takes over the trees, while the container only refers to them.
void addPopupTemplates(Scene& scene, PrefabContainer& container) {
    std::vector<std::unique_ptr<Node>> made;
    made.push_back(question("ActionPopup", "Question", "", "Cancel", "Cancel", "OK", kPrimary));
    made.push_back(question("ActionPopup3", "Reset", "This will reset your score.", "Cancel", "Cancel",
                            "Reset", kDanger));
    made.push_back(question("actionPopup2", "Question", "", "No", "No", "Yes", kPrimary));
    made.push_back(waiting());
    made.push_back(boot());
    made.push_back(notice());
    made.push_back(mail());
    made.push_back(settings());
    made.push_back(reading("ManualPopup", "How to use Tetradio", kManual));
    made.push_back(reading("AcknowPopup", "Acknowledgements", kAcknowledgements));
    for (auto& t : made)
        container.prefabs.push_back(&scene.addTemplate(std::move(t)));
}
