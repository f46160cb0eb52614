# SDL and SDL_mixer stay private to this area: nothing else includes their headers.
engine_area(audio
  SOURCES src/audio/AudioClip.cpp src/audio/ClipSynth.cpp src/audio/SilentBackend.cpp src/audio/MixerBackend.cpp
    src/audio/SoundSource.cpp src/audio/AudioSystem.cpp src/audio/PeakLimiter.cpp
  PUBLIC_LIBS engine::core engine::loop engine::assets engine::log
  PRIVATE_LIBS SDL2::SDL2 SDL2_mixer::SDL2_mixer)
