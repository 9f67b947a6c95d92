#pragma once
// FaderCanvas: the full-screen fade layer that covers the display while screens switch. Its opacity
// group moves to the target opacity in `fadeDuration` seconds whatever opacity it starts from; while it
// fades the layer blocks all input, and afterwards input passes through again.
//
// The fades are routines for the caller to await (co_await fader->FadeIn()); they end early, doing
// nothing more, if the layer is destroyed meanwhile.

#include <memory>

#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/CanvasGroup.h"

class FaderCanvas : public rt::Component {
public:
    float fadeDuration = 1;
    /// The opacity group of the full-screen layer; none: the first one in the layer.
    rt::Ref<rt::CanvasGroup> canvasGroup;
    bool isFading = false;

    template <class V>
    void fields(V& v) {
        v("fadeDuration", fadeDuration);
        v("canvasGroup", canvasGroup);
    }

    /// Opacity 0, fade to 1 (the display is covered), then the layer is destroyed.
    rt::Routine FadeIn();
    /// Opacity 1, fade to 0 (the display is uncovered), then the layer is destroyed.
    rt::Routine FadeOut();
    /// Fades from the current opacity to `finalAlpha`.
    rt::Routine Fade(float finalAlpha);

    rt::CanvasGroup* group() const;

private:
    rt::Routine fadeThenDestroy(float from, float to);
};

/// The fade layer's template: a canvas above everything (sorting order 1000) with an opacity group and
/// a black image over the whole screen that takes the pointer while the layer blocks.
std::unique_ptr<rt::Node> makeFaderCanvasTemplate();

void registerFaderComponents();
