#pragma once
// MainSettings: the book's configuration and a few values screens hand to one another; it also does
// the start-up work that must finish before anything touches the data folder or the preferences:
// frame pacing, the data folder, and the wipe of stale data after an application update.

#include <string>

#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/TypeRegistry.h"

class MainSettings : public rt::Component {
public:
    // Configuration (set from the book's configuration before the root scene comes to life).
    std::string BOOK_TITLE;
    std::string EMAIL_URL;
    std::string DEFAULT_PATH;
    bool EMBEDDED_ASSETS = false;
    bool RESET_ON_UPDATE = false;
    std::string DLC_FOLDER;

    /// The single instance; empty before start-up.
    static MainSettings* Instance() { return s_instance.get(); }

    // Values screens hand to one another; memory only, defaults at every launch.
    bool favouriteIsOn = false;
    bool showAllWordsOnWordlist = false;
    bool backToAct = true;
    std::string prevBundlePath;
    std::string prevScene;
    float musicValue = 0;
    float musicVolume = 1.0f;
    float SFXValue = 0;
    float SFXVolume = 1.0f;
    /// The four volumes are kept between runs under "AudioVolumes" (a muted application stays muted).
    static constexpr const char* kVolumesKey = "AudioVolumes";
    void loadVolumes();
    void storeVolumes();

    void StoreUpdateVersion();
    void resetOnUpdate();
    /// Deletes every file and folder in the data folder.
    void DeleteAppData();

    /// 1 (match the height) for a screen at least twice as wide as tall, else 0 (match the width).
    static float screenMatchFor(int width, int height);

    /// Shown once a run when saved progress cannot reach the disk (a full disk, an unusable store).
    static constexpr const char* kProgressNotKeptNotice =
        "Your progress cannot be kept on this computer (is the disk full?). What you do now is lost when "
        "the application closes.";

    template <class V>
    void fields(V& v) {
        v("BOOK_TITLE", BOOK_TITLE);
        v("EMAIL_URL", EMAIL_URL);
        v("DEFAULT_PATH", DEFAULT_PATH);
        v("EMBEDDED_ASSETS", EMBEDDED_ASSETS);
        v("RESET_ON_UPDATE", RESET_ON_UPDATE);
        v("DLC_FOLDER", DLC_FOLDER);
    }

protected:
    void onCreated() override;
    void onStart() override;
    void onUpdate() override;
    void onApplicationQuit() override;

private:
    static rt::Ref<MainSettings> s_instance;
    bool m_toldProgressNotKept = false;
};

/// A button that ends the application.
class ExitApp : public rt::Component {
public:
    void OnClick();
    /// Ends the run: the application-quit moments and every destroyed moment still run.
    static void quitApplication();
    static void methods(rt::MethodList<ExitApp>& m) { m("OnClick", &ExitApp::OnClick); }
    template <class V>
    void fields(V&) {}

protected:
    void onStart() override;
};

/// Registers the settings components for scene documents.
void registerSettingsComponents();
