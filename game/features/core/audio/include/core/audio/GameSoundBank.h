#pragma once
// GameSoundBank: the game's own sounds, synthesized in memory (no sound files ship): soft tones on
// musical pitches for every effect and a gentle looping track for the music. Clips are made once
// per process on first use and shared; any thread may ask for them (the first call synthesizes).
#include <string>
#include <vector>

#include "core/audio/AudioRecords.h"

namespace game {

class AudioManager;

class GameSoundBank {
  public:
    // Fills every collection and table of `manager` and its music list with the game's sounds.
    static void Apply(AudioManager& manager);

    // The looping music track.
    static AudioClipPtr MusicLoop();
    // Every clip the bank makes (each once), for checks and tools.
    static std::vector<AudioClipPtr> AllClips();
};

}  // namespace game
