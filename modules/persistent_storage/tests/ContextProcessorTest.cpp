#include <gtest/gtest.h>

#include "engine/assets/SettingsAsset.h"
#include "engine/platform/DataFolder.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "persistent_storage/contextprocessor/PersistentStorageContextProcessorScriptable.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::persistent_storage;
using qmodules::service_locator::ScriptableContextProcessor;
using qmodules::service_locator::ServiceLocatorContext;

TEST(PersistentStorageContextProcessor, Hello) {
    // The settings asset names its class; composing it registers one idle store over the data folder.
    auto asset =
        engine::assets::SettingsRegistry::Instance().Load("PersistentStorageContextProcessorScriptable");
    auto processor = std::dynamic_pointer_cast<PersistentStorageContextProcessorScriptable>(asset);
    ASSERT_TRUE(processor);
    EXPECT_TRUE(processor->isLoggingEnabled);

    ServiceLocatorContext context;
    processor->PrefillContext(context);
    context.CompleteComposition();
    auto store = context.Get<PersistentStorage>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->StoragePath(), engine::platform::DataFolder::Path());
    EXPECT_EQ(context.Get<PersistentStorage>(), store);
    store->Dispose();
}
