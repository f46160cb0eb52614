// Frames of 450 x 975 drawn offscreen with N numbers on them (the board's counts, damage numbers),
// one Capture per iteration (draw and read back), four ways:
//   WorldTextHeld      world texts whose numbers stay the same;
//   WorldTextChanging  world texts whose numbers change every frame (glyphs come from the atlas);
//   WorldTextChangingOutlined  the same with an outline (a second pass of glyphs);
//   WholeStrings       the same changing numbers rasterised as whole strings and drawn as images,
//                      the way interface text is drawn (a new string is a new rasterisation).
// The cost of changing numbers is the ratio of the second to the first.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/loop/Clock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WorldText.h"

namespace {

using engine::render::RenderSystem;
using engine::render::WorldText;

enum class Mode { Held, Changing, ChangingOutlined, WholeStrings };

// The number shown by text i at a frame: the same digit count whichever frame.
std::string Number(int frame, int i) {
    return std::to_string(10000 + (frame * 37 + i * 101) % 90000);
}

// Draws changing numbers as whole rasterised strings, in screen pixels.
class WholeStringOverlay final : public engine::render::IOverlay {
  public:
    std::vector<engine::Vec2> positions;
    int frame = 0;
    void DrawOverlay(engine::render::Painter& painter) override {
        for (std::size_t i = 0; i < positions.size(); ++i) {
            std::string text = Number(frame, static_cast<int>(i));
            engine::render::TextRequest request;
            request.text = text;
            request.pixelSize = 22;
            request.bold = true;
            auto image = painter.RasterizeText(request);
            if (!image) continue;
            engine::render::RectF local{positions[i].x, positions[i].y, static_cast<float>(image->width),
                                        static_cast<float>(image->height)};
            painter.Image({}, local, image, {0, 0, 1, 1}, engine::Color::White());
        }
    }
};

void Frames(benchmark::State& state, Mode mode) {
    const int count = static_cast<int>(state.range(0));
    engine::loop::FrameLoop loop(std::make_unique<engine::loop::FixedStepClock>(1.0f / 60.0f));
    engine::render::RenderOptions options;
    options.mode = engine::render::DisplayMode::Offscreen;
    RenderSystem display(options);
    auto camera = loop.GetScene().CreateObject("Camera")->AddComponent<engine::render::Camera>();
    camera->SetOrthographicSize(6.5f);
    std::vector<engine::Handle<WorldText>> texts;
    WholeStringOverlay overlay;
    for (int i = 0; i < count; ++i) {
        engine::Vec2 at{-2.4f + 0.8f * static_cast<float>(i % 7), -5.5f + 0.35f * static_cast<float>(i / 7)};
        if (mode == Mode::WholeStrings) {
            overlay.positions.push_back(camera->WorldToScreenPoint(at));
            continue;
        }
        auto o = loop.GetScene().CreateObject("Number");
        o->GetTransform().SetLocalPosition(at);
        auto t = o->AddComponent<WorldText>();
        t->SetText(Number(0, i));
        t->SetHeight(0.3f);
        t->SetBold(true);
        if (mode == Mode::ChangingOutlined) t->SetOutlineColor(engine::Color::Black());
        texts.push_back(t);
    }
    if (mode == Mode::WholeStrings) display.AddOverlay(&overlay);
    display.Capture();  // the first frame rasterises the digits
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (mode == Mode::Changing || mode == Mode::ChangingOutlined) {
            for (std::size_t i = 0; i < texts.size(); ++i)
                texts[i]->SetText(Number(frame, static_cast<int>(i)));
        }
        overlay.frame = frame;
        auto image = display.Capture();
        benchmark::DoNotOptimize(image);
    }
    state.counters["texts"] = count;
    state.counters["glyphsRasterised"] = static_cast<double>(display.RasterisedGlyphs());
    display.RemoveOverlay(&overlay);
    loop.GetScene().Clear();
}

void BM_WorldTextHeld(benchmark::State& state) {
    Frames(state, Mode::Held);
}
void BM_WorldTextChanging(benchmark::State& state) {
    Frames(state, Mode::Changing);
}
void BM_WorldTextChangingOutlined(benchmark::State& state) {
    Frames(state, Mode::ChangingOutlined);
}
void BM_WholeStrings(benchmark::State& state) {
    Frames(state, Mode::WholeStrings);
}

BENCHMARK(BM_WorldTextHeld)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTextChanging)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTextChangingOutlined)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStrings)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
