#pragma once
// A headless screen for UI tests: a runtime on the virtual clock, an event system, the UI system, a
// content scene with a 1:1 canvas (world units are screen pixels) and an input dispatcher, and a pointer
// driver. With `Draw::Yes` it also draws into an offscreen renderer of the screen's size.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/input/EventSystem.h"
#include "runtime/input/PointerDriver.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"
#include "tests/support/SceneHarness.h"

namespace test {

enum class Draw { No, Yes };

inline std::unique_ptr<rt::Renderer> makeOffscreen(int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto r = rt::Renderer::createOffscreen(w, h);
    return r ? std::move(r.value()) : nullptr;
}

class UiHarness : public SceneHarness {
public:
    explicit UiHarness(rt::Vec2 screen = {1920, 1080}, Draw draw = Draw::No)
        : renderer(draw == Draw::Yes ? makeOffscreen(int(screen.x), int(screen.y)) : nullptr),
          ui(runtime, renderer.get()), pointer(runtime, events.input()), scene(addScene("Test")),
          canvas(scene.addRoot("Canvas")) {
        rt::registerUiComponents();
        ui.setScreenSize(screen);
        canvas.add<rt::Canvas>();
        canvas.add<rt::InputDispatcher>();
        ui.updateCanvases();
    }

    rt::EventSystem events{runtime};
    std::unique_ptr<rt::Renderer> renderer;
    rt::UiSystem ui;
    rt::PointerDriver pointer;
    rt::Scene& scene;
    rt::Node& canvas;

    rt::Input& input() { return events.input(); }

    /// A child with an Image, centred at `center` (in the parent's rectangle, from its centre).
    rt::Node& box(rt::Node& parent, const std::string& name, rt::Vec2 center, rt::Vec2 size,
                  rt::Color color = rt::Color::white()) {
        rt::Node& n = parent.addChild(name);
        n.setSizeDelta(size);
        n.setAnchoredPosition(center);
        n.add<rt::Image>().color = color;
        return n;
    }
    /// A child of the canvas placed by its lower left corner in screen pixels.
    rt::Node& boxAt(rt::Node& parent, const std::string& name, rt::RectF r,
                    rt::Color color = rt::Color::white()) {
        rt::Node& n = parent.addChild(name);
        n.setAnchors({0, 0}, {0, 0});
        n.setPivot({0, 0});
        n.setSizeDelta({r.w, r.h});
        n.setAnchoredPosition({r.x, r.y});
        n.add<rt::Image>().color = color;
        return n;
    }
};

/// A 300x60 drop-down named "Choice" at `center` with a caption text ("Label") and a list template of
/// toggle items ("Content/Item" with an "ItemLabel" text) below it, holding `options`.
inline rt::Dropdown& makeDropdown(UiHarness& h, rt::Vec2 center, const std::vector<std::string>& options) {
    rt::Node& d = h.box(h.canvas, "Choice", center, {300, 60});
    rt::Node& caption = d.addChild("Label");
    caption.setAnchors({0, 0}, {1, 1});
    caption.add<rt::Text>().text = "...";
    rt::Node& tmpl = h.box(d, "Template", {0, -150}, {300, 240});
    rt::Node& content = tmpl.addChild("Content");
    content.setAnchors({0, 0}, {1, 1});
    auto& column = content.add<rt::VerticalLayoutGroup>();
    column.childControlWidth = column.childControlHeight = true;
    column.childForceExpandHeight = false;
    rt::Node& item = h.box(content, "Item", {0, 0}, {300, 60});
    item.add<rt::LayoutElement>().preferredHeight = 60;
    item.add<rt::Toggle>();
    rt::Node& itemLabel = item.addChild("ItemLabel");
    itemLabel.add<rt::Text>();
    tmpl.setActive(false);
    auto& dd = d.add<rt::Dropdown>();
    dd.listTemplate = &tmpl;
    dd.captionText = caption.get<rt::Text>();
    dd.itemText = itemLabel.get<rt::Text>();
    dd.addOptions(options);
    return dd;
}

/// A child's rectangle inside its parent, measured from the parent's upper left corner, y down (the way
/// layout groups measure).
inline rt::RectF rectFromTopLeft(const rt::Node& child) {
    rt::RectF pr = child.parent()->rect();
    rt::Vec3 lp = child.localPosition();
    rt::RectF r = child.rect();
    float left = lp.x + r.x - pr.x;
    float top = (pr.y + pr.h) - (lp.y + r.y + r.h);
    return {left, top, r.w, r.h};
}

} // namespace test
