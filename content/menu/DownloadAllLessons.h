#pragma once
// DownloadAllLessons: downloads every lesson of the book menu: the lesson buttons under alignPanel,
// collected when it is created, with the welcome lesson put first and the holiday lesson last by their
// own buttons. With embedded content it marks the collected packages from the packaged-content folder,
// which is what makes the lesson buttons ready there. Nothing happens when everything is installed.

#include "content/menu/MenuDownloader.h"
#include "content/menu/OwnButton.h"
#include "runtime/scene/TypeRegistry.h"

class DownloadAllLessons : public MenuDownloader {
public:
    rt::Ref<rt::Node> alignPanel; // the container of every lesson button
    UpdateGroupEvent updateGroupEvent;

    void OnDownloadComplete(DownloadCompleteEvent& e) override;

    template <class V>
    void fields(V& v) {
        MenuDownloader::fields(v);
        v("alignPanel", alignPanel);
    }
    static void methods(rt::MethodList<DownloadAllLessons>& m) { m("OnClick", &DownloadAllLessons::OnClick); }

protected:
    std::string questionTitle() const override { return "Download all lessons"; }
    std::string questionMessage() const override { return "Do you want to download all lessons?"; }

    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    OwnButton m_button;
};
