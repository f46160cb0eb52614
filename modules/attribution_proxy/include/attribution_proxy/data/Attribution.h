/*
 * Holds one report of the attribution library for the subscribers of the proxy's change event. The
 * proxy builds it on the main thread from the library's record, and from then on it can only be
 * read through const accessors.
 */
#pragma once
// A copy of one attribution report of the library.
#include <optional>
#include <string>

#include "sdk/attribution/AttributionTypes.h"

namespace qmodules::attribution_proxy {

class Attribution {
  public:
    // Explicit, so that a library record is not turned into an Attribution by accident; the proxy
    // spells the conversion out where it raises the event.
    explicit Attribution(const sdk::attribution::AttributionRecord& record)
        : _trackerToken(record.trackerToken),
          _trackerName(record.trackerName),
          _network(record.network),
          _campaign(record.campaign),
          _adgroup(record.adgroup),
          _creative(record.creative),
          _clickLabel(record.clickLabel),
          _costType(record.costType),
          _costAmount(record.costAmount),
          _costCurrency(record.costCurrency),
          _fbInstallReferrer(record.fbInstallReferrer) {}

    // Like the other accessors this returns a reference into the object, so a subscriber that
    // keeps the text longer than the report must copy it.
    const std::string& TrackerToken() const { return _trackerToken; }
    const std::string& TrackerName() const { return _trackerName; }
    const std::string& Network() const { return _network; }
    const std::string& Campaign() const { return _campaign; }
    const std::string& Adgroup() const { return _adgroup; }
    const std::string& Creative() const { return _creative; }
    const std::string& ClickLabel() const { return _clickLabel; }
    const std::string& CostType() const { return _costType; }
    const std::optional<double>& CostAmount() const { return _costAmount; }
    const std::string& CostCurrency() const { return _costCurrency; }
    const std::string& FbInstallReferrer() const { return _fbInstallReferrer; }

  private:
    std::string _trackerToken;
    std::string _trackerName;
    std::string _network;
    std::string _campaign;
    std::string _adgroup;
    std::string _creative;
    std::string _clickLabel;
    std::string _costType;
    // Empty when the record carried no cost, which is different from a cost of 0.
    std::optional<double> _costAmount;
    std::string _costCurrency;
    std::string _fbInstallReferrer;
};

}  // namespace qmodules::attribution_proxy
