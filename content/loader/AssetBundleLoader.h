#pragma once
// AssetBundleLoader: switches screens. It covers the display with a fade, releases the bundles of the
// previous switch, opens the bundle file, replaces (or adds beside) the content scenes, applies the sound
// volumes, and uncovers the display. It also loads single named objects (sound-clip collections).
//
// Bundles are reference-counted down to their assets, so releasing one never breaks a scene still on
// screen (the template switch nested in an activity switch relies on that).

#include <memory>
#include <string>
#include <vector>

#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {
class AudioSource;
class Bundle;
} // namespace rt

class AssetBundleLoader : public rt::Component {
public:
    static AssetBundleLoader* Instance() { return s_instance.get(); }

    std::string pathToLoadFrom;   // folder of the bundle files; empty: the data folder
    std::string LessonBundlePath; // bundle of the lesson open now
    rt::Ref<rt::Node> faderCanvas;
    std::unique_ptr<rt::Node> loadedAsset; // the object of the last loadAssetAsync; callers take it
    std::string activeScene;               // the scene loaded last with replacement
    bool unload = false;
    std::vector<std::shared_ptr<rt::Bundle>> loadedBundles;
    std::vector<rt::Ref<rt::AudioSource>> audiosources;

    /// The text of the notice shown when a screen cannot be opened.
    static constexpr const char* kOpenFailedNotice = "This screen could not be opened.";

    std::string rootBundlePath() const;

    /// Starts the switch (the caller need not wait; the handle lets it); `unload` replaces every content
    /// scene.
    rt::RoutineHandle loadScene(const std::string& sceneName, const std::string& bundlePath,
                                bool unload = true);
    /// The switch itself, for callers that want to wait for it.
    rt::Routine sceneSwitch(std::string sceneName, std::string bundlePath);
    rt::Routine loadAssetAsync(std::string assetName, std::string bundlePath);
    rt::Routine unloadAssetBundles();
    void unloadBundles(const std::shared_ptr<rt::Bundle>& bundle);
    void soundSetUp();

    template <class V>
    void fields(V& v) {
        v("pathToLoadFrom", pathToLoadFrom);
        v("faderCanvas", faderCanvas);
    }

protected:
    void onCreated() override;

private:
    rt::Node* makeFadeLayer();
    rt::Routine fade(bool in);
    void openFailed(rt::Node* cover, const std::string& why);

    static rt::Ref<AssetBundleLoader> s_instance;
    std::shared_ptr<int> m_coverHolders = std::make_shared<int>(0);   // switches holding the display covered
    std::shared_ptr<int> m_nestedSwitches = std::make_shared<int>(0); // switches running under that cover
};
