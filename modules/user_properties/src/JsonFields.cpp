/*
 * Supports the conversion of typed tracker data to and from JSON: it widens floats for writing,
 * raises the error for a member of the wrong kind and logs the fields that were left out.
 */
#include "user_properties/data/JsonFields.h"

#include <charconv>
#include <cstdlib>

#include "user_properties/api/TypedAbstractUserPropertiesTracker.h"
#include "value_logger/api/Logger.h"

namespace qmodules::user_properties::detail {

// Goes through the shortest decimal text that gives the same float back, so 0.1f becomes the
// double 0.1 and not 0.10000000149011612.
double ShortestFloat(float value) {
    char text[64];
    // to_chars writes no terminator, so one byte is held back for the one strtod needs.
    auto [end, error] = std::to_chars(text, text + sizeof(text) - 1, value);
    if (error != std::errc()) return value;
    *end = '\0';
    return std::strtod(text, nullptr);
}

void ThrowKind(const char* name, const char* expected) {
    throw std::invalid_argument(std::string("member \"") + name + "\" is not " + expected);
}

void WarnLeftOut(const std::string& trackerName, const std::vector<std::string>& fields) {
    static const value_logger::Logger logger("TypedAbstractUserPropertiesTracker", true);
    for (const auto& field : fields) {
        logger.LogWarning("{0}: {1} is not a finite number and is left out of the stored data", trackerName,
                          field);
    }
}

}  // namespace qmodules::user_properties::detail
