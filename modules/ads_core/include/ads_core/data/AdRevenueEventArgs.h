/*
 * Carries the AdInfo by value, so a copy of the event does not depend on the sender's object.
 */
#pragma once
// One paid impression.
#include "ads_core/data/AdInfo.h"

namespace qmodules::ads_core {

class AdRevenueEventArgs {
  public:
    explicit AdRevenueEventArgs(ads_core::AdInfo adInfo) : _adInfo(std::move(adInfo)) {}
    const ads_core::AdInfo& AdInfo() const { return _adInfo; }

  private:
    ads_core::AdInfo _adInfo;
};

}  // namespace qmodules::ads_core
