#pragma once
// The attribution library's scene component: it tells the library when the application is paused
// and resumed, as the library needs for its session counting.
#include <memory>

#include "engine/core/Component.h"
#include "sdk/attribution/AttributionSdk.h"

namespace sdk::attribution {

class AttributionComponent final : public engine::Component {
  public:
    void Attach(std::weak_ptr<AttributionSdk> sdk) { _sdk = std::move(sdk); }

  protected:
    void OnApplicationPause(bool paused) override {
        if (auto sdk = _sdk.lock()) paused ? sdk->OnPause() : sdk->OnResume();
    }

  private:
    std::weak_ptr<AttributionSdk> _sdk;
};

}  // namespace sdk::attribution
