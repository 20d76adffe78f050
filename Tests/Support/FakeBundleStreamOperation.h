#pragma once

#include "Runtime/Files/CachedBundleDownload.h"

#include <atomic>
#include <string>

namespace TestSupport {

// A bundle stream load that records what it is told and answers as the test sets it up. The state
// outlives the operation, so a test can see that the record released it.
struct FakeBundleStreamState {
    bool refuseFeed = false;
    bool failFinish = false;
    bool cacheLocation = false;
    int32_t bundle = 0;
    std::string error = "refused";
    std::atomic<uint64_t> fed{0};
    std::atomic<int> finishes{0};
    std::atomic<int> integrations{0};
    std::atomic<int> releases{0};
    std::atomic<int32_t> priority{0};
    std::string url;
};

class FakeBundleStreamOperation final : public BundleStreamOperation {
public:
    explicit FakeBundleStreamOperation(FakeBundleStreamState& state) : m_State(state) {}
    bool Feed(const void*, uint64_t length) override {
        m_State.fed += length;
        return !m_State.refuseFeed;
    }
    bool Finish() override {
        ++m_State.finishes;
        return !m_State.failFinish;
    }
    EngineString GetErrorMessage() override { return EngineString(m_State.error.c_str()); }
    bool HasCacheLocation() override { return m_State.cacheLocation; }
    float GetProgress() override { return 0.5f; }
    void SetPriority(int32_t priority) override { m_State.priority = priority; }
    uint64_t GetTotalSize() override { return 1000; }
    int32_t IntegrateBundle() override {
        ++m_State.integrations;
        return m_State.bundle;
    }
    void Release() override {
        ++m_State.releases;
        delete this;
    }

private:
    FakeBundleStreamState& m_State;
};

// Installs a factory of fake loads over one state for a scope, and puts the previous factory back.
class FakeBundleStreamScope {
public:
    FakeBundleStreamScope() : m_Previous(GetBundleStreamOperationFactory()) {
        gState = &state;
        SetBundleStreamOperationFactory([](const char* url, const Hash128&, uint32_t, bool) -> BundleStreamOperation* {
            gState->url = url;
            return new FakeBundleStreamOperation(*gState);
        });
    }
    ~FakeBundleStreamScope() {
        SetBundleStreamOperationFactory(m_Previous);
        gState = nullptr;
    }
    FakeBundleStreamScope(const FakeBundleStreamScope&) = delete;
    FakeBundleStreamScope& operator=(const FakeBundleStreamScope&) = delete;

    FakeBundleStreamState state;

private:
    static inline FakeBundleStreamState* gState = nullptr;
    BundleStreamOperationFactory m_Previous;
};

} // namespace TestSupport
