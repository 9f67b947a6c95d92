#pragma once
// The lesson buttons of the book menu. A lesson that is not installed looks disabled but still takes
// clicks: a click offers to download it, and once the download completes the lesson opens without a
// second click. A click on an installed lesson opens it.
//
// WelcomeDownloader and XmasDownloader are the two lessons outside the numbered groups: with embedded
// content they mark their packages from the packaged-content folder, and they put their packages into
// the menu's download-all and delete-all lists (the welcome lesson first, the holiday lesson last).

#include <string>
#include <vector>

#include "content/menu/MenuDownloader.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/TypeRegistry.h"

class LessonDownloader : public MenuDownloader, public rt::PointerClickHandler {
public:
    std::string sceneName;  // the lesson menu scene
    std::string bundlePath; // and its bundle, relative to the data folder

    /// The name of the first package.
    std::string packageName() const;

    /// Shows the button clickable exactly when the lesson is installed.
    void refreshButton();
    /// Opens the lesson menu, replacing the book menu.
    void openLesson();

    void OnDownloadComplete(DownloadCompleteEvent& e) override;
    void onPointerClick(rt::PointerEventData& e) override;

    template <class V>
    void fields(V& v) {
        MenuDownloader::fields(v);
        v("sceneName", sceneName);
        v("bundlePath", bundlePath);
    }
    static void methods(rt::MethodList<LessonDownloader>& m) { m("OnClick", &LessonDownloader::OnClick); }

protected:
    std::string questionTitle() const override;
    std::string questionMessage() const override;
    void whenInstalled() override { openLesson(); }

    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;
    void onDestroyed() override;

private:
    void onUpdateGroup(UpdateGroupEvent& e);
};

class WelcomeDownloader : public LessonDownloader {
protected:
    void onCreated() override;
    void onStart() override;
};

class XmasDownloader : public LessonDownloader {
protected:
    void onCreated() override;
    void onStart() override;
};
