#pragma once
// UiSystem: the interface's place in the frame loop. In the input phase it hands the presses of the
// frame (the display's, the scripted ones and injected ones, in that order) to the active
// EventSystem, which lays out what changed before each; as an overlay of the display it lays out
// what changed in every render phase, whether or not the frame is drawn, and draws the canvases
// over the world on the frames that are. Add it to the frame loop after the RenderSystem. Main
// thread only.
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InputScript.h"

namespace engine::ui {

class UiSystem final : public loop::IFrameSystem, public render::IOverlay {
  public:
    // `display` may be null (tests): presses then come only from injection and the script, and
    // window coordinates are taken as the frame's own.
    explicit UiSystem(render::RenderSystem* display = nullptr);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void SetInputScript(InputScript script) { _script = std::move(script); }
    // A press at a screen point, routed in the next input phase.
    void InjectPress(Vec2 screen) { _injected.push_back(screen); }
    // Screen point of a scripted press, or empty (with a warning logged) when it has none.
    std::optional<Vec2> Resolve(const ScriptedPress& press) const;

    void OnPlatformEvents() override;
    void PrepareOverlay() override;
    void DrawOverlay(render::Painter& painter) override;

  private:
    render::RenderSystem* _display;
    InputScript _script;
    std::vector<Vec2> _injected;
};

}  // namespace engine::ui
