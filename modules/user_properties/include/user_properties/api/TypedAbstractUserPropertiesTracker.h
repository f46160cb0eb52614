#pragma once
// TypedAbstractUserPropertiesTracker<T>: a tracker whose data is one T (a class of public fields
// with a parameterless constructor that lists them in JsonFields(), see data/JsonFields.h), made
// at construction and never replaced. GetJson writes the compact JSON of Data, one member per
// field in declaration order (numbers that are not finite are left out, with a warning); FromJson
// overwrites the fields present in the text and keeps the others, and an empty text changes
// nothing. Main thread only.
#include <string>
#include <vector>

#include "user_properties/api/AbstractUserPropertiesTracker.h"
#include "user_properties/data/JsonFields.h"

namespace qmodules::user_properties {

namespace detail {
void WarnLeftOut(const std::string& trackerName, const std::vector<std::string>& fields);
}

template <JsonRecord T>
class TypedAbstractUserPropertiesTracker : public AbstractUserPropertiesTracker {
  public:
    std::string GetJson() override {
        std::vector<std::string> leftOut;
        std::string json = WriteJsonFields(Data, &leftOut);
        if (!leftOut.empty()) detail::WarnLeftOut(Name(), leftOut);
        return json;
    }

    void FromJson(const std::string& json) override {
        if (json.empty()) return;
        ReadJsonFields(json, Data);
    }

    const T& GetData() const { return Data; }

  protected:
    T Data{};
};

}  // namespace qmodules::user_properties
