#pragma once

// A stand-in lighting system for the light and render-settings bindings: Light components (class 108)
// that each hold a reference-counted shared record, the hook record over them, a light list in creation
// order and one render settings record. Records can be shared between lights to show copy on write.

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/ScriptingApi/Bindings/LightBindingHooks.h"
#include "Tests/Support/ObjectModel.h"

#include <algorithm>
#include <vector>

namespace TestSupport {

// A shared light record: its values, its four command-buffer lists and its holders.
struct StandInLightRecord {
    SharedLightValues values;
    CommandBufferLists commandBuffers{kLightEventCount};
    int32_t references = 1;
};

class StandInLight : public Behaviour {
public:
    static constexpr int32_t kClassID = kLightClassID;
    StandInLight(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~StandInLight() override { ReleaseRecord(record); }
    int32_t GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    static void ReleaseRecord(StandInLightRecord* held) {
        if (held != nullptr && --held->references == 0) {
            delete held;
        }
    }
    // The light takes one reference of `shared`.
    void Share(StandInLightRecord* shared) {
        ++shared->references;
        ReleaseRecord(record);
        record = shared;
    }

    StandInLightRecord* record = new StandInLightRecord();
    float bounceIntensity = 1.0f;
    int32_t precalcs = 0;
    int32_t registrationRefreshes = 0;
};

// Installs Light's factory and the hook record for its lifetime.
class LightRecordScope {
public:
    LightRecordScope() {
        EnsureObjectModel();
        m_Factories.Add(kLightClassID, &ProduceObjectOfClass<StandInLight>);
        s_Current = this;
        SetLightBindingHooks(&kHooks);
    }
    ~LightRecordScope() {
        SetLightBindingHooks(nullptr);
        s_Current = nullptr;
    }
    LightRecordScope(const LightRecordScope&) = delete;
    LightRecordScope& operator=(const LightRecordScope&) = delete;

    // Lights listed in the light manager's order; they must be destroyed before the scope ends.
    std::vector<StandInLight*> lights;
    RenderSettingsValues renderSettings;
    bool hasRenderSettings = true;
    int32_t ambientUpdates = 0;
    int32_t copies = 0;

private:
    static StandInLight& Of(Behaviour& light) { return static_cast<StandInLight&>(light); }
    static SharedLightValues* Find(Behaviour& light) { return &Of(light).record->values; }
    static SharedLightValues* Unshare(Behaviour& light) {
        StandInLight& self = Of(light);
        if (self.record->references != 1) {
            auto* copy = new StandInLightRecord();
            copy->values = self.record->values;
            for (int32_t event = 0; event < kLightEventCount; ++event) {
                for (RenderingCommandBuffer* buffer : self.record->commandBuffers.Get(event)) {
                    copy->commandBuffers.Add(event, buffer);
                }
            }
            StandInLight::ReleaseRecord(self.record);
            self.record = copy;
            ++s_Current->copies;
        }
        return &self.record->values;
    }
    static CommandBufferLists* Lists(Behaviour& light) { return &Of(light).record->commandBuffers; }
    static void Precalc(Behaviour& light) { ++Of(light).precalcs; }
    static void Refresh(Behaviour& light) { ++Of(light).registrationRefreshes; }
    static float GetBounce(Behaviour& light) { return Of(light).bounceIntensity; }
    static void SetBounce(Behaviour& light, float value) { Of(light).bounceIntensity = value; }
    static size_t Count() { return s_Current->lights.size(); }
    static Behaviour* At(size_t index) { return s_Current->lights[index]; }
    static RenderSettingsValues* Settings() {
        return s_Current->hasRenderSettings ? &s_Current->renderSettings : nullptr;
    }
    static void UpdateAmbient() { ++s_Current->ambientUpdates; }

    static inline LightRecordScope* s_Current = nullptr;
    static constexpr LightBindingHooks kHooks{&Find,      &Unshare, &Lists, &Precalc,  &Refresh,      &GetBounce,
                                              &SetBounce, &Count,   &At,    &Settings, &UpdateAmbient};
    ClassFactoryScope m_Factories;
};

} // namespace TestSupport
