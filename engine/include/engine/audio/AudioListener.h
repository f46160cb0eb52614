#pragma once
// The global listener volume: every source sounds at its own volume times this one. It is a
// process-wide setting (default 1) that holds with or without a running AudioSystem; a change reaches
// the playing sources at once. Main thread only.

namespace engine::audio {

class AudioListener {
  public:
    static float Volume();
    // Clamped to [0, 1].
    static void SetVolume(float volume);
};

}  // namespace engine::audio
