#pragma once
// Turns a configuration text into the configuration object and hands it to the load's callback.
// Reading and handing over are separate, so that a text is cached only once it has been read and
// checked.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game_configuration/api/AConfigData.h"

namespace qmodules::game_configuration {

class IGenericServerDataParser {
  public:
    virtual ~IGenericServerDataParser() = default;
    // Reads and checks `configJson` and keeps the result for Report(); false with the reason when
    // the text is not a usable configuration.
    virtual bool TryParse(const std::string& configJson, std::string& error) = 0;
    // Hands what the last successful TryParse read to the callback, once.
    virtual void Report() = 0;

    bool ParseAndReport(const std::string& configJson, std::string& error) {
        if (!TryParse(configJson, error)) return false;
        Report();
        return true;
    }
};

template <ConfigType T>
class JsonDataParser final : public IGenericServerDataParser {
  public:
    explicit JsonDataParser(std::function<void(std::shared_ptr<T>)> onLoaded)
        : m_onLoaded(std::move(onLoaded)) {}

    bool TryParse(const std::string& configJson, std::string& error) override {
        try {
            m_parsed = ReadCheckedConfigJson<T>(configJson);
            return true;
        } catch (const ConfigReadError& e) {
            error = e.what();
            return false;
        }
    }
    void Report() override {
        auto config = std::move(m_parsed);
        if (config && m_onLoaded) m_onLoaded(std::move(config));
    }

  private:
    const std::function<void(std::shared_ptr<T>)> m_onLoaded;
    std::shared_ptr<T> m_parsed;
};

}  // namespace qmodules::game_configuration
