#pragma once
// Text: a graphic that writes UTF-8 text in DejaVu Sans within its rectangle: font size in
// interface units, regular or bold, wrapped at the rectangle's width (unless wrapping is off) and
// aligned at one of nine anchors. Text that does not fit overflows around its anchor. Not a press
// target by default, so a label on a button leaves the press to the button. Main thread only.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() : Graphic(false) {}

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float GetFontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    bool IsBold() const { return _bold; }
    void SetBold(bool bold) { _bold = bold; }
    TextAnchor GetAlignment() const { return _alignment; }
    void SetAlignment(TextAnchor anchor) { _alignment = anchor; }
    bool GetWrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }

    void Draw(const GraphicDrawContext& context) override;

  private:
    std::string _text;
    float _fontSize = 48;
    bool _bold = false;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    bool _wrap = true;
};

}  // namespace engine::ui
