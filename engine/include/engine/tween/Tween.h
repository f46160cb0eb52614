#pragma once
// Tween: a handle to one running tween (a value change over time, or a sequence of them). Tweens
// are made by the functions of Tweens.h and TransformTweens.h, or Sequence::Create, and are
// advanced by the running TweenManager in the frame loop's tween phase.
//
// Contract:
// - A tween plays once `duration` long after an optional start delay, or `loops` times (-1: for
//   ever); a yoyo loop plays every second round backwards. Total time = delay + duration x loops.
// - It runs on scaled game time (held while the time scale is 0) or on real time.
// - It applies its value through its setter on every step; the start value of a To tween is read
//   when the tween first applies, so a tween that waits in a sequence starts from where the value is
//   when its turn comes.
// - Each step consumes the frame's delta; the time a finishing tween does not use is not lost to the
//   steps after it inside a sequence, so chained steps end on time.
// - It dies when killed, when it completes, or when one of its owners (a scene object or a
//   component handle; an owner that is already gone counts as dead) is destroyed, whichever comes
//   first. A dead tween never applies again. Its handle stays valid and reads inactive.
// - Kill(true) jumps to the end first (the last value is applied and OnComplete runs); Kill() stops
//   the value where it stands. A tween inside a sequence is controlled through its sequence: its
//   own Kill, Pause and Play do nothing.
// Main thread only. Handles are cheap to copy; an empty handle does nothing and reads inactive.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"
#include "engine/tween/Ease.h"

namespace engine::tween {

enum class LoopType {
    Restart,  // every round starts again from the start value
    Yoyo,     // every second round runs backwards
};

enum class TimeMode {
    Scaled,    // game time: the frame's delta times the time scale
    Realtime,  // the frame's unscaled delta
};

// What a cancelled await does to the tween it waits for. The await itself always ends with
// OperationCanceledException.
enum class TweenCancelBehaviour {
    Kill,         // stop the tween where it stands
    Complete,     // jump to the end (OnComplete runs), then stop
    KeepRunning,  // leave the tween alone; only the wait ends
};

std::string_view EnumName(LoopType type);
std::string_view EnumName(TimeMode mode);

namespace detail {
class TweenNode;
}

class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenNode> node) : _node(std::move(node)) {}

    bool IsValid() const { return _node != nullptr; }
    // Not yet completed or killed.
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    bool IsComplete() const;
    // Inside a sequence.
    bool IsNested() const;
    // Time of one round, without the delay.
    float Duration() const;
    // delay + Duration() x loops; infinity for endless loops.
    double TotalDuration() const;
    // The playhead: time consumed so far, delay included.
    double Elapsed() const;

    // Settings: meant for the moment of creation, before the first step.
    Tween& SetEase(Ease ease);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetTimeMode(TimeMode mode);
    // Ties the tween to `owner`: it dies with it. Several owners may be added.
    template <class T>
    Tween& SetOwner(const Handle<T>& owner) {
        return AddOwnerCheck([owner] { return owner.IsAlive(); });
    }
    Tween& AddOwnerCheck(std::function<bool()> isAlive);

    // Callbacks, each on the main thread inside the tween phase (or inside Kill/Complete).
    Tween& OnStart(std::function<void()> callback);     // once, when the delay is over
    Tween& OnUpdate(std::function<void()> callback);    // after each application of the value
    Tween& OnComplete(std::function<void()> callback);  // when it reaches its end
    Tween& OnKill(std::function<void()> callback);      // when it dies, for whatever reason

    void Pause();
    void Play();
    // Completing an endless tween ends the round it is in.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    // Completes when the tween completes; throws OperationCanceledException when it dies without
    // completing, or when `token` is cancelled (after applying `onCancel` to the tween). An empty
    // handle completes at once.
    tasks::Task<void> AwaitCompletion(tasks::CancellationToken token = {},
                                      TweenCancelBehaviour onCancel = TweenCancelBehaviour::Kill) const;

    const std::shared_ptr<detail::TweenNode>& Node() const { return _node; }
    bool operator==(const Tween& other) const { return _node == other._node; }

  protected:
    std::shared_ptr<detail::TweenNode> _node;
};

}  // namespace engine::tween
