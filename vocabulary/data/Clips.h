#pragma once
// The recordings of the entries: the "AudioClipsContainer" object of the "Assets/assets" bundle, one child
// per entry key with an audio source holding the clip. The container is used as loaded (it is never put
// into a scene); only its children's names and clips are read.

#include <memory>
#include <string>
#include <string_view>

#include "runtime/audio/AudioClip.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"

namespace vocab {

inline constexpr const char* kClipContainer = "AudioClipsContainer";
inline constexpr const char* kClipBundle = "Assets/assets";

/// The clip of the first direct child of `container` named `key`, or none.
rt::AudioClipPtr clipNamed(const rt::Node* container, std::string_view key);
/// Loads the container through the loader into `into` (left empty when it cannot be had: then no entry has
/// a clip). `holder` names the screen in the log.
rt::Routine loadClipContainer(std::unique_ptr<rt::Node>& into, std::string holder);

} // namespace vocab

/// For containers whose children were named with " (1)" after their key: removes that text from the
/// names of its direct children when created.
class FixNames : public rt::Component {
public:
    template <class V>
    void fields(V&) {}
    /// The same for any node (a loaded container is not in a scene, so nothing creates its components).
    static void fix(rt::Node& container);

protected:
    void onCreated() override { fix(node()); }
};

/// The lesson screen's recordings: loads the container when created; PlayCurrentSound gives the clip
/// of an entry (it plays nothing itself).
class FindAndPlayClip : public rt::Component {
public:
    static FindAndPlayClip* Instance() { return s_instance.get(); }
    std::unique_ptr<rt::Node> container;

    rt::AudioClipPtr PlayCurrentSound(const std::string& soundName) const;
    bool loaded() const { return m_loaded; }

    template <class V>
    void fields(V&) {}

protected:
    void onCreated() override;
    void onDestroyed() override;

private:
    rt::Routine load();
    bool m_loaded = false;
    static rt::Ref<FindAndPlayClip> s_instance;
};
