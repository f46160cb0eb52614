/*
 * Shows the balance of one currency as text and animates its changes. Init remembers the text's
 * resting position and scale, prints the current balance and then subscribes to the currency
 * service; after that, each event for this currency picks an animation and rewrites the text. The
 * change animation and the no-currency warning both go through RestartSequence, so a new one stops
 * the one before it and starts from the resting pose.
 */
#include "core/ui/CurrencyDisplay.h"

#include <string>

#include "core/context/CoreGameplayContext.h"
#include "core/services/currency/CurrencyService.h"
#include "engine/core/MainThread.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace game {
namespace {

constexpr engine::Color kGainColor{0, 1, 0, 1};
constexpr engine::Color kWarningColor{1, 0, 0, 1};
constexpr engine::Color kRestColor = engine::Color::White();
constexpr float kShakeStrength = 8;
constexpr float kShakeDuration = 0.5f;
constexpr engine::tween::ShakeOptions kShake{
    .vibrato = 15, .randomness = 90, .snapping = false, .fadeOut = true};

}  // namespace

void CurrencyDisplay::Init(const CoreGameplayContext& context) {
    ENGINE_ASSERT_MAIN_THREAD();
    _currencyService = context.CurrencyService();
    if (_totalCurrencyText) {
        // RestartSequence returns to these values, so Init has to run while the text is at rest.
        // Captured in the middle of a shake, the offset would become the new resting place.
        if (auto* rect = _totalCurrencyText->Rect()) _originalCurrencyTextPos = rect->GetAnchoredPosition();
        _originalCurrencyTextScale = _totalCurrencyText->Owner().GetTransform().LocalScale();
    }
    // Printing before subscribing sets _previousAmount without animating the starting balance.
    // With no service the text reads 0 and nothing is subscribed.
    SetTotalCurrencyText(_currencyService ? _currencyService->GetCurrencyAmount(_currency) : 0);
    if (!_currencyService) return;
    _currencyChangedSubscription = _currencyService->CurrencyChanged.Add(
        [this](Currency currency, std::int64_t total) { OnCurrencyChangedEvent(currency, total); });
}

void CurrencyDisplay::OnDestroy() {
    _currencyChangedSubscription.Dispose();
    _currentSequence.Kill();
}

void CurrencyDisplay::OnCurrencyChangedEvent(Currency currency, std::int64_t newTotalAmount) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (currency != _currency) return;
    // The comparison needs the old amount, so it comes before SetTotalCurrencyText overwrites
    // _previousAmount. Going from 10 to 15 is a gain; 20 to 19, or an unchanged total, takes the
    // shake branch.
    if (_animate) DoCurrencyChangedAnimation(_previousAmount < newTotalAmount);
    SetTotalCurrencyText(newTotalAmount);
}

void CurrencyDisplay::SetTotalCurrencyText(std::int64_t amount) {
    ENGINE_ASSERT_MAIN_THREAD();
    _previousAmount = amount;
    if (_totalCurrencyText) _totalCurrencyText->SetText(std::to_string(amount));
}

engine::tween::Sequence CurrencyDisplay::RestartSequence() {
    _currentSequence.Kill();
    _currentSequence = engine::tween::Sequence::Create();
    // Real time keeps the text moving while the game's time scale is 0.
    _currentSequence.SetTimeMode(engine::tween::TimeMode::Realtime).SetOwner(_totalCurrencyText);
    // A killed punch or shake stops wherever it was, so position and scale are put back by hand.
    // Colour is not reset here; the callers decide about it.
    if (_totalCurrencyText) {
        if (auto* rect = _totalCurrencyText->Rect()) rect->SetAnchoredPosition(_originalCurrencyTextPos);
        _totalCurrencyText->Owner().GetTransform().SetLocalScale(_originalCurrencyTextScale);
    }
    return _currentSequence;
}

namespace {

// The closures keep their own handle and test it on each use, so a text destroyed during the tween
// is simply skipped.
engine::tween::Tween ShakeText(const engine::Handle<engine::ui::Text>& text) {
    return engine::tween::Shake<engine::Vec2>(
               [text] { return text && text->Rect() ? text->Rect()->GetAnchoredPosition() : engine::Vec2{}; },
               [text](engine::Vec2 p) {
                   if (text && text->Rect()) text->Rect()->SetAnchoredPosition(p);
               },
               engine::Vec2{kShakeStrength, kShakeStrength}, kShakeDuration, kShake)
        .SetEase(engine::tween::Ease::OutQuad);
}

engine::tween::Tween FadeTextTo(const engine::Handle<engine::ui::Text>& text, engine::Color color) {
    return engine::tween::To<engine::Color>(
               [text] { return text ? text->GetColor() : engine::Color::White(); },
               [text](engine::Color c) {
                   if (text) text->SetColor(c);
               },
               color, 0.5f)
        .SetEase(engine::tween::Ease::InQuad);
}

}  // namespace

void CurrencyDisplay::DoCurrencyChangedAnimation(bool added) {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_totalCurrencyText) return;
    auto sequence = RestartSequence();
    if (added) {
        _totalCurrencyText->SetColor(kGainColor);
        sequence.Append(engine::tween::PunchScale(_totalCurrencyText->OwnerHandle(),
                                                  engine::Vec3{0.4f, 0.4f, 0.4f}, 0.3f, 0, 1));
        // Join plays the fade alongside the punch; with Append it would wait for the punch's 0.3
        // seconds to pass.
        sequence.Join(FadeTextTo(_totalCurrencyText, kRestColor));
    } else {
        // The colour is left as it stands: an interrupted gain keeps its tint until the next one.
        sequence.Append(ShakeText(_totalCurrencyText));
    }
}

void CurrencyDisplay::DoNoCurrencyAnimation() {
    ENGINE_ASSERT_MAIN_THREAD();
    if (!_totalCurrencyText) return;
    auto sequence = RestartSequence();
    // Set after the restart has killed any earlier fade. The fade joined below ends at white,
    // whatever colour the text had before the warning.
    _totalCurrencyText->SetColor(kWarningColor);
    sequence.Append(ShakeText(_totalCurrencyText));
    sequence.Join(FadeTextTo(_totalCurrencyText, kRestColor));
}

}  // namespace game
