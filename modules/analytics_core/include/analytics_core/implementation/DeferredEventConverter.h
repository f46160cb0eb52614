#pragma once
// The stored form of deferred events under "deferred_events": one compact JSON array, one element
// per event in queue order, each {"EventData":{"EventName":...,"Parameters":{...}},
// "TargetProxies":<int>} with its members in exactly this order. Parameters keep their order;
// doubles are always written with a decimal point or an exponent, so they read back as doubles.
//
// Reading gives parameters back by their JSON kind: integers as 64-bit integers, other numbers as
// doubles, strings, booleans, null, and objects or arrays as generic JSON values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics_core/implementation/DeferredEvent.h"

namespace qmodules::analytics_core {

class DeferredEventConverter {
  public:
    DeferredEventConverter() = delete;

    // The most containers a readable record may nest (the array of events is the first, the
    // parameters object of an event the fourth).
    static constexpr int MaxDepth = 128;

    static std::string Write(const std::vector<DeferredEvent>& events);

    struct ReadResult {
        // False when the text is not well-formed JSON, nests deeper than MaxDepth, or is not an
        // array (or null).
        bool isReadable = false;
        // The text was the JSON literal null: readable, but there is no list.
        bool isNull = false;
        std::string error;
        std::vector<DeferredEvent> events;
        // One line per element that was skipped, saying why.
        std::vector<std::string> skipped;
    };
    // Never throws: an element that does not hold an event (not an object, a missing or empty
    // "EventName", a missing or non-integer "TargetProxies", "Parameters" that are not an object)
    // is skipped and reported, and the others are kept.
    static ReadResult Read(std::string_view text);
};

}  // namespace qmodules::analytics_core
