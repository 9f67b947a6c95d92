#pragma once
// GroupDownloader: downloads the lessons of the group shown, as the last SetGroupEvent named them. Each
// completed package tells the lesson buttons to look again (UpdateGroupEvent), so they become clickable
// one by one; the waiting popup closes once the whole group is installed.

#include <string>

#include "content/menu/MenuDownloader.h"
#include "content/menu/OwnButton.h"
#include "runtime/scene/TypeRegistry.h"

class GroupDownloader : public MenuDownloader {
public:
    std::string packageName; // the group's name
    UpdateGroupEvent updateGroupEvent;

    void OnDownloadComplete(DownloadCompleteEvent& e) override;

    template <class V>
    void fields(V& v) {
        MenuDownloader::fields(v);
    }
    static void methods(rt::MethodList<GroupDownloader>& m) { m("OnClick", &GroupDownloader::OnClick); }

protected:
    std::string questionTitle() const override { return "Download " + packageName; }
    std::string questionMessage() const override { return "Do you want to download " + packageName + "?"; }

    void onActivated() override;
    void onDeactivated() override;
    void onDestroyed() override;

private:
    void onSetGroup(SetGroupEvent& e);
    OwnButton m_button;
};
