#pragma once
// LaunchBallButton: each press spends one coin and then asks the level's ball spawner for a ball
// from the arrow. The coin is spent before the spawn is tried and stays spent when the spawner
// refuses (launch cooldown, every ball in play). With fewer than 1 coin the press never reaches the
// spawner: the button flashes its warning colour and shakes on game time, and the coin display plays
// its warning. Main thread only; the button, its image and rectangle are owned by the template.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

class CoreGameplayContext;
class CurrencyDisplay;
class CurrencyService;
class PachinkoBallSpawner;

class LaunchBallButton final : public engine::Component {
  public:
    // Editor fields.
    engine::Handle<engine::ui::Button> _button;
    engine::Handle<engine::ui::Image> _buttonBackgroundImage;
    engine::Handle<engine::ui::RectTransform> _buttonRect;
    engine::Color _noCurrencyWarningColor{1, 0.3f, 0.28f, 1};
    engine::Handle<CurrencyDisplay> _currencyDisplay;

    // Takes the currency service and the level's spawner from the context and listens to the button.
    // Records the background colour and the button's position the warning returns to.
    void Init(const CoreGameplayContext& context);
    // A press is ignored without a currency service or a spawner.
    void OnButtonClick();
    void DoNoCurrencyAnimation();

    const engine::tween::Sequence& WarningSequence() const { return _warningSequence; }

  protected:
    void OnDestroy() override;

  private:
    std::shared_ptr<CurrencyService> _currencyService;
    engine::Handle<PachinkoBallSpawner> _pachinkoBallSpawner;
    engine::events::Subscription _clickSubscription;
    engine::tween::Sequence _warningSequence;
    engine::Color _backgroundColor = engine::Color::White();
    engine::Vec2 _originalButtonPos;
};

}  // namespace game
