/*
 * Installs the embedded assets and quiets the debug log before GoogleTest runs the tests.
 */
#include <gtest/gtest.h>

#include "embedded_assets/EmbeddedAssets.h"
#include "engine/log/DebugLog.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    peghero_assets::InstallEmbeddedAssets();
    engine::log::DebugLog::SetQuiet(true);
    return RUN_ALL_TESTS();
}
