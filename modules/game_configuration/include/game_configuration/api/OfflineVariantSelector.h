#pragma once
// The sticky weighted choice of this installation's configuration variant. A stored choice is
// answered as it stands, without reading the variants file. Otherwise the variants file is read and a
// variant drawn by weight; the one drawn is stored and the stored preferences saved at once. A draw
// that lands on no entry (on the total, a total of 0, no entries) answers the empty text and stores
// nothing, so the next run draws again; so does a missing or unreadable variants file (logged as an
// error). The caller decides what a run without variant gets. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "game_configuration/configuration/GeneratedFileSettings.h"
#include "game_configuration/data/BaseVariantData.h"

namespace qmodules::game_configuration {

class OfflineVariantSelector {
  public:
    static constexpr const char* VARIANT_KEY = "QModules.GameConfiguration.ConfigData_Variant";

    // A uniform draw in [0, total], both ends reachable.
    using Draw = std::function<float(float total)>;
    static float DefaultDraw(float total);

    // `fileSettings` must outlive the selector.
    explicit OfflineVariantSelector(const GeneratedFileSettings& fileSettings, Draw draw = {});

    std::string Select();

  private:
    std::optional<BaseVariantData> LoadVariantData() const;

    const GeneratedFileSettings& m_fileSettings;
    Draw m_draw;
};

}  // namespace qmodules::game_configuration
