#pragma once

#include "Runtime/AssetBundles/WWW.h"

namespace TestSupport {

// A download whose outcome the test decides: no bytes, done when the test says so.
class StubWWW final : public WWW {
public:
    explicit StubWWW(bool* destroyed = nullptr) : WWW(0, Hash128(), 0), m_Destroyed(destroyed) {}
    ~StubWWW() override {
        if (m_Destroyed != nullptr) {
            *m_Destroyed = true;
        }
    }
    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() override { return nullptr; }
    size_t GetDataSize() override { return 0; }
    size_t GetPartialDataSize() override { return 0; }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return 0.0f; }
    float GetUploadProgress() override { return 0.0f; }
    EngineString GetUrl() override { return EngineString("https://cdn.test/stub"); }
    bool HasData() override { return done; }
    void WaitUntilDone() override {}
    int32_t GetType() override { return 1; }
    bool IsDownloadDone() override { return done; }

    bool done = false;

private:
    bool* m_Destroyed;
};

} // namespace TestSupport
