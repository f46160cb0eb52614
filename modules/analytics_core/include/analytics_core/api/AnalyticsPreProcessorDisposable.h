#pragma once
// The handle of a pre-processor subscription: disposing it (or dropping it) removes the
// pre-processor from the service again, once. Harmless after the service is gone.
#include <memory>
#include <vector>

#include "analytics_core/api/IAnalyticsPreProcessor.h"
#include "engine/core/IDisposable.h"

namespace qmodules::analytics_core {

// The pre-processor list, shared with the handles so that a handle outliving the service is harmless.
using PreProcessorList = std::vector<IAnalyticsPreProcessor*>;

class AnalyticsPreProcessorDisposable final : public engine::IDisposable {
  public:
    AnalyticsPreProcessorDisposable(std::weak_ptr<PreProcessorList> analyticsService,
                                    IAnalyticsPreProcessor& preProcessor)
        : _analyticsService(std::move(analyticsService)), _preProcessor(&preProcessor) {}
    ~AnalyticsPreProcessorDisposable() override { Dispose(); }
    AnalyticsPreProcessorDisposable(const AnalyticsPreProcessorDisposable&) = delete;
    AnalyticsPreProcessorDisposable& operator=(const AnalyticsPreProcessorDisposable&) = delete;

    void Dispose() override;

  private:
    std::weak_ptr<PreProcessorList> _analyticsService;
    IAnalyticsPreProcessor* _preProcessor;
};

// Removes the first occurrence of `preProcessor` (nothing when absent).
void RemoveFirst(PreProcessorList& list, IAnalyticsPreProcessor& preProcessor);

}  // namespace qmodules::analytics_core
