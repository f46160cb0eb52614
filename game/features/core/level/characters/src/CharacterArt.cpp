#include "CharacterArt.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ClipAnimation.h"
#include "engine/render/WorldText.h"
#include "palette/Palette.h"

namespace game::character_art {

namespace {

constexpr float kPi = 3.14159265358979f;

using engine::render::Effect;

// How far a floating number rises before it is gone: on the back lane, a character's numbers fade
// out below the top bar of the interface.
constexpr float kNumberRise = 0.25f;
// Damage-number lanes: side by side, wider apart than a three-character number ("-99") is wide, and
// each a little higher than the one before, so numbers that follow each other quickly stay apart.
constexpr float kLaneSpacing = 0.46f;
constexpr float kLaneStep = 0.08f;

// A number that rises and fades out, restarted by each Play.
engine::render::AnimationClipPtr FloatingNumberClip(Handle<SceneObject> node,
                                                    Handle<engine::render::WorldText> text, Vec2 from,
                                                    Color color) {
    auto place = [node, text, from, color](float progress) {
        if (auto* o = node.Get())
            o->GetTransform().SetLocalPosition(Vec2{from.x, from.y + kNumberRise * progress});
        if (auto* t = text.Get())
            t->SetColor(color.WithAlpha(progress < 0.55f ? 1.f : (1 - progress) / 0.45f));
    };
    auto hide = [text, color] {
        if (auto* t = text.Get()) t->SetColor(color.WithAlpha(0));
    };
    return engine::render::MakeClip("FloatingNumber", {Effect::Callback(0.7f, place, hide)});
}

// Returns the animation and passes the text back through `text`, because the caller needs both:
// one to set the number, the other to play it. The text starts with alpha 0, so nothing shows
// before the first Play.
Handle<engine::render::ClipAnimation> FloatingNumber(Scene& scene, const std::string& name,
                                                     SceneObject* parent, Vec2 at, Color color,
                                                     Handle<engine::render::WorldText>& text) {
    auto node = Node(scene, name, parent, at);
    text = node->AddComponent<engine::render::WorldText>();
    text->SetHeight(0.24f);
    text->SetBold(true);
    text->SetColor(color.WithAlpha(0));
    text->SetOutlineColor(palette::Night);
    text->SetSortingOrder(order::Numbers);
    auto animation = node->AddComponent<engine::render::ClipAnimation>();
    animation->SetClip(FloatingNumberClip(node, text, at, color));
    return animation;
}

}  // namespace

// Scales the colour channels and keeps the alpha: 0.5 at the default factor 0.7 becomes 0.35.
// Nothing is clamped, so a factor above 1 brightens and can pass 1.
Color Darker(Color c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

// The flasher sits on `root`, but the renderers it flashes are collected from `figure` alone, so a
// health bar beside the figure keeps its colours.
Handle<SpriteFlasher> AddFlasher(SceneObject& root, SceneObject& figure) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto flasher = root.AddComponent<SpriteFlasher>();
    // The figure's larger parts carry the flash; eyes, teeth and trims would only add work each
    // frame of it (characters are hurt often) without showing more.
    for (const auto& r : figure.GetComponentsInChildren<SpriteRenderer>(true)) {
        // A polygon is taken whatever its size; other shapes need an area of at least 0.012, so a
        // 0.15 x 0.1 part flashes and a 0.1 x 0.1 part does not.
        const Vec2 size = r->GetSize();
        if (r->GetShape() == ShapeKind::Polygon || size.x * size.y >= 0.012f)
            flasher->_spriteRenderers.push_back(r);
    }
    return flasher;
}

void AnimateFigure(engine::render::Animator& animator, SceneObject& figure, const Motion& motion,
                   std::function<void()> onAttack) {
    ENGINE_ASSERT_MAIN_THREAD();
    const Handle<SceneObject> f = figure.Self();
    const engine::Vec3 rest = figure.GetTransform().LocalPosition();
    const engine::Vec3 restScale = figure.GetTransform().LocalScale();
    const float restRotation = figure.GetTransform().LocalRotation();

    // Each motion keeps its own offset from the rest pose and the figure stands at their sum, so
    // a blow taken while lying (the hurt animation still plays on the dead) leaves the fall alone.
    struct Offsets {
        float lunge = 0, recoil = 0, slide = 0;  // x
        float hop = 0, lift = 0;                 // y
        bool fallen = false;                     // the dead do not walk on
    };
    auto offsets = std::make_shared<Offsets>();
    auto place = [f, rest, offsets] {
        if (auto* o = f.Get()) {
            o->GetTransform().SetLocalPosition({rest.x + offsets->lunge + offsets->recoil + offsets->slide,
                                                rest.y + offsets->hop + offsets->lift, rest.z});
        }
    };

    auto bob = [f, restScale, motion, offsets, place](float p) {
        auto* o = f.Get();
        if (!o) return;
        if (offsets->fallen) p = 0;
        const float squash = motion.bobSquash * std::sin(2 * kPi * p);
        o->GetTransform().SetLocalScale(
            {restScale.x * (1 + squash), restScale.y * (1 - squash), restScale.z});
        offsets->hop = motion.bobHop * std::sin(kPi * p);
        place();
    };
    auto settle = [f, restScale, offsets, place] {
        if (auto* o = f.Get()) o->GetTransform().SetLocalScale(restScale);
        offsets->hop = 0;
        place();
    };
    auto fired = std::make_shared<bool>(false);
    auto lunge = [motion, fired, onAttack, offsets, place](float p) {
        if (p <= 0) *fired = false;
        offsets->lunge = -motion.lunge * std::sin(kPi * p);
        place();
        if (p >= 0.5f && !*fired) {
            *fired = true;
            if (onAttack) onAttack();
        }
    };
    auto lungeDone = [offsets, place] {
        offsets->lunge = 0;
        place();
    };
    auto recoil = [motion, offsets, place](float p) {
        offsets->recoil = motion.recoil * std::sin(kPi * p);
        place();
    };
    auto recoilDone = [offsets, place] {
        offsets->recoil = 0;
        place();
    };
    const Handle<SceneObject> held = motion.held;
    const float heldRotation = held ? held->GetTransform().LocalRotation() : 0;
    auto topple = [f, restRotation, motion, offsets, place, held, heldRotation](float p) {
        const float eased = 1 - (1 - p) * (1 - p);
        if (auto* o = f.Get()) o->GetTransform().SetLocalRotation(restRotation - motion.topple * eased);
        if (auto* h = held.Get()) h->GetTransform().SetLocalRotation(heldRotation + motion.heldTurn * eased);
        offsets->fallen = true;
        offsets->slide = motion.fallSlide * eased;
        offsets->lift = motion.fallLift * eased;
        place();
    };

    // A death usually pauses the game (the lose or win popup opens with it): the fall and the fade
    // play on real time, so the fallen character is what shows behind the popup.
    animator.WhileBool("IsWalking", Effect::Callback(motion.bobPeriod, bob, settle))
        .WhileBool("IsDead", Effect::Fade(motion.fadeTo, 0.85f).InRealTime())
        .OnTrigger("Attack", Effect::Callback(motion.lungeTime, lunge, lungeDone))
        .OnTrigger("Hurt", Effect::Callback(0.16f, recoil, recoilDone))
        .OnTrigger("Die", Effect::Callback(0.6f, topple).InRealTime());
}

Handle<CharacterHealthDisplay> BuildHealthDisplay(Scene& scene, SceneObject* parent,
                                                  const HealthBarLook& look) {
    ENGINE_ASSERT_MAIN_THREAD();
    const Vec2 at = look.at;
    const float width = look.width;
    auto bar = Node(scene, "HealthBar", parent, at);
    auto display = bar->AddComponent<CharacterHealthDisplay>();
    Rounded(scene, "Back", bar.Get(), {}, {width, 0.13f}, 0.05f, palette::Night.WithAlpha(0.85f),
            order::HealthBar);
    auto fill = Shape(scene, "Fill", bar.Get(), ShapeKind::Rectangle, {}, {width - 0.04f, 0.08f},
                      palette::Health, order::HealthBar + 1);
    fill->SetFillMethod(engine::render::FillMethod::Horizontal);
    display->_fillImage = fill;
    auto number = Node(scene, "HealthText", bar.Get(), {0, 0.005f});
    auto text = number->AddComponent<engine::render::WorldText>();
    text->SetHeight(look.textHeight);
    text->SetBold(true);
    text->SetColor(palette::TextPrimary);
    text->SetOutlineColor(palette::Night);
    text->SetSortingOrder(order::HealthBar + 2);
    display->_healthText = text;

    // The slots are used in turn, so consecutive hits land in neighbouring lanes.
    for (int i = 0; i < look.damageSlots; ++i) {
        const float lane = static_cast<float>(i);
        const Vec2 from{kLaneSpacing * (lane - static_cast<float>(look.damageSlots - 1) / 2),
                        look.numbersFrom + kLaneStep * lane};
        Handle<engine::render::WorldText> slotText;
        display->_damageNumbersAnimations.push_back(FloatingNumber(
            scene, "DamageNumber_" + std::to_string(i), bar.Get(), from, palette::Danger, slotText));
        display->_damageNumbersTexts.push_back(slotText);
    }
    if (look.healNumber) {
        // Above the highest damage lane by more than a number is tall.
        const float y =
            look.numbersFrom + kLaneStep * static_cast<float>(std::max(0, look.damageSlots - 1)) + 0.18f;
        Handle<engine::render::WorldText> healText;
        display->_healNumberAnimation =
            FloatingNumber(scene, "HealNumber", bar.Get(), {0, y}, palette::Success, healText);
        display->_healNumberText = healText;
    }
    return display;
}

// Only fills in the settings; Burst turns them into a component.
engine::render::ParticleBurstSettings Sparks(Color color, int count, engine::render::ParticleShape shape,
                                             float direction, float spread) {
    engine::render::ParticleBurstSettings s;
    s.count = count;
    s.shape = shape;
    s.color = color;
    s.size = 0.08f;
    s.directionDegrees = direction;
    s.spreadDegrees = spread;
    s.speedMin = 1.2f;
    s.speedMax = 2.6f;
    s.lifetimeMin = 0.2f;
    s.lifetimeMax = 0.4f;
    s.gravity = 3;
    return s;
}

Handle<engine::render::ParticleBurst> Burst(Scene& scene, const std::string& name, SceneObject* parent,
                                            const engine::render::ParticleBurstSettings& settings,
                                            int sortingOrder) {
    ENGINE_ASSERT_MAIN_THREAD();
    auto o = Node(scene, name, parent);
    auto burst = o->AddComponent<engine::render::ParticleBurst>(settings);
    burst->SetSortingOrder(sortingOrder);
    return burst;
}

}  // namespace game::character_art
