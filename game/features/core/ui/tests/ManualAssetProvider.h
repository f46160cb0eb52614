#pragma once
// An asset provider whose loads complete only when the test says so, in any order: each request
// waits on its own completion source until Complete (with the asset the game's catalogue holds for
// its key) or Fail.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_provider/IAssetProvider.h"
#include "engine/assets/AssetSystem.h"
#include "engine/tasks/CompletionSource.h"

namespace popupstest {

class ManualAssetProvider final : public game::IAssetProvider {
  public:
    struct Request {
        std::string key;
        engine::tasks::CompletionSource<std::shared_ptr<engine::assets::Asset>> source;
    };

    engine::tasks::Task<std::shared_ptr<engine::assets::Asset>> LoadUntypedAsset(
        std::string address, engine::tasks::CancellationToken) override {
        auto request = std::make_shared<Request>();
        request->key = std::move(address);
        requests.push_back(request);
        return request->source.GetTask();
    }
    void Dispose() override {}

    void Complete(std::size_t i) {
        auto& r = *requests.at(i);
        r.source.TrySetResult(engine::assets::AssetSystem::Instance().LoadNow(r.key));
    }
    void Fail(std::size_t i) {
        requests.at(i)->source.TrySetException(std::make_exception_ptr(std::runtime_error("disk error")));
    }
    void CompleteRange(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) Complete(i);
    }

    std::vector<std::shared_ptr<Request>> requests;
};

}  // namespace popupstest
