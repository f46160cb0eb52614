// Arbitrary bytes as a settings asset file, loaded through the registry with every settings class
// of the game registered, as the game's start loads its settings-asset list. Property: a load
// answers an asset under its key or fails with a runtime error that names the asset; no other
// exception, crash or hang.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/assets/EmbeddedFiles.h"
#include "engine/assets/SettingsAsset.h"
#include "engine/testing/FuzzInput.h"

using engine::testkit::FuzzRequire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::testkit::SilenceDebugLog();
    const std::string text(engine::testkit::FuzzText(data, size));
    const std::array<engine::assets::EmbeddedFile, 1> files{{{"settings/FuzzAsset.json", text}}};
    engine::assets::EmbeddedFiles::Install(files);
    try {
        auto asset = engine::assets::SettingsRegistry::Instance().Load("FuzzAsset");
        FuzzRequire(asset != nullptr, "a load answers an asset or fails");
    } catch (const std::runtime_error& e) {
        FuzzRequire(std::string(e.what()).find("FuzzAsset") != std::string::npos,
                    "a failure names the asset");
    }
    engine::assets::EmbeddedFiles::Uninstall(files);
    return 0;
}
