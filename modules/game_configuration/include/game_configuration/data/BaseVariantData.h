#pragma once
// The variants file: {"Variants": [{"variant": "A", "weight": 1}, ...]}, the variants in draw order
// with their shares.
#include <string>
#include <string_view>
#include <vector>

namespace qmodules::game_configuration {

struct BaseVariant {
    std::string variant;
    float weight = 0;
};

struct BaseVariantData {
    std::vector<BaseVariant> Variants;

    // Throws ConfigReadError when the text is not of this layout.
    static BaseVariantData FromJson(std::string_view text);
    bool Lists(std::string_view variant) const;
    // The first variant with a positive weight, or the empty text.
    std::string FirstWithPositiveWeight() const;
};

}  // namespace qmodules::game_configuration
