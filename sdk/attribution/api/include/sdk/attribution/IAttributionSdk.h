#pragma once
// The attribution service's client library, as the attribution proxy calls it: a start with a
// configuration record (app token, environment, log level, background sending, cost data, consent
// waiting interval, external device id, attribution callback, URL strategy), events with a token
// and callback parameters, the push token, and the library's own component on the scene object
// the proxy makes for it.
//
// A binding implements this over the real library and is registered in the service context at
// composition. Calls are made on the main thread; the attribution callback may come on any thread.
#include <string>

#include "engine/core/SceneObject.h"
#include "sdk/attribution/AttributionTypes.h"

namespace sdk::attribution {

class IAttributionSdk {
  public:
    virtual ~IAttributionSdk() = default;

    virtual void InitSdk(const AttributionConfig& config) = 0;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
    virtual void SetPushToken(const std::string& pushToken) = 0;
    // Adds the library's component (which follows the application's pauses for it) to `object`.
    virtual void AddComponentTo(engine::SceneObject& object) = 0;
};

}  // namespace sdk::attribution
