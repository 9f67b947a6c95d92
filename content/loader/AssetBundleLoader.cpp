#include "content/loader/AssetBundleLoader.h"

#include <optional>
#include <utility>

#include "content/fader/FaderCanvas.h"
#include "core/popups/PopupManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/BundleOpen.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "settings/main/MainSettings.h"

rt::Ref<AssetBundleLoader> AssetBundleLoader::s_instance;

void AssetBundleLoader::onCreated() {
    if (!s_instance.alive())
        s_instance = this;
    else if (s_instance.get() != this)
        node().destroy();
}

std::string AssetBundleLoader::rootBundlePath() const {
    if (!pathToLoadFrom.empty()) return pathToLoadFrom;
    MainSettings* settings = MainSettings::Instance();
    return (settings ? settings->DEFAULT_PATH : std::string()) + "/";
}

rt::RoutineHandle AssetBundleLoader::loadScene(const std::string& sceneName, const std::string& bundlePath,
                                               bool unloadScenes) {
    unload = unloadScenes;
    rt::RoutineHandle handle = startRoutine(sceneSwitch(sceneName, bundlePath));
    if (runtime().tweens().count() > 0) runtime().tweens().stopAll();
    return handle;
}

rt::Node* AssetBundleLoader::makeFadeLayer() {
    if (!faderCanvas) return nullptr;
    // In the root scene, so the unloading of content scenes never takes a layer with it.
    return &runtime().rootScene().adoptRoot(rt::cloneTree(*faderCanvas));
}

rt::Routine AssetBundleLoader::fade(bool in) {
    rt::Ref<rt::Node> layer = makeFadeLayer();
    if (!layer) co_return;
    auto* fader = layer->get<FaderCanvas>();
    if (!fader) {
        layer->destroy();
        co_return;
    }
    // Two statements, not a conditional: g++ 12 keeps a second copy of a routine awaited through ?:.
    if (in)
        co_await fader->FadeIn();
    else
        co_await fader->FadeOut();
}

namespace {
// A copy of the fade layer held fully opaque while a screen loads.
void makeCover(rt::Node& cover) {
    if (auto* group = cover.findInChildren<rt::CanvasGroup>(rt::Inactive::Include)) {
        group->setAlpha(1);
        group->blocksRaycasts = true;
    }
}
} // namespace

void AssetBundleLoader::openFailed(rt::Node* cover, const std::string& why) {
    rt::logError(why);
    // The learner stays on the screen that was shown: uncover it and say what happened.
    if (cover) cover->destroy();
    if (auto* popups = PopupManager::Instance()) popups->popUp("NotifyPopup", kOpenFailedNotice, 3);
}

namespace {
// One count held for as long as a switch's routine lives in some state, or until it lets go: a switch
// that fails or is stopped half way still gives its count back. The count is shared, since a routine
// stopped at shutdown ends after the loader is gone.
class Held {
public:
    explicit Held(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    ~Held() { letGo(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void letGo() {
        if (m_count) --*std::exchange(m_count, nullptr);
    }

private:
    std::shared_ptr<int> m_count;
};
} // namespace

rt::Routine AssetBundleLoader::sceneSwitch(std::string sceneName, std::string bundlePath) {
    // Each switch keeps the flag it was started with: a switch asked for while another is still fading
    // (a click during a template load) must not turn that one into a replacement.
    const bool replace = unload;
    // A switch asked for while another holds the display covered (the template an activity asks for
    // while it loads) runs under that cover: one fade in and one fade out for both. It leaves the
    // bundles alone, since the covering switch released the old ones and has just opened its own.
    const bool nested = *m_coverHolders > 0;
    std::optional<Held> held;
    rt::Ref<rt::Node> cover;
    if (nested) {
        held.emplace(m_nestedSwitches);
    } else {
        co_await fade(true);
        cover = makeFadeLayer();
        if (cover) makeCover(*cover);
        held.emplace(m_coverHolders);
    }
    if (!nested) co_await unloadAssetBundles();

    std::string file = rootBundlePath() + bundlePath;
    auto open = std::make_unique<rt::BundleOpen>(file);
    co_await rt::waitFor(*open);
    if (!open->result().ok()) {
        openFailed(cover.get(), "cannot open the screen \"" + sceneName + "\": " + open->result().error());
        co_return;
    }
    std::shared_ptr<rt::Bundle> bundle = open->result().value();
    auto scene = bundle->loadScene(sceneName);
    if (!scene) {
        openFailed(cover.get(), "cannot open the screen \"" + sceneName + "\": " + scene.error());
        bundle->release();
        co_return;
    }
    if (replace) activeScene = sceneName;
    auto op = runtime().loadScene(std::move(*scene), replace ? rt::LoadMode::Replace : rt::LoadMode::Add);
    co_await rt::waitFor(*op);
    soundSetUp();
    // A replacing switch that finished in the same frame may have taken this scene already.
    if (rt::Scene* loaded = op->scene()) runtime().setActiveScene(loaded);
    loadedBundles.push_back(bundle);
    rt::logInfo(bundle->name(), " loaded");
    if (nested) co_return;
    // The screens asked for under this cover come first; then the display is uncovered once.
    if (*m_nestedSwitches > 0) co_await rt::until([this] { return *m_nestedSwitches == 0; });
    if (cover) cover->destroy();
    held->letGo();
    co_await fade(false);
}

rt::Routine AssetBundleLoader::loadAssetAsync(std::string assetName, std::string bundlePath) {
    rt::Ref<rt::Node> cover = makeFadeLayer();
    if (cover) makeCover(*cover);
    auto open = std::make_unique<rt::BundleOpen>(rootBundlePath() + bundlePath);
    co_await rt::waitFor(*open);
    if (!open->result().ok()) {
        openFailed(cover.get(), "cannot load \"" + assetName + "\": " + open->result().error());
        co_return;
    }
    std::shared_ptr<rt::Bundle> bundle = open->result().value();
    auto object = bundle->loadObject(assetName);
    if (!object) {
        openFailed(cover.get(), "cannot load \"" + assetName + "\": " + object.error());
        co_return;
    }
    loadedAsset = std::move(*object);
    loadedBundles.push_back(bundle);
    rt::logInfo(bundle->name(), " loaded");
    if (cover) cover->destroy();
    co_await fade(false);
}

rt::Routine AssetBundleLoader::unloadAssetBundles() {
    if (loadedBundles.empty()) co_return;
    for (auto& b : loadedBundles) {
        b->release();
        rt::logInfo(b->name(), " unloaded");
    }
    loadedBundles.clear();
    // Assets nobody holds any more went with their last reference: there is nothing to wait for.
}

void AssetBundleLoader::unloadBundles(const std::shared_ptr<rt::Bundle>& bundle) {
    if (!bundle) return;
    bundle->release();
    rt::logInfo(bundle->name(), " unloaded");
    std::erase(loadedBundles, bundle);
}

void AssetBundleLoader::soundSetUp() {
    MainSettings* settings = MainSettings::Instance();
    float music = settings ? settings->musicVolume : 1.0f;
    float effects = settings ? settings->SFXVolume : 1.0f;
    audiosources.clear();
    for (auto* source : runtime().findAllComponents<rt::AudioSource>(rt::Inactive::Include)) {
        source->setVolume(source->clipName().starts_with("fx_") ? effects : music);
        audiosources.push_back(source);
    }
}
