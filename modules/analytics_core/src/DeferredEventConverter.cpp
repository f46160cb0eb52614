/*
 * Turns a list of deferred events into one JSON text and back. Write builds the array element by
 * element; Read parses under a depth limit, tells unreadable text, a null and an array apart, and
 * hands each element to ReadElement, which fills an event or gives the reason to skip it. One bad
 * element therefore costs only itself. Integer width is not stored, so a 32-bit parameter comes
 * back as a 64-bit one.
 */
#include "analytics_core/implementation/DeferredEventConverter.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace qmodules::analytics_core {

using Json = nlohmann::ordered_json;

namespace {

Json ToJson(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                return Json(nullptr);
            } else {
                // The JSON kind follows from the alternative held, so a boolean stays a boolean
                // and an integer does not turn into a float.
                return Json(v);
            }
        },
        value);
}

ParameterValue FromJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return nullptr;
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
            return value.get<std::int64_t>();
        // The parser gives non-negative integers this kind, so 5 arrives here and leaves as a
        // 64-bit 5. Only a value above the signed 64-bit maximum becomes a double, which may lose
        // its last digits.
        case Json::value_t::number_unsigned: {
            auto u = value.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(u);
            return static_cast<double>(u);
        }
        case Json::value_t::number_float:
            return value.get<double>();
        case Json::value_t::string:
            return value.get<std::string>();
        default:
            return value;  // objects and arrays stay generic JSON values
    }
}

// Why `element` holds no event, or empty when it does (then `out` is the event).
std::string ReadElement(const Json& element, DeferredEvent& out) {
    // The checks go from the outside in, with the name ahead of the targets so that later messages
    // can quote it. The output is assigned only after all of them have passed, so a skipped
    // element leaves it untouched.
    if (!element.is_object()) return "an element is not an object";
    auto data = element.find("EventData");
    if (data == element.end() || !data->is_object()) return "an element has no \"EventData\" object";
    auto name = data->find("EventName");
    // The event's constructor throws on an empty name, so such an element is turned away before it
    // gets there.
    if (name == data->end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return "an element has a missing or empty \"EventName\"";
    auto targets = element.find("TargetProxies");
    // Accepts signed and unsigned integers alike; 1.0 is a float in JSON terms and is refused.
    if (targets == element.end() || !targets->is_number_integer())
        return "event " + name->get<std::string>() + " has no integer \"TargetProxies\"";
    const auto targetValue = targets->get<std::int64_t>();
    // Compared in 64 bits before the narrowing below, so 4294967297 is refused instead of turning
    // into 1.
    if (targetValue < std::numeric_limits<std::int32_t>::min() ||
        targetValue > std::numeric_limits<std::int32_t>::max())
        return "event " + name->get<std::string>() + " has \"TargetProxies\" out of range";
    auto parameters = data->find("Parameters");
    // Missing or null parameters are accepted and give an event with an empty map.
    if (parameters != data->end() && !parameters->is_null() && !parameters->is_object())
        return "event " + name->get<std::string>() + " has \"Parameters\" that are not an object";

    AnalyticsEventData event(name->get<std::string>());
    if (parameters != data->end() && parameters->is_object()) {
        for (auto it = parameters->begin(); it != parameters->end(); ++it) {
            if (it.key().empty()) continue;  // no event can hold an empty key
            event.AddParameter(it.key(), FromJson(it.value()));
        }
    }
    out = DeferredEvent(event, static_cast<ConsumerType>(static_cast<std::int32_t>(targetValue)));
    return {};
}

}  // namespace

std::string DeferredEventConverter::Write(const std::vector<DeferredEvent>& events) {
    Json array = Json::array();
    for (const auto& deferred : events) {
        // Made an object from the start, since a default JSON value is null: an event without
        // parameters is stored with {}.
        Json parameters = Json::object();
        for (const auto& parameter : deferred.EventData().GetParameters()) {
            // Keys are unique in the map, so no assignment replaces an earlier one, and
            // ordered_json keeps them in the order they are added.
            parameters[parameter.Key] = ToJson(parameter.Value);
        }
        Json eventData = Json::object();
        eventData["EventName"] = deferred.EventData().EventName();
        eventData["Parameters"] = std::move(parameters);
        Json element = Json::object();
        element["EventData"] = std::move(eventData);
        // The cast fixes the stored number to the signed 32-bit range that ReadElement checks
        // against.
        element["TargetProxies"] = static_cast<std::int32_t>(deferred.TargetProxies());
        array.push_back(std::move(element));
    }
    // Invalid UTF-8 in a name or a value is replaced rather than failing the whole save.
    return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

DeferredEventConverter::ReadResult DeferredEventConverter::Read(std::string_view text) {
    ReadResult result;
    Json document;
    // Copying and writing a JSON value recurse once per level: a record nested deeper than any this
    // store writes is refused before it could exhaust the stack.
    struct TooDeep {};
    const auto limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        // `depth` counts the containers around the one that opens.
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The outer array opens at depth 0, so the 128th nested container opens at 127 and passes,
        // while the next opens at 128 and is refused. Returning false would only discard that
        // container and let the parse go on, so the callback throws to stop it.
        if (opens && depth >= MaxDepth) throw TooDeep{};
        return true;
    };
    try {
        document = Json::parse(text, limitDepth);
    } catch (const Json::exception& e) {
        result.error = e.what();
        return result;
    } catch (const TooDeep&) {
        result.error = "the record nests deeper than " + std::to_string(MaxDepth) + " levels";
        return result;
    }
    // Kept apart from the errors, because the loader moves an unreadable record aside but only
    // warns about a null one.
    if (document.is_null()) {
        result.isReadable = true;
        result.isNull = true;
        return result;
    }
    if (!document.is_array()) {
        result.error = "the record is not a JSON array";
        return result;
    }
    // Set before the elements are looked at: an array whose elements are all skipped is still
    // readable, with no events.
    result.isReadable = true;
    for (const auto& element : document) {
        DeferredEvent event;
        std::string problem = ReadElement(element, event);
        if (problem.empty()) {
            result.events.push_back(std::move(event));
        } else {
            result.skipped.push_back(std::move(problem));
        }
    }
    return result;
}

}  // namespace qmodules::analytics_core
