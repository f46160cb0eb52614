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
};

}  // namespace qmodules::game_configuration
