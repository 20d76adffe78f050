#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Node : public System::Object {
    SCRIPT_OBJECT(Node, System::Object)

public:
    Node* next = nullptr;
    int64_t value = 0;
    System::Object* payload = nullptr;
};

void Register() {
    static bool registered = [] {
        ScriptClassBuilder<Node>(ScriptImage::Load("Assembly-ThreadTest"), "Game", "Node")
            .Field("next", SCRIPT_FIELD(Node, next))
            .Field("value", SCRIPT_FIELD(Node, value));
        return true;
    }();
    (void)registered;
}

TEST(ScriptThread, AttachGivesEachThreadItsObjectAndDetachClearsIt) {
    System::Threading::Thread* mainThread = ScriptThreadCurrent();
    ASSERT_NE(mainThread, nullptr);
    EXPECT_EQ(ScriptThreadAttach(ScriptRuntime::GetRootDomain()), mainThread);

    System::Threading::Thread* seen = nullptr;
    bool nullBefore = false, nullAfter = false;
    std::thread worker([&] {
        nullBefore = ScriptThreadCurrent() == nullptr;
        seen = ScriptThreadAttach(ScriptRuntime::GetRootDomain());
        EXPECT_EQ(ScriptThreadCurrent(), seen);
        EXPECT_EQ(System::Threading::Thread::get_CurrentThread(), seen);
        ScriptThreadDetach(seen);
        nullAfter = ScriptThreadCurrent() == nullptr;
    });
    worker.join();
    EXPECT_TRUE(nullBefore);
    EXPECT_TRUE(nullAfter);
    EXPECT_NE(seen, mainThread);
}

// Four attached threads each keep a list whose sum they know while allocating short-lived garbage; the
// main thread collects all the time. A lost reachable node changes the sum or crashes.
TEST(ScriptThread, AllocationOnAttachedThreadsSurvivesConcurrentCollections) {
    Register();
    constexpr int kThreads = 4;
    constexpr int kObjectsPerThread = 250000;
    std::atomic<int> finished{0};
    std::vector<int64_t> sums(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            System::Threading::Thread* self = ScriptThreadAttach(ScriptRuntime::GetRootDomain());
            Node* kept = nullptr;
            int64_t expected = 0;
            for (int i = 0; i < kObjectsPerThread; ++i) {
                auto* garbage = new Node();
                garbage->value = i;
                if (i % 100 == 0) {
                    auto* node = new Node();
                    node->value = i;
                    node->next = kept;
                    node->payload = garbage;
                    kept = node;
                    expected += i;
                }
            }
            int64_t sum = 0;
            for (Node* node = kept; node != nullptr; node = node->next) {
                sum += node->value + (static_cast<Node*>(node->payload)->value - node->value);
            }
            sums[static_cast<size_t>(t)] = sum == expected ? sum : -sum - 1;
            ScriptThreadDetach(self);
            ++finished;
        });
    }
    while (finished < kThreads) {
        ScriptRuntime::Collect();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    int64_t expected = 0;
    for (int i = 0; i < kObjectsPerThread; i += 100) {
        expected += i;
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(sums[static_cast<size_t>(t)], expected) << "thread " << t;
    }
}

} // namespace
