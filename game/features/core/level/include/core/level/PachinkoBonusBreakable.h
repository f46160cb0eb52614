#pragma once
// PachinkoBonusBreakable: a breakable peg of a board layout, a solid circle that balls bounce off.
// Every contact that begins takes one hit off its count (shown by `_neededCollisionsText`); when
// the count runs out the peg breaks: its collider goes off and the break clip plays. After
// `_appearCooldown` seconds of game time (held while the time scale is 0) it comes back whole:
// count refilled, appear clip played, collider on. Contacts while broken are ignored. The appear
// routine stops when the component is destroyed. Every visual field is optional; the template's
// clips fade the peg (and its count) out and back in. Main thread only.
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/WorldText.h"
#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Task.h"

namespace game {

class PachinkoBonusBreakable final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::render::WorldText> _neededCollisionsText;
    engine::Handle<engine::render::ClipAnimation> _animation;
    engine::render::AnimationClipPtr _breakAnimClip;
    engine::render::AnimationClipPtr _appearAnimClip;
    engine::Handle<engine::physics::Collider> _collider;

    void Init(int neededCollisions, float appearCooldown);

    int InitialNeededCollisions() const { return _initialNeededCollisions; }
    int NeededCollisions() const { return _neededCollisions; }
    float AppearCooldown() const { return _appearCooldown; }
    bool IsBroken() const { return _broken; }

  protected:
    void OnCollisionEnter(const engine::Collision& collision) override;

  private:
    void ShowNeededCollisions();
    void PlayClip(const engine::render::AnimationClipPtr& clip);
    engine::tasks::Task<void> AppearRoutine(engine::tasks::CancellationToken token);

    int _initialNeededCollisions = 0;
    int _neededCollisions = 0;
    float _appearCooldown = 0;
    bool _broken = false;
};

}  // namespace game
