#pragma once
// AdvertisementStartup: starts the advertising services once the analytics composition is done. In
// order:
//   1. the ad-quality service starts its library (its failure is logged; the rest goes on);
//   2. the ad-mediation proxy starts its library with the installation token and the consent flag;
//      when that start fails, nothing more starts;
//   3. the ads analytics attach to the advertisement service;
//   4. the advertisement service starts over the proxy and loads an interstitial and a rewarded ad.
// Nothing here shows an ad. (The ads user-properties tracker starts with the user-properties module,
// which restores its counters first.) A composition without the advertising modules starts nothing.
// A failing step is logged with its name; a shutdown in the middle is quiet.
#include <memory>

#include "engine/tasks/Task.h"
#include "service_locator/api/AbstractContext.h"

namespace game {

class AdvertisementStartup {
  public:
    AdvertisementStartup() = delete;

    static engine::tasks::Task<void> RunAsync(
        std::shared_ptr<qmodules::service_locator::AbstractContext> context, bool hasUserConsent);
};

}  // namespace game
