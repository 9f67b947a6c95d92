#pragma once
// The lesson screen's small controls. Each listens to the button on its own node and calls the screen.

#include "lessons/navigation/Navigation.h"

class PlayAll : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

class PauseAllBtn : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

class StopAllBtn : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// Hides every English (Greek) text of the shown tab when any is visible, else shows them all.
class ShowHideAllEnglish : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

class ShowHideAllGreek : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// On a text with a button: a click hides it, or shows it again.
class ShowHideText : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// The row's example button: opens the example panel for its row.
class ExampleBtnOnClick : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// The row's star.
class VocabularyFavouriteClick : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// Opens the glossary on the favourites: set beside the control that loads the glossary.
class ChangeIsFavouriteOn : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};
