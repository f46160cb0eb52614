#pragma once
// SafeAreaContainer: stretches its element over its whole parent and insets it by the safe-area
// offsets (lower-left offset (left, bottom), upper-right offset (-right, -top)).
#include "safe_area/api/ASafeArea.h"

namespace qmodules::safe_area {

class SafeAreaContainer : public ASafeArea {
  protected:
    void Prepare() override;
    void UpdateLayoutTracker() override;
    void UpdateAnchors() override;
};

}  // namespace qmodules::safe_area
