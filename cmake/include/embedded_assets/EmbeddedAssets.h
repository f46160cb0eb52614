#pragma once

namespace peghero_assets {
// Makes the repository's assets/ folder, embedded at build time, visible through EmbeddedFiles.
void InstallEmbeddedAssets();
}  // namespace peghero_assets
