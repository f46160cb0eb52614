/*
 * Checks the settings asset that composes the persistent store into a service context. One test
 * loads the asset, composes over an in-memory file system and inspects the resulting store; the
 * other composes with no environment and expects an exception.
 */
#include <gtest/gtest.h>

#include "engine/assets/SettingsAsset.h"
#include "engine/platform/Environment.h"
#include "engine/platform/FaultInjectingFileSystem.h"
#include "persistent_storage/api/PersistentStorage.h"
#include "persistent_storage/contextprocessor/PersistentStorageContextProcessorScriptable.h"
#include "service_locator/api/ServiceLocatorContext.h"

using namespace qmodules::persistent_storage;
using engine::platform::Environment;
using engine::platform::FaultInjectingFileSystem;
using qmodules::service_locator::ServiceLocatorContext;

namespace {
// Gives null when the loaded asset is not of this class, which is why the first test asserts the
// pointer before using it.
std::shared_ptr<PersistentStorageContextProcessorScriptable> ShippedProcessor() {
    auto asset =
        engine::assets::SettingsRegistry::Instance().Load("PersistentStorageContextProcessorScriptable");
    return std::dynamic_pointer_cast<PersistentStorageContextProcessorScriptable>(asset);
}
}  // namespace

TEST(PersistentStorageContextProcessor, Hello) {
    // The settings asset names its class; composing it registers one idle store over the data folder
    // of the environment in the context.
    auto processor = ShippedProcessor();
    ASSERT_TRUE(processor);
    EXPECT_TRUE(processor->isLoggingEnabled);
    EXPECT_EQ(processor->maxValueBytes, 4u * 1024 * 1024);

    auto fs = std::make_shared<FaultInjectingFileSystem>();
    ServiceLocatorContext context;
    // The environment has to be in the context before PrefillContext, as the second test shows.
    context.Set(std::make_shared<Environment>(fs, "/game/data/"));
    processor->PrefillContext(context);
    context.CompleteComposition();
    auto store = context.Get<PersistentStorage>();
    ASSERT_TRUE(store);
    // The trailing slash given to the environment is absent from the store's path.
    EXPECT_EQ(store->StoragePath(), "/game/data");
    EXPECT_EQ(store->MaxValueBytes(), processor->maxValueBytes);
    EXPECT_EQ(fs->MutatingCallCount(), 0u);  // composing touches no file
    store->Dispose();
}

TEST(PersistentStorageContextProcessor, WithoutAnEnvironmentCompositionStopsWithAClearError) {
    ServiceLocatorContext context;
    try {
        ShippedProcessor()->PrefillContext(context);
        // Reached only when nothing was thrown, so a silent success fails the test too.
        FAIL() << "composed without an environment";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "PersistentStorage needs the Environment, which is not registered in the context");
    }
}
