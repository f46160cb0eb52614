#pragma once
// CombatAreaBackgroundController: picks the run's backdrop (one of three, each with its board
// picture) from the stored player preference "BackgroundNum" and stores the next one, so the
// backdrop rotates 1, 2, 3, 1, ... from run to run; no stored value counts as 1. A stored value
// outside 1 to 3 changes nothing: the backdrops and the board picture stay as the template has
// them, and the value stays stored. The value is left to the preferences' own saving. Main thread
// only.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class CoreGameplayContext;

class CombatAreaBackgroundController final : public engine::Component {
  public:
    static constexpr const char* BackgroundNum = "BackgroundNum";

    // Editor fields.
    engine::Handle<engine::SceneObject> _background1;
    engine::Handle<engine::SceneObject> _background2;
    engine::Handle<engine::SceneObject> _background3;
    engine::Handle<engine::render::SpriteRenderer> _pachinkoBackgroundRenderer;
    engine::render::SpritePtr _pachinkoBackgroundSprite1;
    engine::render::SpritePtr _pachinkoBackgroundSprite2;
    engine::render::SpritePtr _pachinkoBackgroundSprite3;

    void Init(const CoreGameplayContext& context);
    // The same, without a run (the context is not used).
    void Init();

    // The backdrop chosen by the last Init, 1 to 3, or 0 when the stored value chose none.
    int Shown() const { return _shown; }

  private:
    int _shown = 0;
};

}  // namespace game
