#pragma once
// UpdateManager: finds out which installed packages were republished on the content server. It reads
// the update information file (a version line, then one package address a line), asks the server for
// each listed installed package's ETag with a HEAD request and compares it with the ETag recorded at
// download. Changed packages collect in `updates`, which survives restarts, as does the walk itself:
// `urls` is walked from its end and an address leaves it once looked at, so a run cut short resumes
// with the addresses still listed.
//
// The check starts when the component is created and the device is online. Everything it keeps is
// stored under "UpdateManager" after each step and when it is deactivated.

#include <memory>
#include <string>
#include <vector>

#include "core/records/DLC.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Routine.h"
#include "runtime/ui/Button.h"

namespace rt::net {
class HttpRequest;
}

/// What UpdateManager stores, members in this order.
struct UpdateManagerRecord {
    std::string remoteURL;
    std::vector<DLC> updates;
    std::vector<std::string> urls;
    bool checkDone = false;
    std::string remoteUpdateInfoETag;
    std::string remoteUpdateInfoVersion;
    template <class V>
    void fields(V& v) {
        v("remoteURL", remoteURL);
        v("updates", updates);
        v("urls", urls);
        v("checkDone", checkDone);
        v("remoteUpdateInfoETag", remoteUpdateInfoETag);
        v("remoteUpdateInfoVersion", remoteUpdateInfoVersion);
    }
};

class UpdateManager : public rt::Component {
public:
    static constexpr const char* kStorageKey = "UpdateManager";
    /// The book's update information address (from its configuration). When set it wins over a stored
    /// or scene value, so a book moved to another server is checked there.
    static inline std::string configuredURL;

    // Stored.
    std::string remoteURL;
    std::vector<DLC> updates;
    std::vector<std::string> urls;
    bool checkDone = false;
    std::string remoteUpdateInfoETag;
    std::string remoteUpdateInfoVersion;
    // Memory only.
    std::string remoteETag;
    std::shared_ptr<rt::net::HttpRequest> request;
    std::string URL;
    DLC currentDLC;

    bool hasUpdate() const { return checkDone && !updates.empty(); }
    bool isOutDated() const { return !currentDLC.remoteETag.empty() && currentDLC.remoteETag != remoteETag; }
    /// A check is running (the info file or a package is being asked for).
    bool isChecking();

    /// Forgets everything found and every address still to look at; the next check starts afresh.
    void resetUpdates();
    /// Drops the packages just installed from `updates` and stores the record.
    void forgetApplied(const std::vector<DLC>& applied);
    /// Starts a check now (creation does this when online); false when offline or nothing is configured.
    bool startCheck();

    rt::Routine getUpdateInfo();
    rt::Routine checkUpdateInfo();
    rt::Routine checkForUpdates();
    rt::Routine requestUpdate();

    void storeRecord();
    void loadRecord();

    template <class V>
    void fields(V& v) {
        v("remoteURL", remoteURL);
    }
    static void methods(rt::MethodList<UpdateManager>& m) { m("resetUpdates", &UpdateManager::resetUpdates); }

protected:
    void onCreated() override;
    void onStart() override;
    void onDeactivated() override;
    void onDestroyed() override;

private:
    /// GETs the info file; false (logged) on a network error.
    rt::Routine fetchInfo(bool& ok);
    bool m_walkStopped = false; // a network error: the rest of the walk waits for another run
    void track(rt::Routine routine);
    std::vector<rt::RoutineHandle> m_checks;
};

/// Shows its button exactly when the update checker has updates: asked when created, and again once a
/// check running meanwhile ends (the learner sees new content without leaving the menu). A click applies
/// them.
class UpdateDownloader;
class UpdatesButton : public rt::Component {
public:
    rt::Ref<UpdateManager> updateManager;
    rt::Ref<UpdateDownloader> updateDownloader;
    rt::Ref<rt::Button> button; // empty: the button on this object
    void OnClick();
    template <class V>
    void fields(V& v) {
        v("updateManager", updateManager);
        v("updateDownloader", updateDownloader);
        v("button", button);
    }
    static void methods(rt::MethodList<UpdatesButton>& m) { m("OnClick", &UpdatesButton::OnClick); }

protected:
    void onStart() override;
    void onUpdate() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    rt::Button* target();
    void show(bool on);
    bool m_watching = false;
};

/// The storage key of a package record: the file name of its address with the platform folder filled
/// in, as the download manager names it.
std::string packageKey(const DLC& package);

/// The text lines of an update information file (line feed, carriage return or both end a line).
std::vector<std::string> updateInfoLines(const std::string& body);

void registerUpdateComponents();
