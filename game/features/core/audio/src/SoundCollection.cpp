#include "core/audio/SoundCollection.h"

#include "engine/core/MainThread.h"
#include "engine/core/Random.h"

namespace game {

const AudioClipPtr& SoundCollection::GetNextClip() {
    ENGINE_ASSERT_MAIN_THREAD();
    static const AudioClipPtr kNone;
    if (clips.empty()) return kNone;
    const int count = static_cast<int>(clips.size());
    // An index edited out of range starts the turn again rather than reading past the end.
    if (currentIndex < 0 || currentIndex >= count) currentIndex = 0;
    const AudioClipPtr& clip = clips[static_cast<std::size_t>(currentIndex)];
    currentIndex = (currentIndex + 1) % count;
    return clip;
}

AudioClipPtr SoundCollection::GetRandomClip() const {
    ENGINE_ASSERT_MAIN_THREAD();
    if (clips.empty()) return nullptr;
    return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

}  // namespace game
