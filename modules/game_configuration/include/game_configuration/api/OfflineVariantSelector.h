#pragma once
// The sticky weighted choice of this installation's configuration variant. The first run draws a
// variant by weight from the variants file and stores it in the stored player preferences (saved at
// once); later runs return the stored variant as long as the variants file still lists it.
//
// Select() answers a variant that the variants file lists, or the empty text when none can be had
// (the caller then falls back to the configuration without variant). Fallbacks, each logged as an
// error: a draw that lands on no entry (on the total, or a total of 0) takes the first variant with
// a positive weight and stores it; a stored variant that the file no longer lists takes the first
// variant with a positive weight for this run and leaves the stored one as it is; a missing,
// unreadable or empty variants file answers the empty text. Main thread only.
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
