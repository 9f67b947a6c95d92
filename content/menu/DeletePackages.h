#pragma once
// The book menu's delete controls: DeleteGroup deletes the lessons of the group shown (as the last
// SetGroupEvent named them), DeleteAllLessons every lesson of the menu. Both ask first, even when nothing
// is installed; "Yes" removes each package's record, unpacked folder and file and every saved state of
// its lesson, tells the lesson buttons to look again, and confirms with a short notice. Lessons that
// ship with the application are never deleted: with embedded content both only say so. While another
// downloader holds the data folder nothing is deleted either, and a notice says why.

#include <string>
#include <vector>

#include "content/menu/OwnButton.h"
#include "core/events/Events.h"
#include "core/popups/PopupWindow.h"
#include "core/records/DLC.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/TypeRegistry.h"

/// Removes each package (record, folder, file) and all saved progress of its lesson, marking the list's
/// copies as not installed.
void deletePackages(std::vector<DLC>& packages);

class PackageDeleter : public rt::Component {
public:
    std::vector<DLC> files;
    UpdateGroupEvent updateGroupEvent;
    rt::Ref<PopupWindow> actionPopup;
    rt::Ref<PopupWindow> notifyPopup;
    rt::Asset<rt::AudioClip> clickSound;

    /// Said instead of the question when the lessons came with the application.
    static constexpr const char* kEmbeddedNotice =
        "The lessons that come with the application cannot be deleted.";
    /// Said instead of deleting while another Tetradio downloads into the data folder.
    static constexpr const char* kBusyNotice =
        "Another Tetradio is downloading. Try again when it has finished.";

    /// The click sound, then the question (or, for embedded lessons, the notice above).
    void OnClick();
    /// The "Yes": deletes, tells the lesson buttons, confirms.
    void deleteAll();

protected:
    virtual std::string questionTitle() const = 0;
    virtual std::string questionMessage() const = 0;
    virtual std::string doneNotice() const = 0;

    void onActivated() override;
    void onDeactivated() override;

private:
    OwnButton m_button;
};

class DeleteGroup : public PackageDeleter {
public:
    std::string packageName; // the group's name

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<DeleteGroup>& m) { m("OnClick", &DeleteGroup::OnClick); }

protected:
    std::string questionTitle() const override { return "Delete " + packageName; }
    std::string questionMessage() const override { return "Do you want to delete " + packageName + "?"; }
    std::string doneNotice() const override { return "Lessons deleted!"; }

    void onActivated() override;
    void onDeactivated() override;
    void onDestroyed() override;

private:
    void onSetGroup(SetGroupEvent& e);
};

class DeleteAllLessons : public PackageDeleter {
public:
    rt::Ref<rt::Node> alignPanel; // the container of every lesson button

    template <class V>
    void fields(V& v) {
        v("alignPanel", alignPanel);
        v("clickSound", clickSound);
    }
    static void methods(rt::MethodList<DeleteAllLessons>& m) { m("OnClick", &DeleteAllLessons::OnClick); }

protected:
    std::string questionTitle() const override { return "Delete all lessons"; }
    std::string questionMessage() const override { return "Do you want to delete all lessons?"; }
    std::string doneNotice() const override { return "All lessons deleted!"; }

    void onCreated() override;
};
