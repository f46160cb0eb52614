#pragma once
// Camera: an orthographic view of the world. The camera's object position is the centre of the
// view; GetOrthographicSize() is half the view's height in world units, and the width follows the
// game frame's aspect. Cameras draw in ascending depth; the first one clears the frame with its
// background colour, later ones draw over it. A camera draws the sprite renderers whose object
// layer is in its culling mask. Main thread only.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::render {

class Camera : public Component {
  public:
    Camera() = default;

    float GetOrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float halfHeight) { _orthographicSize = halfHeight; }
    Color GetBackgroundColor() const { return _background; }
    void SetBackgroundColor(Color color) { _background = color; }
    int GetDepth() const { return _depth; }
    void SetDepth(int depth) { _depth = depth; }
    // Bit n set: objects on layer n are drawn. Default: every layer.
    std::uint32_t GetCullingMask() const { return _cullingMask; }
    void SetCullingMask(std::uint32_t mask) { _cullingMask = mask; }

    // Conversions between world units and screen pixels of the game frame (origin at the frame's
    // lower-left corner, y up), for the frame size the display reports (see ui::Screen).
    Vec2 WorldToScreenPoint(Vec2 world) const;
    Vec2 ScreenToWorldPoint(Vec2 screen) const;
    // Pixels per world unit at the current frame size.
    float PixelsPerUnit() const;
    // Width / height of the view.
    float Aspect() const;

    // The active and enabled camera of lowest depth in the current scene, or null.
    static Camera* Main();

  private:
    float _orthographicSize = 5;
    Color _background = Color::Rgba(0x101522ff);
    int _depth = 0;
    std::uint32_t _cullingMask = 0xffffffffu;
};

}  // namespace engine::render
