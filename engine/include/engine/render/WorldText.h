#pragma once
// WorldText: text drawn in the world, on its scene object, such as a peg's hit count, a bucket's
// level or a damage number. Lines (split at line breaks) are GetHeight() world units tall before the
// object's world scale, stacked downwards and centred as a block on the object's position; each line
// starts at it (Left), is centred on it (Center, the default) or ends at it (Right). The text turns
// and scales with the object's world transform. A visible outline colour draws a rim around the
// glyphs, so a number reads on any background.
//
// Every camera draws the world texts of the scene that are active and enabled together with the
// sprite renderers and particle bursts, lowest sorting order first (ties: hierarchy order), culled
// by the object's layer. Glyphs are rasterised once per size and cached, so a number that changes
// every frame costs no new rasterising. The null display draws nothing. Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace engine::render {

enum class TextAlignment { Left, Center, Right };

class WorldText final : public Component {
  public:
    WorldText() = default;

    // UTF-8; empty draws nothing.
    void SetText(std::string text) { _text = std::move(text); }
    const std::string& GetText() const { return _text; }
    // Default white; its alpha fades the glyphs (a Fade effect on the object moves it).
    void SetColor(Color color) { _color = color; }
    Color GetColor() const { return _color; }
    // Height of a line in world units (before the object's scale); default 0.3.
    void SetHeight(float worldUnits) { _height = worldUnits; }
    float GetHeight() const { return _height; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    int GetSortingOrder() const { return _sortingOrder; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    TextAlignment GetAlignment() const { return _alignment; }
    // Default clear: no outline. Drawn at its own alpha times the text colour's, so it fades with
    // the glyphs.
    void SetOutlineColor(Color color) { _outlineColor = color; }
    Color GetOutlineColor() const { return _outlineColor; }
    void SetBold(bool bold) { _bold = bold; }
    bool IsBold() const { return _bold; }

    // Draws the text (the render system calls it).
    void Draw(Painter& painter, const Affine2D& worldToScreen) const;

  private:
    std::string _text;
    Color _color = Color::White();
    float _height = 0.3f;
    int _sortingOrder = 0;
    TextAlignment _alignment = TextAlignment::Center;
    Color _outlineColor = Color::Clear();
    bool _bold = false;
};

}  // namespace engine::render
