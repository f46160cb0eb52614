#pragma once
// TweenManager: the frame-loop system that advances every tween in the loop's tween phase, by the
// frame's scaled or unscaled delta as each tween asks. It adds itself to the loop on construction
// and leaves it on destruction; the newest live manager is the one new tweens join.
//
// Tweens made during the tween phase (by a callback) first step in the next frame. An exception
// from a tween's setter or callback is written to the debug log and kills that tween only. At the
// loop's shutdown (or the manager's destruction) every tween is killed, so pending awaits end.
// Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/loop/FrameLoop.h"

namespace engine::tween {

namespace detail {
class TweenNode;
}

class TweenManager final : public loop::IFrameSystem {
  public:
    explicit TweenManager(loop::FrameLoop& loop);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The newest live manager, or null.
    static TweenManager* Current();
    // Current(), or std::logic_error("No tween manager is running").
    static TweenManager& Require();

    void OnTweens() override;
    void OnShutdown() override;

    // One step of every playing tween (what OnTweens does with the frame's deltas).
    void Update(float scaledDelta, float unscaledDelta);
    void KillAll(bool complete = false);
    // Live top-level tweens (sequences count once; killed ones until the next step).
    std::size_t ActiveCount() const;

    void Add(std::shared_ptr<detail::TweenNode> node);

  private:
    void Detach();

    loop::FrameLoop* _loop;
    std::vector<std::shared_ptr<detail::TweenNode>> _tweens;
    int _passDepth = 0;  // Update calls running: the list is not shortened meanwhile
    TweenManager* _previous = nullptr;
};

}  // namespace engine::tween
