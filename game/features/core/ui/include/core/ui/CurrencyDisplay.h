#pragma once
// CurrencyDisplay: shows one balance of the run's CurrencyService as plain decimal digits and follows
// its CurrencyChanged event from Init until the component is destroyed. With `_animate` each change
// plays on real time (so it shows during pauses): a green flash and scale punch for a gain, a shake
// of the text for a loss. Every new animation first kills the running one where it stands and puts
// the text back at the position and scale recorded at Init, so the text never drifts.
// Main thread only; the text is owned by the template.
#include <cstdint>
#include <memory>

#include "core/services/currency/Currency.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Text.h"

namespace game {

class CoreGameplayContext;
class CurrencyService;

class CurrencyDisplay final : public engine::Component {
  public:
    // Editor fields.
    Currency _currency = Currency::Coins;
    engine::Handle<engine::ui::Text> _totalCurrencyText;
    bool _animate = true;

    // Without a currency service the display stays at 0 and follows nothing.
    void Init(const CoreGameplayContext& context);
    void OnCurrencyChangedEvent(Currency currency, std::int64_t newTotalAmount);
    void SetTotalCurrencyText(std::int64_t amount);
    void DoCurrencyChangedAnimation(bool added);
    // The red warning when a launch finds too few coins.
    void DoNoCurrencyAnimation();

    std::int64_t PreviousAmount() const { return _previousAmount; }
    const engine::tween::Sequence& CurrentSequence() const { return _currentSequence; }

  protected:
    void OnDestroy() override;

  private:
    // Kills the running sequence, restores the recorded position and scale, starts a new real-time one.
    engine::tween::Sequence RestartSequence();

    std::shared_ptr<CurrencyService> _currencyService;
    std::int64_t _previousAmount = 0;
    engine::Vec2 _originalCurrencyTextPos;
    engine::Vec3 _originalCurrencyTextScale{1, 1, 1};
    engine::tween::Sequence _currentSequence;
    engine::events::Subscription _currencyChangedSubscription;
};

}  // namespace game
