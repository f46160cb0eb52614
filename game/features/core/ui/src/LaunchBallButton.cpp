/*
 * Handles the launch button: a click spends one coin and asks the level's spawner for a ball, or
 * plays a warning when there is no coin. Init takes the currency service and spawner from the
 * context and records the button's resting look, which the warning returns to. The warning shakes
 * the button, fades its colour back from the warning tint and passes the signal on to the coin
 * display.
 */
#include "core/ui/LaunchBallButton.h"

#include "core/context/CoreGameplayContext.h"
#include "core/level/CoreGameplayLevel.h"
#include "core/level/balls/PachinkoBallSpawner.h"
#include "core/services/currency/CurrencyService.h"
#include "core/ui/CurrencyDisplay.h"
#include "engine/core/MainThread.h"
#include "engine/tween/Tweens.h"

namespace game {

void LaunchBallButton::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    _currencyService = context.CurrencyService();
    if (const auto& level = context.CoreGameplayLevel()) _pachinkoBallSpawner = level->PachinkoBallSpawner();
    // Colour and position must be read while the button is at rest, because DoNoCurrencyAnimation
    // treats them as the state to restore.
    if (_buttonBackgroundImage) _backgroundColor = _buttonBackgroundImage->GetColor();
    if (_buttonRect) _originalButtonPos = _buttonRect->GetAnchoredPosition();
    if (_button) _clickSubscription = _button->OnClick().Add([this] { OnButtonClick(); });
}

void LaunchBallButton::OnDestroy() {
    _clickSubscription.Dispose();
    _warningSequence.Kill();
}

void LaunchBallButton::OnButtonClick() {
    ENGINE_ASSERT_MAIN_THREAD();
    // Checked before charging, so a button without a service or spawner takes no coin.
    if (!_currencyService || !_pachinkoBallSpawner) return;
    // Returning here means a press without coins never reaches the spawner, so neither its ball
    // count nor its timer changes.
    if (_currencyService->GetCurrencyAmount(Currency::Coins) < 1) {
        DoNoCurrencyAnimation();
        return;
    }
    _currencyService->ChangeCurrencyAmount(Currency::Coins, -1);
    // A refusal (cooldown, every ball in play) is silent and the coin stays spent.
    if (_pachinkoBallSpawner) _pachinkoBallSpawner->TrySpawn(true, engine::Vec3{});
}

void LaunchBallButton::DoNoCurrencyAnimation() {
    ENGINE_ASSERT_MAIN_THREAD();
    // A new warning starts from the resting position, so repeated presses do not walk the button away.
    _warningSequence.Kill();
    if (_buttonRect) _buttonRect->SetAnchoredPosition(_originalButtonPos);
    if (_buttonBackgroundImage) _buttonBackgroundImage->SetColor(_noCurrencyWarningColor);

    _warningSequence = engine::tween::Sequence::Create();
    // Scaled time holds this warning while the time scale is 0, unlike the coin display's, which
    // runs on real time.
    _warningSequence.SetTimeMode(engine::tween::TimeMode::Scaled).SetOwner(OwnerHandle());
    if (_buttonRect) {
        // The lambdas capture a copy of the handle rather than this, and test it before each use
        // in case the rect has gone.
        auto rect = _buttonRect;
        _warningSequence.Append(engine::tween::Shake<engine::Vec2>(
            [rect] { return rect ? rect->GetAnchoredPosition() : engine::Vec2{}; },
            [rect](engine::Vec2 p) {
                if (rect) rect->SetAnchoredPosition(p);
            },
            engine::Vec2{15, 15}, 0.5f,
            {.vibrato = 30, .randomness = 90, .snapping = false, .fadeOut = true}));
    }
    if (_buttonBackgroundImage) {
        auto image = _buttonBackgroundImage;
        // Back to the button's own colour: our buttons are flat colours, not tinted art.
        _warningSequence.Join(engine::tween::To<engine::Color>(
                                  [image] { return image ? image->GetColor() : engine::Color::White(); },
                                  [image](engine::Color c) {
                                      if (image) image->SetColor(c);
                                  },
                                  _backgroundColor, 0.5f)
                                  .SetEase(engine::tween::Ease::InQuad));
    }
    // The coin text warns too, on a sequence of its own that this component does not kill.
    if (_currencyDisplay) _currencyDisplay->DoNoCurrencyAnimation();
}

}  // namespace game
