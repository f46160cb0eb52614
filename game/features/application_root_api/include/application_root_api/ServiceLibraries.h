#pragma once
// The outside services' client libraries that modules take from the service context, as
// interfaces: whoever starts the game chooses them once (the executable its local stand-ins, a test
// its doubles, a port its real bindings) and the root registers them before any module composes.
// A library left null is not registered; a module that needs it then stops the composition with an
// error naming it. The two analytics libraries are not here: modules reach them as the libraries'
// default clients, which the same chooser installs.
#include <memory>

#include "sdk/ad_mediation/IMediationSdk.h"
#include "sdk/ad_quality/IAdQualitySdk.h"
#include "sdk/attribution/IAttributionSdk.h"
#include "sdk/consent/IConsentSdk.h"

namespace game {

struct ServiceLibraries {
    std::shared_ptr<sdk::attribution::IAttributionSdk> attribution;
    std::shared_ptr<sdk::consent::IConsentSdk> consent;
    std::shared_ptr<sdk::ad_mediation::IMediationSdk> adMediation;
    std::shared_ptr<sdk::ad_quality::IAdQualitySdk> adQuality;
};

}  // namespace game
