#pragma once
// The records of the audio manager's tables: weapon sounds, enemy sounds and music tracks.
#include "core/audio/EnemyClass.h"
#include "core/audio/HeroEquipmentType.h"
#include "core/audio/SoundCollection.h"

namespace game {

struct HeroEquipmentSounds {
    HeroEquipmentType equipmentType = HeroEquipmentType::MagicWand;
    SoundCollection launchSound;
    SoundCollection hitSound;
};

struct EnemySounds {
    EnemyClass enemyClass = EnemyClass::Melee;
    SoundCollection attackSound;
    SoundCollection dyingSound;
};

struct MusicTrack {
    AudioClipPtr clip;
    float volume = 1;
    bool loop = true;
};

}  // namespace game
