/*
 * Loads the container of recordings from its bundle and finds a clip in it by entry key.
 * loadClipContainer waits for the loader, takes over the loaded node and strips the " (1)" from
 * its children's names, so that clipNamed can match keys exactly. FindAndPlayClip starts this on
 * creation; until it is done, lookups give no clip.
 */
#include "vocabulary/data/Clips.h"

#include "content/loader/AssetBundleLoader.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Node.h"

namespace vocab {

rt::AudioClipPtr clipNamed(const rt::Node* container, std::string_view key) {
    if (!container) return nullptr;
    for (int i = 0; i < container->childCount(); ++i) {
        rt::Node* c = container->child(i);
        if (c->name() != key) continue;
        auto* source = c->get<rt::AudioSource>();
        // The first name match ends the search, even when that child has no audio source.
        return source ? source->clip().value : nullptr;
    }
    return nullptr;
}

// `into` is used after the wait, so its owner must outlive the routine.
rt::Routine loadClipContainer(std::unique_ptr<rt::Node>& into, std::string holder) {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (!loader) {
        rt::logError(holder, ": no loader for the recordings; nothing will play");
        co_return;
    }
    co_await loader->loadAssetAsync(kClipContainer, kClipBundle);
    if (!loader->loadedAsset) co_return;
    into = std::move(loader->loadedAsset);
    FixNames::fix(*into);
}

} // namespace vocab

void FixNames::fix(rt::Node& container) {
    static const std::string suffix = " (1)";
    for (int i = 0; i < container.childCount(); ++i) {
        rt::Node* c = container.child(i);
        std::string name = c->name();
        for (size_t at; (at = name.find(suffix)) != std::string::npos;)
            name.erase(at, suffix.size());
        c->setName(name);
    }
}

rt::Ref<FindAndPlayClip> FindAndPlayClip::s_instance;

void FindAndPlayClip::onCreated() {
    s_instance = this;
    startRoutine(load());
}

void FindAndPlayClip::onDestroyed() {
    // A newer instance may have taken the place already and must keep it.
    if (s_instance.get() == this) s_instance = nullptr;
}

rt::Routine FindAndPlayClip::load() {
    co_await vocab::loadClipContainer(container, "FindAndPlayClip");
    m_loaded = true;
}

rt::AudioClipPtr FindAndPlayClip::PlayCurrentSound(const std::string& soundName) const {
    return vocab::clipNamed(container.get(), soundName);
}
