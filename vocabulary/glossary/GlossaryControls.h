#pragma once
// The glossary's filter panels and small controls, and the book menu's way in.

#include <string>
#include <vector>

#include "lessons/navigation/Navigation.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"

/// Lesson filter: one button per lesson from a template, "Lesson 1" named "L1" and so on. The book's
/// lessons when listed in the scene, else L1 to L36.
class ChooseLessonPanel : public rt::Component {
public:
    rt::Ref<rt::Node> buttonTemplate;
    std::vector<std::string> lessons;

    template <class V>
    void fields(V& v) {
        v("buttonTemplate", buttonTemplate);
        v("lessons", lessons);
    }

protected:
    void onStart() override;
};

class ChooseLesson : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// Letter filter: rebuilt in the source language each time the panel opens (A to Z, or α to ω without
/// the final sigma), and emptied when it closes.
class ChooseLetterPanel : public rt::Component {
public:
    rt::Ref<rt::Node> buttonTemplate;

    template <class V>
    void fields(V& v) {
        v("buttonTemplate", buttonTemplate);
    }
    /// The capitals of the buttons for a source language, in order.
    static std::vector<std::string> letters(bool english);

protected:
    void onActivated() override;
    void onDeactivated() override;
};

class ChooseLetterButton : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// Shows every lesson again and closes the panel that holds the button.
class ClearFilters : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// The star on a glossary row.
class FavouriteClick : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// The book menu's glossary button: the glossary opens on all lessons.
class LoadWordlistFromBookMenu : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// The glossary's back control: to the lesson screen when it was opened on the favourites from there,
/// to the book menu when opened from it, else to the lesson menu.
class GlossaryBack : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}

protected:
    void onStart() override;

private:
    std::string m_scene = "LessonMenu", m_bundle;
};
