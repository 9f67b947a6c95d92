#pragma once
// The popup templates, built in code: "ActionPopup", "ActionPopup3", "actionPopup2", "InfoPopup",
// "BootPopup", "NotifyPopup", "MailPopup", "SettingsPopup", "ManualPopup", "AcknowPopup".
//
// Each is a canvas above the screens (sorting order 100) scaled from 1920 x 1080, with a shade that
// keeps clicks from the screen behind (except the notice, which lets them through) and a rounded panel
// that fits a 1920 x 1080 screen as well as a phone held either way. Parts found by name, for the
// components of other screens that fill them in:
//   every popup     Panel, Panel/Title, Panel/Message, Panel/Info, Panel/Buttons/{Cancel,No,Yes}/Label
//   MailPopup       Panel/Form/Name, Panel/Form/Email (input fields, each with a Clear button), Yes is "Send"
//   SettingsPopup   Panel/Music/{Slider,Mute}, Panel/Effects/{Slider,Mute}, Panel/MusicToggle
//   Manual, Acknow  Panel/Scroll (a scroll view), Panel/Scroll/Viewport/Content/Body (the text)

#include <string>
#include <vector>

#include "core/helpers/PrefabContainer.h"
#include "runtime/scene/Scene.h"

/// Builds the templates into `scene`'s template list and lists them in `container`.
void addPopupTemplates(rt::Scene& scene, PrefabContainer& container);
const std::vector<std::string>& popupTemplateNames();
