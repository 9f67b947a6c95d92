/*
 * Turns the names in an activity's decoration option into nodes laid out behind the board. The
 * work has two steps, joined by the activity's list of decorations: takeDecorations splits the
 * option, checks each name and stores the good ones, then addDecorations reads that list and calls
 * one builder per name. The builders place images and attach components by type name with their
 * settings; nothing here moves by itself. A new decoration needs its name in kNames, in the error
 * text and in addDecorations, and its component types in the list at the end.
 */
#include "tools/bookpack/Decorations.h"

#include <algorithm>

#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {
const std::vector<std::string> kNames = {"leaves", "clouds", "sun", "clock"};

// Splits at commas and trims spaces, so "clouds, sun" gives "clouds" and "sun". Empty parts are
// kept: an empty value or a trailing comma yields an empty name, which takeDecorations reports as
// unknown.
std::vector<std::string> splitNames(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string part =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        part.erase(0, part.find_first_not_of(' '));
        // For a part without text find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // erase is valid and the part stays empty.
        part.erase(part.find_last_not_of(' ') + 1);
        out.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Leaves fall from above the top edge in four columns, in autumn colours; the spawner drops one at a
// time, each from one of them.
void leaves(ActivityScene& s, DocNode& layer) {
    // Canvas y runs upwards from the centre, so 600 is 60 units above the top edge at 540.
    DocNode& tree = layer.child("Leaves").at(0, 600).sized(10, 10);
    const Color tints[] = {Color::bytes(214, 120, 40), Color::bytes(190, 70, 40), Color::bytes(222, 170, 50),
                           Color::bytes(150, 100, 50)};
    const float columns[] = {-760, -260, 280, 780};
    const std::string sprite = s.ui.rounded(84, 44, 22);
    Json templates = Json::array();
    for (int i = 0; i < 4; ++i) {
        DocNode& leaf = s.doc.addTemplate("Leaf" + std::to_string(i + 1));
        leaf.at(columns[i], 0).sized(84, 44);
        Ui::image(leaf, tints[i], sprite, false);
        leaf.add("Leaf");
        templates.push_back(leaf.id);
    }
    tree.add("Leaves", Json{{"leaves", templates}});
}

void clouds(ActivityScene& s, DocNode& layer) {
    const std::string body = s.ui.rounded(300, 90, 45), puff = s.ui.disc(130);
    struct Place {
        float x, y, speed;
    };
    for (int i = 0; Place p : {Place{-520, 250, 40}, Place{420, 310, 28}}) {
        DocNode& cloud = layer.child("Cloud" + std::to_string(++i)).at(p.x, p.y).sized(300, 90);
        Ui::image(cloud, withAlpha(kWhite, 0.85f), body, false);
        // The puff is a child of the cloud's body, so the two travel together.
        Ui::image(cloud.child("Puff").at(-30, 50).sized(130, 130), withAlpha(kWhite, 0.85f), puff, false);
        cloud.add("CloudMotion", Json{{"speed", p.speed}});
    }
}

void sun(ActivityScene& s, DocNode& layer) {
    DocNode& sun = layer.child("Sun").at(-300, 280).sized(160, 160);
    Ui::image(sun, Color::bytes(255, 196, 48), s.ui.disc(160), false);
    sun.add("SunMoonMountain", Json{{"speed", 30}, {"imageWidth", 160}});
}

// At the lower left, beside the check strip.
void clock(ActivityScene& s, DocNode& layer) {
    DocNode& rim = layer.child("Clock").at(-820, -440).sized(150, 150);
    Ui::image(rim, shadeOf(s.lesson.colour, 0.3f), s.ui.disc(150), false);
    Ui::image(rim.child("Face").sized(130, 130), kWhite, s.ui.disc(130), false);
    DocNode& hand = rim.child("Hand").sized(8, 58);
    // 0.08 of 58 units puts the pivot about 4.6 units from the hand's lower end. The pin is added
    // last so that it covers that point.
    hand.pivot = {0.5f, 0.08f};
    Ui::image(hand, Color::bytes(200, 65, 55), s.ui.rounded(8, 58, 4), false);
    hand.add("ClockTicks");
    Ui::image(rim.child("Pin").sized(16, 16), kInk, s.ui.disc(16), false);
}
} // namespace

void takeDecorations(ActivitySource& a, const ActivityReport& report) {
    for (size_t i = 0; i < a.options.size(); ++i) {
        if (a.options[i].first != "decoration") continue;
        for (const std::string& name : splitNames(a.options[i].second)) {
            if (std::find(kNames.begin(), kNames.end(), name) == kNames.end())
                report(a.optionLines[i], "unknown decoration \"" + name +
                                             "\"; the decorations are leaves, "
                                             "clouds, sun, clock");
            else if (std::find(a.decorations.begin(), a.decorations.end(), name) != a.decorations.end())
                report(a.optionLines[i], "the decoration \"" + name + "\" is given twice");
            else
                a.decorations.push_back(name);
        }
        // options and optionLines run in parallel, so both must lose the same index. The return
        // has to follow, because i now points at the next option.
        a.options.erase(a.options.begin() + long(i));
        a.optionLines.erase(a.optionLines.begin() + long(i));
        return;
    }
}

void addDecorations(ActivityScene& s, DocNode& layer) {
    // Far things first: the sun passes behind the clouds.
    auto has = [&](const char* name) {
        return std::find(s.source.decorations.begin(), s.source.decorations.end(), name) !=
               s.source.decorations.end();
    };
    if (has("sun")) sun(s, layer);
    if (has("clouds")) clouds(s, layer);
    if (has("leaves")) leaves(s, layer);
    if (has("clock")) clock(s, layer);
}

const std::vector<std::string>& decorationComponentTypes() {
    static const std::vector<std::string> types = {"Leaves",          "Leaf",       "CloudMotion",
                                                   "SunMoonMountain", "RainCloud",  "ClockTicks",
                                                   "ShadowPosition",  "CraneShadow"};
    return types;
}

} // namespace bookpack
