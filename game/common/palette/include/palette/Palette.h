#pragma once
// The game's palette and type sizes. Nothing in the game is drawn from art files: screens and the
// board are procedural shapes and text in these colours, chosen to read well on a 450 x 975
// window (a dark night-blue backdrop, warm light text, one bright accent per meaning). Type sizes
// are interface units of the 1080 x 2340 reference canvas (multiply by about 0.42 for pixels at
// 450 x 975); nothing smaller than Caption is used.
#include "engine/core/Math.h"

namespace game::palette {

using engine::Color;

// Backdrops and surfaces, darkest first.
inline constexpr Color Night = Color::Rgba(0x0f1424ff);        // camera background, behind everything
inline constexpr Color Deep = Color::Rgba(0x171e33ff);         // full-screen panels (menu, loading)
inline constexpr Color Panel = Color::Rgba(0x232c48ff);        // popups, cards, HUD bars
inline constexpr Color PanelRaised = Color::Rgba(0x313d63ff);  // rows and slots on a panel
inline constexpr Color Outline = Color::Rgba(0x4a5a8aff);      // thin frames, separators, empty bars
inline constexpr Color Scrim = Color::Rgba(0x070a14c8);        // dims the game behind a popup

// Text.
inline constexpr Color TextPrimary = Color::Rgba(0xf6f1e7ff);   // titles and values
inline constexpr Color TextMuted = Color::Rgba(0xa4aec9ff);     // captions, hints, links
inline constexpr Color TextOnAccent = Color::Rgba(0x1b1424ff);  // labels on bright buttons

// Actions and meanings.
inline constexpr Color Primary = Color::Rgba(0xffb23aff);     // the main action: Play, launch ball
inline constexpr Color Secondary = Color::Rgba(0x4fc3c9ff);   // other buttons: settings, next
inline constexpr Color Success = Color::Rgba(0x5bd17bff);     // gains, wins
inline constexpr Color Danger = Color{1.0f, 0.3f, 0.28f, 1};  // not enough coins, losses, damage
inline constexpr Color Coin = Color::Rgba(0xffd54aff);
inline constexpr Color Experience = Color::Rgba(0x9a82ffff);
inline constexpr Color Health = Color::Rgba(0xff5a6aff);

// Perk rarities (1 common, 2 rare, 3 epic): the description's colour and the card's fill.
inline constexpr Color RarityCommonText = Color::Rgba(0xf6f1e7ff);
inline constexpr Color RarityRareText = Color::Rgba(0x8fdcffff);
inline constexpr Color RarityEpicText = Color::Rgba(0xffcf5aff);
inline constexpr Color RarityCommonCard = Color::Rgba(0x313d63ff);
inline constexpr Color RarityRareCard = Color::Rgba(0x1d4470ff);
inline constexpr Color RarityEpicCard = Color::Rgba(0x4b2c66ff);

// The board.
inline constexpr Color Peg = Color::Rgba(0xdbe3ffff);
inline constexpr Color BreakablePeg = Color::Rgba(0x7fd4ffff);
inline constexpr Color Ball = Color::Rgba(0xfffaf0ff);
inline constexpr Color Gate = Color::Rgba(0x9a82ffff);
inline constexpr Color BonusCounter = Color::Rgba(0xffd54aff);
inline constexpr Color Bucket = Color::Rgba(0x313d63ff);
inline constexpr Color Wall = Color::Rgba(0x4a5a8aff);

// Characters.
inline constexpr Color Hero = Color::Rgba(0x4aa8ffff);
inline constexpr Color Eyeball = Color::Rgba(0xf07aa8ff);
inline constexpr Color Goblin = Color::Rgba(0x72cf5eff);
inline constexpr Color Mage = Color::Rgba(0xa070ffff);
inline constexpr Color Skeleton = Color::Rgba(0xe9e3d2ff);
inline constexpr Color Slime = Color::Rgba(0x4fd6a8ff);
inline constexpr Color GoblinBoss = Color::Rgba(0x3f9e4aff);

// The additive colour of a hurt flash.
inline constexpr Color HurtFlash = Color{1, 1, 1, 1};

}  // namespace game::palette

namespace game::typography {

inline constexpr float Title = 128;
inline constexpr float Heading = 88;
inline constexpr float Button = 68;
inline constexpr float Body = 54;
inline constexpr float Caption = 42;

// Corner radius of buttons and panels, in interface units.
inline constexpr float CornerRadius = 36;

}  // namespace game::typography
