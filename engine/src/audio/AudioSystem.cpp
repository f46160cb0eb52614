/*
 * Advances the registered sound sources by the unscaled frame time in each platform-events phase,
 * then updates the backend. The newest system becomes the current one, through which a new
 * listener volume reaches existing voices. Shutdown and destruction both stop the sources and
 * leave the loop.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace engine::audio {
namespace {
AudioSystem* g_current = nullptr;
float g_listenerVolume = 1;
}  // namespace

float AudioListener::Volume() {
    return g_listenerVolume;
}

void AudioListener::SetVolume(float volume) {
    ENGINE_ASSERT_MAIN_THREAD();
    // NaN and either infinity become 0, so positive infinity mutes instead of clamping to 1; 1.5
    // becomes 1.
    g_listenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    if (g_current) g_current->ApplyListenerVolume();
}

AudioSystem::AudioSystem(loop::FrameLoop& loop, std::unique_ptr<IAudioBackend> backend)
    : _loop(&loop), _backend(backend ? std::move(backend) : CreateSilentBackend()), _previous(g_current) {
    g_current = this;
    loop.AddSystem(this);
}

AudioSystem::~AudioSystem() {
    StopAll();
    Detach();
    // If a later system has already taken over, it stays current.
    if (g_current == this) g_current = _previous;
}

AudioSystem* AudioSystem::Current() {
    return g_current;
}

void AudioSystem::OnPlatformEvents() {
    Advance(Time::State().unscaledDeltaTime);
}

void AudioSystem::OnShutdown() {
    StopAll();
    Detach();
}

void AudioSystem::Advance(float seconds) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Advancing a source runs no other code than its own stop, which takes only that source off the
    // list: the next one then stands where it stood, so the walk needs no copy.
    for (std::size_t i = 0; i < _sources.size();) {
        SoundSource* source = _sources[i];
        source->Advance(seconds);
        if (i < _sources.size() && _sources[i] == source) ++i;
    }
    _backend->Update();
}

void AudioSystem::ApplyListenerVolume() {
    for (SoundSource* source : _sources) {
        if (source->_voice) _backend->SetVolume(source->_voice, source->EffectiveVolume());
    }
}

void AudioSystem::Register(SoundSource* source) {
    ENGINE_ASSERT_MAIN_THREAD();
    // A repeated registration is ignored; a duplicate entry would advance the source twice a
    // frame.
    if (std::find(_sources.begin(), _sources.end(), source) == _sources.end()) _sources.push_back(source);
}

void AudioSystem::Unregister(SoundSource* source) {
    std::erase(_sources, source);
}

void AudioSystem::StopAll() {
    // Stopping a source can take it off _sources, so the walk runs over a copy.
    auto sources = _sources;
    for (SoundSource* source : sources) source->Stop();
    _sources.clear();
}

void AudioSystem::Detach() {
    if (_loop) _loop->RemoveSystem(this);
    // With the pointer cleared, the destructor's call after OnShutdown does not remove the system
    // again.
    _loop = nullptr;
}

}  // namespace engine::audio
