// Text through SDL_ttf with DejaVu Sans (fonts-dejavu-core). Glyphs are rendered white with their
// coverage in alpha, so that one image serves every colour.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>
#include <unordered_map>

#include "Backend.h"
#include "ImageIo.h"
#include "engine/log/DebugLog.h"

namespace engine::render::detail {
namespace {

// Searched in this order; the first folder that has the file wins.
constexpr std::array kFontFolders = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                                     "/usr/share/fonts/dejavu", "/usr/local/share/fonts"};
// Cached images not drawn for this many frames are freed.
constexpr long long kKeepFrames = 120;

std::string FindFont(const char* file) {
    for (const char* folder : kFontFolders) {
        // With an error code, a folder that cannot be read counts as a miss instead of throwing.
        std::error_code ec;
        std::string path = std::string(folder) + "/" + file;
        if (std::filesystem::exists(path, ec)) return path;
    }
    return {};
}

// Line heights up to this many pixels get a face each; above, they snap to steps of about 6%.
constexpr int kExactPixelHeights = 24;
constexpr float kHeightStep = 1.06f;
constexpr int kMaxPixelHeight = 512;
constexpr int kMaxPageSide = 1024;

// Text that grows smoothly would otherwise open a new face for each pixel of height. A height of
// 33 lies about 5.5 steps above 24, rounds to 5 steps and gives 32.
int QuantisePixelHeight(float pixels) {
    int h = std::clamp(static_cast<int>(std::lround(pixels)), 1, kMaxPixelHeight);
    if (h <= kExactPixelHeights) return h;
    float steps = std::round(std::log(static_cast<float>(h) / kExactPixelHeights) / std::log(kHeightStep));
    return std::clamp(static_cast<int>(std::lround(kExactPixelHeights * std::pow(kHeightStep, steps))),
                      kExactPixelHeights, kMaxPixelHeight);
}

// 100 gives 128, 128 stays 128, and anything below 1 gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Decodes one UTF-8 sequence at `i`, moving past it; malformed bytes read as U+FFFD.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i++);
    if (b < 0x80) return b;
    // The lead byte tells how many bytes follow; -1 marks one that cannot start a sequence, such
    // as a stray continuation byte.
    int extra = (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : -1;
    if (extra < 0) return 0xfffd;
    // The longer the sequence, the fewer bits the lead byte carries: 5, 4 or 3. For the bytes C3
    // A9 that leaves 3, and the loop makes it 0xE9.
    char32_t cp = b & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so it is decoded next as a start of its
        // own and no valid character is swallowed.
        if (i >= s.size() || (byte(i) & 0xc0) != 0x80) return 0xfffd;
        cp = (cp << 6) | (byte(i++) & 0x3f);
    }
    return cp > 0x10ffff ? 0xfffd : cp;
}

// Glyphs are packed on shelves: left to right until the row is full, then on a new shelf below the
// tallest glyph of the last one.
struct AtlasPage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    SpritePtr image;  // the pixels as last handed out; null once glyphs were added since
};

// Kept for failed glyphs as well, so the font is asked once per code point.
struct CachedGlyph {
    int page = -1;  // -1: nothing to draw (a space, or a glyph the font cannot render)
    RectF atlas;
    float left = 0, top = 0;  // offset of the image from the pen, font pixels (y down)
    float advance = 0;
};

}  // namespace

// One font at one height and outline, with the atlas pages of the glyphs used so far. The
// destructor closes the font, so a face must not be copied.
struct GlyphFace {
    TTF_Font* font = nullptr;
    int outline = 0;
    float lineHeight = 0;
    std::unordered_map<char32_t, CachedGlyph> glyphs;
    std::vector<AtlasPage> pages;
    long long lastUsed = 0;
    std::size_t* rasterised = nullptr;  // the cache's count of glyph images made

    ~GlyphFace() {
        if (font) TTF_CloseFont(font);
    }

    // Copies a rendered glyph into a page, opening or growing pages as needed.
    bool Store(SDL_Surface* surface, CachedGlyph& glyph) {
        // Conversion fixes the byte order, so alpha is always the fourth byte of a pixel in the
        // copy below.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) return false;
        // The one-pixel gap keeps a neighbour's edge from showing when the image is scaled with
        // filtering.
        const int w = rgba->w, h = rgba->h, pad = 1;
        // Only the last page takes new glyphs. Earlier ones are finished, so their images need not
        // be rebuilt.
        AtlasPage* page = pages.empty() ? nullptr : &pages.back();
        // Besides testing, this moves the shelf position and may grow the page. In a page 128 wide
        // with the shelf at 120, a glyph of 10 needs 131 and starts a new shelf.
        auto fits = [&](AtlasPage& p) {
            if (p.shelfX + w + pad > p.width) {
                p.shelfY += p.shelfHeight + pad;
                p.shelfX = 0;
                p.shelfHeight = 0;
            }
            while (p.shelfY + h + pad > p.height && p.height < kMaxPageSide) {
                // Only the height grows. Rows keep their length, so the pixels and the rectangles
                // already handed out stay valid.
                p.height *= 2;
                p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4, 0);
            }
            return p.shelfY + h + pad <= p.height && w + pad <= p.width;
        };
        if (!page || !fits(*page)) {
            AtlasPage fresh;
            // Aims at about a dozen line heights across: a line height of 20 gives 240, rounded up
            // to 256.
            fresh.width = std::clamp(NextPowerOfTwo(static_cast<int>(lineHeight) * 12), 128, kMaxPageSide);
            fresh.height = std::clamp(NextPowerOfTwo((h + pad) * 2), 32, kMaxPageSide);
            fresh.rgba.assign(static_cast<std::size_t>(fresh.width) * fresh.height * 4, 0);
            pages.push_back(std::move(fresh));
            // The page is looked up again because adding one may have moved the others in memory.
            page = &pages.back();
            if (!fits(*page)) {
                SDL_FreeSurface(rgba);
                return false;  // larger than a page can hold
            }
        }
        for (int y = 0; y < h; ++y) {
            const auto* src =
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
            auto* dst =
                &page->rgba[(static_cast<std::size_t>(page->shelfY + y) * page->width + page->shelfX) * 4];
            for (int x = 0; x < w; ++x) {
                // White with the coverage in alpha, so one image serves every colour.
                dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
                dst[x * 4 + 3] = src[x * 4 + 3];
            }
        }
        SDL_FreeSurface(rgba);
        // The glyph always went into the last page, whether it is old or new.
        glyph.page = static_cast<int>(pages.size()) - 1;
        glyph.atlas = {static_cast<float>(page->shelfX), static_cast<float>(page->shelfY),
                       static_cast<float>(w), static_cast<float>(h)};
        page->shelfX += w + pad;
        page->shelfHeight = std::max(page->shelfHeight, h);
        // The next call to Page makes a new image with this glyph in it; sprites handed out
        // earlier keep their old pixels.
        page->image.reset();
        return true;
    }

    // The returned reference stays valid while more glyphs are added, since the map does not move
    // its elements.
    const CachedGlyph& Glyph(char32_t cp) {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        CachedGlyph glyph;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        const auto ch = static_cast<Uint32>(cp);
        if (TTF_GlyphMetrics32(font, ch, &minx, &maxx, &miny, &maxy, &advance) == 0) {
            glyph.advance = static_cast<float>(advance);
            // A glyph image starts at the pen, or where its ink starts when that is left of the
            // pen; an outlined one is larger by the outline on every side.
            glyph.left = static_cast<float>(std::min(0, minx) - outline);
            glyph.top = static_cast<float>(-outline);
            // A glyph without ink, such as a space, keeps page -1 but still has its advance.
            if (maxx > minx) {
                if (SDL_Surface* surface =
                        TTF_RenderGlyph32_Blended(font, ch, SDL_Color{255, 255, 255, 255})) {
                    // Counts rendering itself, so a glyph that no page can hold is counted as
                    // well.
                    if (rasterised) ++*rasterised;
                    if (!Store(surface, glyph)) glyph.page = -1;
                    SDL_FreeSurface(surface);
                }
            }
        }
        return glyphs.emplace(cp, glyph).first->second;
    }
};

struct TextCache::Impl {
    bool initialised = false;
    // One message is enough: without a font, every new size would otherwise log the same error
    // again.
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
    std::map<std::tuple<int, bool, int>, std::unique_ptr<GlyphFace>> faces;
    float lineHeightPerPoint = 0;  // measured once from the regular font
    std::size_t rasterisedGlyphs = 0;
    // Advanced by EndFrame and compared with lastUsed to find what has gone idle.
    long long frame = 0;

    TTF_Font* Font(bool bold, int size) {
        auto key = std::make_pair(bold, size);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        // Bold text falls back to the regular file when no bold one is installed.
        const std::string& path = bold && !boldPath.empty() ? boldPath : regularPath;
        TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
        if (!font && !warned) {
            warned = true;
            log::DebugLog::Error(
                path.empty() ? "no DejaVu Sans font found (install fonts-dejavu-core); text is not drawn"
                             : "cannot open " + path + ": " + TTF_GetError());
        }
        // Null is stored too, so a font that failed to open is not tried again for each text.
        fonts[key] = font;
        return font;
    }
};

// If the library does not start, the cache still exists but Rasterize and Face return null, and
// text is simply not drawn.
TextCache::TextCache() : _impl(std::make_unique<Impl>()) {
    if (TTF_Init() == 0) {
        _impl->initialised = true;
    } else {
        log::DebugLog::Error(std::string("cannot start the font library: ") + TTF_GetError());
    }
}

TextCache::~TextCache() {
    _impl->images.clear();
    // Faces close their own fonts, so they must be gone before TTF_Quit, just like the fonts
    // closed below.
    _impl->faces.clear();
    for (auto& [key, font] : _impl->fonts) {
        if (font) TTF_CloseFont(font);
    }
    if (_impl->initialised) TTF_Quit();
}

SpritePtr TextCache::Rasterize(const TextRequest& request) {
    if (!_impl->initialised || request.text.empty()) return nullptr;
    int size = std::clamp(request.pixelSize, 1, 512);
    // A width of 0 tells SDL_ttf to break only at newlines.
    int wrap = std::max(0, request.wrapWidth);
    // Colour is not part of the key, as the image is white and gets its tint when drawn.
    Impl::Key key{std::string(request.text), size, request.bold, wrap, static_cast<int>(request.align)};
    if (auto it = _impl->images.find(key); it != _impl->images.end()) {
        it->second.lastUsed = _impl->frame;
        return it->second.image;
    }
    TTF_Font* font = _impl->Font(request.bold, size);
    if (!font) return nullptr;
    // Alignment is a setting of the font, which texts of one size share, so it is set anew before
    // each rendering.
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
    // Only successes are stored; a text that failed is tried again on the next request.
    _impl->images[key] = {sprite, _impl->frame};
    return sprite;
}

GlyphFace* TextCache::Face(float pixelHeight, bool bold, int outline) {
    // Heights below 1 are refused, and because of the negation so is NaN.
    if (!_impl->initialised || !(pixelHeight >= 1)) return nullptr;
    const int height = QuantisePixelHeight(pixelHeight);
    // Limited before the key is built, so outlines that are cut to the same width share a face.
    outline = std::clamp(outline, 0, height);
    auto key = std::make_tuple(height, bold, outline);
    if (auto it = _impl->faces.find(key); it != _impl->faces.end()) {
        it->second->lastUsed = _impl->frame;
        return it->second.get();
    }
    // Fonts open by point size, but callers give a line height in pixels. If 100 points measure
    // 116 pixels, a height of 29 needs 25 points.
    if (_impl->lineHeightPerPoint <= 0) {
        TTF_Font* probe = _impl->Font(false, 100);
        if (!probe) return nullptr;
        _impl->lineHeightPerPoint = static_cast<float>(TTF_FontHeight(probe)) / 100.0f;
    }
    const std::string& path = bold && !_impl->boldPath.empty() ? _impl->boldPath : _impl->regularPath;
    int points = std::max(1, static_cast<int>(std::lround(height / _impl->lineHeightPerPoint)));
    auto face = std::make_unique<GlyphFace>();
    // Opened separately from the fonts used by Rasterize, because the outline is a setting of the
    // font and would show up there too.
    face->font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), points);
    if (!face->font) return nullptr;
    // The outline's rim lies around the line box of the plain face: both share one line height.
    face->lineHeight = static_cast<float>(TTF_FontHeight(face->font));
    face->outline = outline;
    if (outline > 0) TTF_SetFontOutline(face->font, outline);
    face->lastUsed = _impl->frame;
    face->rasterised = &_impl->rasterisedGlyphs;
    // The pointer stays valid while other faces come and go, but EndFrame frees idle ones, so
    // callers should ask again each frame.
    return _impl->faces.emplace(key, std::move(face)).first->second.get();
}

std::size_t TextCache::RasterisedGlyphs() const {
    return _impl->rasterisedGlyphs;
}

float TextCache::LineHeight(const GlyphFace& face) const {
    return face.lineHeight;
}

// Lays out one line from a pen at 0, with y measured from the top of the line, and returns its
// width. Glyphs are appended to `out`, which is not cleared.
float TextCache::LayoutLine(GlyphFace& face, std::string_view utf8, std::vector<PlacedGlyph>& out) {
    float pen = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodepoint(utf8, i);
        if (previous) {
            // Kerning moves the pen before the glyph is placed: a pen at 10 with a kerning of -1
            // puts it at 9.
            pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face.font, static_cast<Uint32>(previous),
                                                                     static_cast<Uint32>(cp)));
        }
        const CachedGlyph& g = face.Glyph(cp);
        // Glyphs without an image add no quad and only move the pen.
        if (g.page >= 0) {
            out.push_back({{pen + g.left, g.top, g.atlas.width, g.atlas.height}, g.page, g.atlas});
        }
        pen += g.advance;
        previous = cp;
    }
    return pen;
}

SpritePtr TextCache::Page(GlyphFace& face, int page) {
    if (page < 0 || static_cast<std::size_t>(page) >= face.pages.size()) return nullptr;
    AtlasPage& p = face.pages[static_cast<std::size_t>(page)];
    // The pixels are copied into a new sprite only after glyphs were added. Laying out all text
    // before asking for pages therefore saves copies, and a new sprite also means a new texture in
    // the backend.
    if (!p.image) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = "glyphs";
        sprite->width = p.width;
        sprite->height = p.height;
        sprite->pixelsPerUnit = 1;
        sprite->rgba = p.rgba;
        p.image = std::move(sprite);
    }
    return p.image;
}

void TextCache::EndFrame() {
    ++_impl->frame;
    // An image last used in frame 10 survives frame 130 and goes in frame 131. Whoever still holds
    // the sprite keeps it alive.
    std::erase_if(_impl->images,
                  [&](const auto& kv) { return _impl->frame - kv.second.lastUsed > kKeepFrames; });
    // Dropping a face also closes its font and discards its pages; its glyphs are rendered afresh
    // when it is next needed.
    std::erase_if(_impl->faces,
                  [&](const auto& kv) { return _impl->frame - kv.second->lastUsed > kKeepFrames; });
}

}  // namespace engine::render::detail
