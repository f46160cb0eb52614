#pragma once
// Sequence: a tween made of other tweens placed on one timeline. Append places a tween after
// everything so far, Join places it at the start of the last appended one (so they run together),
// Insert at a given time; intervals and callbacks take places on the timeline too. The sequence
// owns its children: they are advanced only through it, take its time mode, and die with it; it
// dies when any of their owners dies.
//
// Children must be fresh: a tween that has already stepped, died, loops for ever, or sits in
// another sequence cannot be added (std::logic_error), and a sequence cannot change once it has
// started stepping. A sequence eases linearly unless told otherwise. Callbacks run when the
// playhead passes them going forwards, including on a jump to the end.
#include <functional>

#include "engine/tween/Tween.h"

namespace engine::tween {

class Sequence : public Tween {
  public:
    Sequence() = default;
    // A new, empty sequence on the running TweenManager.
    static Sequence Create();

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    // The settings of Tween, returning the sequence.
    Sequence& SetEase(Ease ease) { return Self(Tween::SetEase(ease)); }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Self(Tween::SetLoops(loops, type));
    }
    Sequence& SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
    Sequence& SetTimeMode(TimeMode mode) { return Self(Tween::SetTimeMode(mode)); }
    template <class T>
    Sequence& SetOwner(const Handle<T>& owner) {
        return Self(Tween::SetOwner(owner));
    }
    Sequence& OnComplete(std::function<void()> callback) {
        return Self(Tween::OnComplete(std::move(callback)));
    }
    Sequence& OnKill(std::function<void()> callback) { return Self(Tween::OnKill(std::move(callback))); }

  private:
    explicit Sequence(std::shared_ptr<detail::TweenNode> node) : Tween(std::move(node)) {}
    Sequence& Self(Tween&) { return *this; }
};

}  // namespace engine::tween
