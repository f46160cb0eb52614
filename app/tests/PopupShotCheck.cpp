// popup_shot_check SHOT BOARD LEFT TOP RIGHT BOTTOM COLOUR: whether the popup's title is drawn in
// SHOT. COLOUR names the title's palette colour; the box (pixels, edges included, origin at the
// top-left corner) is where the template puts the title. The title is there when the box holds
// many pixels of its colour in SHOT and hardly any in BOARD, the same run's screen before the popup
// opened. Exit status 0 when it is, 1 when not, 2 on bad arguments or an unreadable image.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>

#include "engine/render/Screenshot.h"
#include "palette/Palette.h"

namespace {

constexpr int kMinTitlePixels = 300;  // a few letters of title type at 450 x 975
constexpr float kTolerance = 0.06f;   // per channel: the glyphs' inner pixels are the colour itself

int CountNear(const engine::render::FrameImage& image, int left, int top, int right, int bottom,
              engine::Color colour) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const engine::Color c = image.At(x, y);
            if (std::abs(c.r - colour.r) <= kTolerance && std::abs(c.g - colour.g) <= kTolerance &&
                std::abs(c.b - colour.b) <= kTolerance)
                ++count;
        }
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, engine::Color> colours = {{"Danger", game::palette::Danger},
                                                          {"Success", game::palette::Success},
                                                          {"TextPrimary", game::palette::TextPrimary}};
    if (argc != 8 || !colours.count(argv[7])) {
        std::fprintf(stderr,
                     "usage: popup_shot_check SHOT BOARD LEFT TOP RIGHT BOTTOM Danger|Success|TextPrimary\n");
        return 2;
    }
    try {
        const auto shot = engine::render::ReadPng(argv[1]);
        const auto board = engine::render::ReadPng(argv[2]);
        const int left = std::atoi(argv[3]), top = std::atoi(argv[4]);
        const int right = std::atoi(argv[5]), bottom = std::atoi(argv[6]);
        const engine::Color colour = colours.at(argv[7]);
        const int inShot = CountNear(shot, left, top, right, bottom, colour);
        const int onBoard = CountNear(board, left, top, right, bottom, colour);
        std::printf("%s title pixels: %d in the shot, %d on the board before the popup\n", argv[7], inShot,
                    onBoard);
        if (inShot < kMinTitlePixels || onBoard * 10 > inShot) {
            std::fprintf(stderr, "the popup's title is not in %s\n", argv[1]);
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
