// Text through SDL_ttf with DejaVu Sans (fonts-dejavu-core). Glyphs are rendered white with their
// coverage in alpha, so that one image serves every colour.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <tuple>

#include "Backend.h"
#include "ImageIo.h"
#include "engine/log/DebugLog.h"

namespace engine::render::detail {
namespace {

constexpr std::array kFontFolders = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                                     "/usr/share/fonts/dejavu", "/usr/local/share/fonts"};
// Cached images not drawn for this many frames are freed.
constexpr long long kKeepFrames = 120;

std::string FindFont(const char* file) {
    for (const char* folder : kFontFolders) {
        std::error_code ec;
        std::string path = std::string(folder) + "/" + file;
        if (std::filesystem::exists(path, ec)) return path;
    }
    return {};
}

}  // namespace

struct TextCache::Impl {
    bool initialised = false;
    bool warned = false;
    std::string regularPath = FindFont("DejaVuSans.ttf");
    std::string boldPath = FindFont("DejaVuSans-Bold.ttf");
    std::map<std::pair<bool, int>, TTF_Font*> fonts;
    using Key = std::tuple<std::string, int, bool, int, int>;
    struct Entry {
        SpritePtr image;
        long long lastUsed = 0;
    };
    std::map<Key, Entry> images;
    long long frame = 0;

    TTF_Font* Font(bool bold, int size) {
        auto key = std::make_pair(bold, size);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        const std::string& path = bold && !boldPath.empty() ? boldPath : regularPath;
        TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
        if (!font && !warned) {
            warned = true;
            log::DebugLog::Error(
                path.empty() ? "no DejaVu Sans font found (install fonts-dejavu-core); text is not drawn"
                             : "cannot open " + path + ": " + TTF_GetError());
        }
        fonts[key] = font;
        return font;
    }
};

TextCache::TextCache() : _impl(std::make_unique<Impl>()) {
    if (TTF_Init() == 0) {
        _impl->initialised = true;
    } else {
        log::DebugLog::Error(std::string("cannot start the font library: ") + TTF_GetError());
    }
}

TextCache::~TextCache() {
    _impl->images.clear();
    for (auto& [key, font] : _impl->fonts) {
        if (font) TTF_CloseFont(font);
    }
    if (_impl->initialised) TTF_Quit();
}

SpritePtr TextCache::Rasterize(const TextRequest& request) {
    if (!_impl->initialised || request.text.empty()) return nullptr;
    int size = std::clamp(request.pixelSize, 1, 512);
    int wrap = std::max(0, request.wrapWidth);
    Impl::Key key{std::string(request.text), size, request.bold, wrap, static_cast<int>(request.align)};
    if (auto it = _impl->images.find(key); it != _impl->images.end()) {
        it->second.lastUsed = _impl->frame;
        return it->second.image;
    }
    TTF_Font* font = _impl->Font(request.bold, size);
    if (!font) return nullptr;
    TTF_SetFontWrappedAlign(font, request.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : request.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_LEFT);
    std::string text(request.text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                           static_cast<Uint32>(wrap));
    if (!rendered) return nullptr;
    std::shared_ptr<Sprite> sprite = SurfaceToSprite(rendered);
    SDL_FreeSurface(rendered);
    if (!sprite) return nullptr;
    sprite->name = "text";
    sprite->pixelsPerUnit = 1;
    _impl->images[key] = {sprite, _impl->frame};
    return sprite;
}

void TextCache::EndFrame() {
    ++_impl->frame;
    std::erase_if(_impl->images,
                  [&](const auto& kv) { return _impl->frame - kv.second.lastUsed > kKeepFrames; });
}

}  // namespace engine::render::detail
