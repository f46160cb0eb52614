/*
 * Holds the details of one ad, filled by the constructor and then only read. The text accessors
 * return references into the object, so a caller that outlives it must copy them.
 */
#pragma once
// AdInfo: one ad as the network describes it. Immutable; strings are never absent (a missing one is
// empty).
#include <string>

#include "ads_core/data/AdType.h"

namespace qmodules::ads_core {

class AdInfo {
  public:
    // Gives an interstitial with empty texts and revenue 0, an amount the service does not
    // republish as a paid impression.
    AdInfo() = default;
    AdInfo(ads_core::AdType adType, std::string adFormat, std::string adUnitIdentifier,
           std::string networkName, std::string networkPlacement, std::string placement, double revenue,
           std::string revenuePrecision)
        : _adType(adType),
          _adFormat(std::move(adFormat)),
          _adUnitIdentifier(std::move(adUnitIdentifier)),
          _networkName(std::move(networkName)),
          _networkPlacement(std::move(networkPlacement)),
          _placement(std::move(placement)),
          _revenue(revenue),
          _revenuePrecision(std::move(revenuePrecision)) {}

    // Inside the class this accessor hides the enumeration of the same name, so the type has to be
    // written ads_core::AdType here, in the constructor and at the field.
    ads_core::AdType AdType() const { return _adType; }
    const std::string& AdFormat() const { return _adFormat; }
    const std::string& AdUnitIdentifier() const { return _adUnitIdentifier; }
    const std::string& NetworkName() const { return _networkName; }
    const std::string& NetworkPlacement() const { return _networkPlacement; }
    const std::string& Placement() const { return _placement; }
    double Revenue() const { return _revenue; }
    const std::string& RevenuePrecision() const { return _revenuePrecision; }

    // "[AdInfo adType: Interstitial, adFormat: ..., revenue: 0.5, revenuePrecision: exact]"
    std::string ToString() const;

  private:
    ads_core::AdType _adType = ads_core::AdType::Interstitial;
    std::string _adFormat;
    std::string _adUnitIdentifier;
    std::string _networkName;
    std::string _networkPlacement;
    std::string _placement;
    double _revenue = 0;
    std::string _revenuePrecision;
};

}  // namespace qmodules::ads_core
