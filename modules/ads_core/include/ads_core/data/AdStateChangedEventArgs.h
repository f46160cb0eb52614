#pragma once
// One state an ad reported, with the ad and, for LoadFailed and DisplayFailed, the network's message.
#include <string>

#include "ads_core/data/AdInfo.h"

namespace qmodules::ads_core {

class AdStateChangedEventArgs {
  public:
    AdStateChangedEventArgs(AdState state, ads_core::AdInfo adInfo, std::string errorMessage = {})
        : _state(state), _adInfo(std::move(adInfo)), _errorMessage(std::move(errorMessage)) {}

    AdState State() const { return _state; }
    const ads_core::AdInfo& AdInfo() const { return _adInfo; }
    const std::string& ErrorMessage() const { return _errorMessage; }

  private:
    AdState _state;
    ads_core::AdInfo _adInfo;
    std::string _errorMessage;
};

}  // namespace qmodules::ads_core
