#pragma once
// The outcome of one show: successful when an interstitial was closed, or a rewarded ad earned its
// reward.
namespace qmodules::ads_core {

class AdResult {
  public:
    explicit AdResult(bool isSuccess = false) : _isSuccess(isSuccess) {}
    bool IsSuccess() const { return _isSuccess; }

  private:
    bool _isSuccess;
};

}  // namespace qmodules::ads_core
