/*
 * Registers the UI component types, each under a string name, in a single call. The input
 * components go first, through their own function, followed by the canvas, graphic, control and
 * layout types. The names are plain strings apart from the C++ types, so renaming a class does not
 * change the name it is registered under.
 */
#include "runtime/ui/UiComponents.h"

#include "runtime/input/EventSystem.h"
#include "runtime/scene/Fields.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace rt {

// Selectable has no entry of its own; Slider, Scrollbar and Toggle pass its fields on through
// their own fields().
void registerUiComponents() {
    registerInputComponents();
    registerComponent<Canvas>("Canvas");
    registerComponent<CanvasScaler>("CanvasScaler");
    registerComponent<Letterbox>("Letterbox");
    registerComponent<Camera>("Camera");
    registerComponent<CanvasGroup>("CanvasGroup");
    registerComponent<RectMask>("RectMask");
    registerComponent<Image>("Image");
    registerComponent<Text>("Text");
    registerComponent<Button>("Button");
    registerComponent<Toggle>("Toggle");
    registerComponent<ToggleGroup>("ToggleGroup");
    registerComponent<Slider>("Slider");
    registerComponent<Scrollbar>("Scrollbar");
    registerComponent<ScrollView>("ScrollView");
    registerComponent<Dropdown>("Dropdown");
    registerComponent<InputField>("InputField");
    registerComponent<InputCaret>("InputCaret");
    registerComponent<LayoutElement>("LayoutElement");
    registerComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    registerComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
    registerComponent<GridLayoutGroup>("GridLayoutGroup");
    registerComponent<ContentSizeFitter>("ContentSizeFitter");
}

} // namespace rt
