#pragma once
// SoundCollection: the clips of one game event with their volume and pitch. GetNextClip plays the
// clips in turn (1, 2, 3, 1, ...); the turn is kept in the collection, so every caller of the same
// collection shares it. Plain data edited in the manager's template; main thread only.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace game {

using AudioClipPtr = std::shared_ptr<const engine::audio::AudioClip>;

struct SoundCollection {
    std::vector<AudioClipPtr> clips;
    float volume = 1;
    float pitch = 1;
    int currentIndex = 0;  // the next clip to play

    // The clip at currentIndex, then the turn moves on; null when there are no clips. The reference
    // is to the collection's own entry (no count taken per play): valid while `clips` is unchanged.
    const AudioClipPtr& GetNextClip();
    // A clip at a uniform random index (engine::Random); null when there are no clips.
    AudioClipPtr GetRandomClip() const;
};

}  // namespace game
