/*
 * Animates a canvas group's opacity one step per frame and builds the layer it acts on. FadeIn and
 * FadeOut set a starting opacity, await the shared Fade loop, then destroy the node, so a layer
 * serves one such fade.
 */
#include "content/fader/FaderCanvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"

rt::CanvasGroup* FaderCanvas::group() const {
    if (rt::CanvasGroup* g = canvasGroup.get()) return g;
    return node().findInChildren<rt::CanvasGroup>(rt::Inactive::Include);
}

rt::Routine FaderCanvas::Fade(float finalAlpha) {
    // The node can be destroyed while the routine is suspended; this reference shows that, where a
    // bare `this` would dangle.
    rt::Ref<FaderCanvas> self(this);
    rt::CanvasGroup* g = group();
    if (!g) co_return;
    finalAlpha = std::clamp(finalAlpha, 0.0f, 1.0f);
    isFading = true;
    g->blocksRaycasts = true;
    // The speed is set once from the distance to go, so every fade lasts fadeDuration.
    float speed = fadeDuration > 0 ? std::fabs(g->alpha - finalAlpha) / fadeDuration : 1e9f;
    while (std::fabs(g->alpha - finalAlpha) > 1e-4f) {
        float step = speed * runtime().clock().deltaTime();
        float a = g->alpha;
        // The clamp lands the last step on the target: 0.95 plus a step of 0.1 gives 1, not 1.05,
        // so the loop cannot swing around it.
        g->setAlpha(a < finalAlpha ? std::min(finalAlpha, a + step) : std::max(finalAlpha, a - step));
        co_await rt::nextFrame();
        // The group is fetched again after each wait, since the earlier pointer may no longer be
        // valid.
        if (!self || !(g = self->group())) co_return; // the layer went away meanwhile
    }
    g->setAlpha(finalAlpha);
    g->blocksRaycasts = false;
    isFading = false;
}

rt::Routine FaderCanvas::fadeThenDestroy(float from, float to) {
    rt::Ref<FaderCanvas> self(this);
    if (rt::CanvasGroup* g = group()) g->setAlpha(from);
    co_await Fade(to);
    // Reached also when Fade returned at once for want of a group, so the layer still goes away.
    if (self) self->node().destroy();
}

rt::Routine FaderCanvas::FadeIn() {
    return fadeThenDestroy(0, 1);
}
rt::Routine FaderCanvas::FadeOut() {
    return fadeThenDestroy(1, 0);
}

std::unique_ptr<rt::Node> makeFaderCanvasTemplate() {
    auto root = std::make_unique<rt::Node>("FaderCanvas");
    root->add<rt::Canvas>().sortingOrder = 1000;
    root->add<rt::CanvasScaler>();
    auto& g = root->add<rt::CanvasGroup>();
    // Transparent and open to input until a fade starts.
    g.alpha = 0;
    g.blocksRaycasts = false;
    auto& f = root->add<FaderCanvas>();
    f.canvasGroup = &g;
    rt::Node& layer = root->addChild("Fade");
    layer.setAnchors({0, 0}, {1, 1});
    layer.setSizeDelta({0, 0});
    layer.add<rt::Image>().color = rt::Color::black();
    return root;
}

void registerFaderComponents() {
    rt::registerComponent<FaderCanvas>("FaderCanvas");
}
