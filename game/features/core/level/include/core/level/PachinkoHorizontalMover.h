#pragma once
// PachinkoHorizontalMover: sweeps a board node from side to side: its local x goes from where it
// started to `_distance` away and back at `_speed` units per second of game time, forever (a
// ping-pong of period 2 x |distance| / speed). Its local y and z never change. `_speed` must be above
// 0 and `_distance` must not be 0. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class PachinkoHorizontalMover final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::SceneObject> _movedNode;  // this component's object when empty
    float _distance = 1;                             // signed, world units
    float _speed = 1;                                // units per second

    // 0 to 1 to 0 as the phase goes 0 to 1 to 2, repeating.
    static float PingPong(float phase);

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    engine::SceneObject* Node() const;

    float _startX = 0;
    float _timer = 0;
    float _duration = 1;
};

}  // namespace game
