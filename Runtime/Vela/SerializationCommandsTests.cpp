#include "Runtime/Vela/SerializationCommands.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Vela/ScriptFieldValues.h"
#include "Runtime/Vela/ScriptObjectTransfer.h"
#include "Tests/Support/ScriptFieldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptFieldTest;

namespace {

constexpr SerializationCommandKey kWrite{kSerializeBinaryWrite, 0};
constexpr SerializationCommandKey kRead{kSerializeBinaryRead, 0};

using Names = std::vector<std::string>;

class SerializationCommandsTest : public ScriptFieldFixture {
protected:
    int CountLogged(const std::string& text) const {
        std::vector<TestSupport::LogCapture::Message> messages = m_Log.Messages();
        return static_cast<int>(
            std::count_if(messages.begin(), messages.end(), [&](const auto& message) { return message.text == text; }));
    }
};

TEST_F(SerializationCommandsTest, OnlyPublicAndSerializeFieldFieldsAreSelected) {
    // "self" is of the declaring class's own type, which is an engine object: a reference.
    EXPECT_EQ(CommandNames(Build(Selection::StaticClass(), kWrite)),
              (Names{"publicField", "serializedPrivate", "self"}));
    SerializationCommandList outer = Build(Outer::StaticClass(), kWrite);
    ASSERT_STREQ(outer.begin()->data.fieldName, "inner");
    SerializationCommandList innerFields;
    AssignSerializationCommands(innerFields, outer.begin() + 1,
                                outer.begin() + 1 + outer.begin()->data.subCommandCount);
    EXPECT_EQ(CommandNames(innerFields), (Names{"value", "name"})) << "a plain class's field of its own type";
    EXPECT_EQ(CommandNames(Build(PrivateVariables::StaticClass(), kWrite)), (Names{"hidden"}));
    EXPECT_EQ(CommandNames(Build(Derived::StaticClass(), kWrite)), (Names{"first", "second"}))
        << "base fields first, nothing from the engine's classes";
    EXPECT_TRUE(CommandNames(Build(Empty::StaticClass(), kWrite)).empty());
}

TEST_F(SerializationCommandsTest, AnEnumOverAnotherTypeIsReportedOncePerBuiltListAndGetsNoCommand) {
    const std::string message = "Unsupported enum type 'System.Int16' used for field 'shortEnum' in class 'Selection'";
    Build(Selection::StaticClass(), kWrite);
    EXPECT_EQ(CountLogged(message), 1);
    Build(Selection::StaticClass(), kRead);
    EXPECT_EQ(CountLogged(message), 2);
}

TEST_F(SerializationCommandsTest, CallbacksSurroundTheListAndEachKindCallsItsOwn) {
    EXPECT_EQ(CommandNames(Build(Receiver::StaticClass(), kWrite)), (Names{"<before>", "value", "nested", "<after>"}));
    SerializationCommandList list = Build(Receiver::StaticClass(), kWrite);
    // The nested receiver's sub-commands carry callbacks of their own around its field.
    const SerializationCommand* nested = list.begin() + 2;
    ASSERT_EQ(nested->data.subCommandCount, 3);
    EXPECT_EQ(nested[1].data.isBeforeSerialize, 1);
    EXPECT_STREQ(nested[2].data.fieldName, "value");
    EXPECT_EQ(nested[3].data.isAfterDeserialize, 1);

    auto* source = New<Receiver>();
    source->value = 7;
    ScriptInstance holder{source, Receiver::StaticClass(), CacheFor(Receiver::StaticClass())};
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteToMemory(holder, bytes, 0));
    EXPECT_EQ(source->before, 1);
    EXPECT_EQ(source->after, 0);
    ASSERT_NE(source->nested, nullptr) << "a null nested object is created when written";
    EXPECT_EQ(source->nested->before, 1);

    auto* copy = New<Receiver>();
    ScriptInstance target{copy, Receiver::StaticClass(), holder.cache};
    ASSERT_TRUE(ReadFromMemory(target, bytes, 0));
    EXPECT_EQ(copy->value, 7);
    EXPECT_EQ(copy->before, 0);
    EXPECT_EQ(copy->after, 1);
    ASSERT_NE(copy->nested, nullptr);
    EXPECT_EQ(copy->nested->after, 1);
    EXPECT_EQ(copy->nested->before, 0);
}

TEST_F(SerializationCommandsTest, TheDepthLimitDropsClassAndArrayFieldsAtEightAndReportsOnceForTheTable) {
    uint8_t reported = 0;
    SerializationCommandTable* table = BuildSerializationCommandTable(Cycle::StaticClass(), reported);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(CountLogged("Serialization depth limit exceeded at 'Ser::CycleB'. There may be an object composition "
                          "cycle in one or more of your serialized classes."),
              1);
    const SerializationCommandList* list = FindSerializationCommandList(table, kWrite);
    ASSERT_NE(list, nullptr);
    // Depth d visits the fields of the chain's d-th class: nested and array fields down to depth 7, the
    // int fields down to depth 8.
    int nestedFields = 0, arrays = 0, values = 0;
    for (const SerializationCommand& command : *list) {
        std::string name = command.data.fieldName;
        nestedFields += name == "next" || name == "start";
        arrays += name == "numbers";
        values += name == "value";
    }
    EXPECT_EQ(nestedFields, 8);
    EXPECT_EQ(arrays, 7);
    EXPECT_EQ(values, 8);
    FreeSerializationCommandTable(table);
}

TEST_F(SerializationCommandsTest, TheTableHoldsTheFiveKindsInOrderAndNoSwappedList) {
    uint8_t reported = 0;
    SerializationCommandTable* table = BuildSerializationCommandTable(Values::StaticClass(), reported);
    ASSERT_EQ(table->count, 5);
    std::vector<uint16_t> keys;
    for (int32_t i = 0; i < table->count; ++i) {
        keys.push_back(table->entries[i].key.Value());
    }
    EXPECT_EQ(keys, (std::vector<uint16_t>{1, 3, 6, 0x107, 5}));
    EXPECT_EQ(FindSerializationCommandList(table, {kSerializeSwappedRead, 0}), nullptr);
    EXPECT_EQ(FindSerializationCommandList(table, {kSerializeRemap, 0}), nullptr) << "both key bytes must match";
    EXPECT_EQ(FindSerializationCommandList(table, {kSerializeRemap, 1})->Size(), 0u)
        << "built-in values hold no references";
    FreeSerializationCommandTable(table);
}

SerializationCommandKey gExtensionKey{kSerializeJsonWrite, 0};
void AddExtensionEntry(ScriptClass*, SerializationCommandTable& table, uint8_t&) {
    table.entries[table.count++].key = gExtensionKey;
}

TEST_F(SerializationCommandsTest, ExtensionBuildersAreKeptOnceAndAddTheirEntries) {
    size_t before = GetSerializationCommandBuilderCount();
    RegisterSerializationCommandBuilder(&AddExtensionEntry);
    RegisterSerializationCommandBuilder(&AddExtensionEntry);
    EXPECT_EQ(GetSerializationCommandBuilderCount(), before + 1);
    uint8_t reported = 0;
    SerializationCommandTable* table = BuildSerializationCommandTable(Empty::StaticClass(), reported);
    EXPECT_NE(FindSerializationCommandList(table, gExtensionKey), nullptr);
    FreeSerializationCommandTable(table);
    UnregisterSerializationCommandBuilder(&AddExtensionEntry);
    UnregisterSerializationCommandBuilder(&AddExtensionEntry);
    EXPECT_EQ(GetSerializationCommandBuilderCount(), before);
}

TEST_F(SerializationCommandsTest, ThreadsRacingForAFirstTableAllGetTheInstalledOne) {
    VelaScriptCache* cache = CacheFor(Values::StaticClass());
    constexpr int kThreads = 4;
    std::vector<const SerializationCommandList*> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            uint8_t reported = 0;
            seen[static_cast<size_t>(i)] = GetSerializationCommands(cache, kWrite, reported);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_NE(cache->serializationCommands, nullptr);
    const SerializationCommandList* installed =
        FindSerializationCommandList(static_cast<SerializationCommandTable*>(cache->serializationCommands), kWrite);
    for (const SerializationCommandList* list : seen) {
        EXPECT_EQ(list, installed);
    }
    uint8_t reported = 0;
    EXPECT_EQ(GetSerializationCommands(nullptr, kWrite, reported), nullptr);
}

TEST_F(SerializationCommandsTest, ScriptComponentsTransferTheirFieldsThroughTheCommandLists) {
    const ScriptObjectTransferFunctions& installed = GetScriptObjectTransferFunctions();
    EXPECT_EQ(installed.binaryWriter, &TransferScriptObjectFields<BinaryStreamWriter>);
    EXPECT_EQ(installed.binaryReader, &TransferScriptObjectFields<BinaryStreamReader>);
    EXPECT_EQ(installed.swappedReader, &TransferScriptObjectFields<SwappedBinaryStreamReader>);
    EXPECT_EQ(installed.tolerantReader, &TransferScriptObjectFields<TolerantReader>);
    EXPECT_EQ(installed.typeTreeBuilder, &TransferScriptObjectFields<TypeTreeBuilder>);
    EXPECT_EQ(installed.remapper, &TransferScriptObjectFields<ReferenceRemapper>);
}

TEST_F(SerializationCommandsTest, ATransferWithoutCacheWritesWhatTheCachedPathWrites) {
    auto* object = New<Values>();
    object->i32 = 12;
    object->s = System::String::NewUtf8("text");
    object->b = true;
    dynamic_array<uint8_t> cached, uncached;
    ScriptInstance withCache{object, Values::StaticClass(), CacheFor(Values::StaticClass())};
    ScriptInstance withoutCache{object, Values::StaticClass(), nullptr};
    ASSERT_TRUE(WriteToMemory(withCache, cached, 0));
    ASSERT_TRUE(WriteToMemory(withoutCache, uncached, 0));
    EXPECT_GT(cached.size(), 0u);
    EXPECT_TRUE(std::equal(cached.begin(), cached.end(), uncached.begin(), uncached.end()));

    ScriptInstance empty{New<Empty>(), Empty::StaticClass(), nullptr};
    ASSERT_TRUE(WriteToMemory(empty, uncached, 0));
    EXPECT_EQ(uncached.size(), 0u);
}

} // namespace
