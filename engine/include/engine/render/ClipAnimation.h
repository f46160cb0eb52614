#pragma once
// ClipAnimation: plays a named clip, a sequence of effects (Effect.h) one after another on its
// object, such as a peg's break and appear or a bucket's bounce. The time a step does not use goes
// to the next one, so a clip ends on time.
//
// Play starts the clip from its first step (a clip already playing is stopped first: transient
// effects back at rest, the others where they stand); Stop ends it the same way. Steps advance in
// the late per-frame hook on game time (held at time scale 0) unless SetUnscaledTime(true) or the
// step is InRealTime (Effect.h; the time such a step leaves goes to the next one). A clip does not
// loop. Hiding the component stops the clip; destroying it stops it without touching
// anything or calling any callback. Playing with no clip (or an empty one) does nothing.
// Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Effect.h"

namespace engine::render {

struct AnimationClip {
    std::string name;
    std::vector<Effect> steps;
};
using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

// A clip made of `steps`, ready to share between players.
AnimationClipPtr MakeClip(std::string name, std::vector<Effect> steps);

class ClipAnimation : public Component {
  public:
    ClipAnimation() { SetLateUpdateIdle(true); }

    // Takes effect at the next Play; the playing clip goes on.
    void SetClip(AnimationClipPtr clip) { _clip = std::move(clip); }
    const AnimationClipPtr& GetClip() const { return _clip; }

    void Play();
    void Stop();
    bool IsPlaying() const { return _playback != nullptr; }

    void SetUnscaledTime(bool unscaled) { _unscaledTime = unscaled; }

  protected:
    void OnLateUpdate() override;
    void OnHide() override;
    void OnDestroy() override;

  private:
    // Advances the current step and starts the following ones with the time each left; clears
    // the playback once the last step has ended. Callbacks may call Play or Stop meanwhile.
    void Run(float seconds);
    void StopPlayback(bool notify);
    // Replaces the playback; one that is advancing now is kept until the outermost Run returns.
    void SetPlayback(std::unique_ptr<EffectPlayback> playback);

    AnimationClipPtr _clip;
    AnimationClipPtr _playingClip;
    std::size_t _step = 0;
    std::unique_ptr<EffectPlayback> _playback;
    std::vector<std::unique_ptr<EffectPlayback>> _retired;
    int _running = 0;          // Run calls on the stack
    unsigned _generation = 0;  // bumped by Play and Stop, so a callback's restart is noticed
    bool _unscaledTime = false;
};

}  // namespace engine::render
