#include "Runtime/ScriptingApi/Bindings/LightBindings.h"

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/ScriptingApi/Bindings/CommandBufferListBindings.h"
#include "Runtime/ScriptingApi/Bindings/RendererBindingsInternal.h"

#include <algorithm>
#include <cmath>

namespace {

const LightBindingHooks* gHooks = nullptr;

constexpr const char* kLightEvent = "LightEvent";
constexpr int32_t kSpotLight = 0;
constexpr int32_t kPointLight = 2;
constexpr int32_t kCubeDimension = 4;

Behaviour& Native(RododOzavud::Light* self) {
    return *ScriptingObjectToNative<Behaviour>(self);
}

// A light without a record (no lighting system) is as unusable as a dead one.
SharedLightValues& Read(RododOzavud::Light* self) {
    Behaviour& light = Native(self);
    SharedLightValues* record = gHooks != nullptr ? gHooks->findRecord(light) : nullptr;
    if (record == nullptr) {
        RaiseNullExceptionObject(self);
    }
    return *record;
}

// The light's own record, copied first when another light holds it.
SharedLightValues& Write(RododOzavud::Light* self) {
    Behaviour& light = Native(self);
    SharedLightValues* record = gHooks != nullptr ? gHooks->unshareRecord(light) : nullptr;
    if (record == nullptr) {
        RaiseNullExceptionObject(self);
    }
    return *record;
}

void Precalc(RododOzavud::Light* self) {
    gHooks->precalc(Native(self));
}

CommandBufferLists& Lists(RododOzavud::Light* self, bool forWriting) {
    if (forWriting) {
        Write(self);
    } else {
        Read(self);
    }
    return *gHooks->getCommandBuffers(Native(self));
}

// Cookies and flares cross as engine-object wrappers whatever their script class.
template <class T>
T* WrapperOfID(int32_t instanceID) {
    return reinterpret_cast<T*>(ScriptingObjectFromInstanceID(instanceID));
}
template <class Wrapper>
int32_t InstanceIDOf(Wrapper* wrapper) {
    ::Object* native = ScriptingWrapperNative(reinterpret_cast<RododOzavud::Object*>(wrapper));
    return native != nullptr ? native->GetInstanceID() : 0;
}
// Whether a reference setter changes anything: both sides dereferenced, so one that is gone counts as null.
template <class Wrapper>
bool ReferenceChanges(int32_t stored, Wrapper* value, int32_t& id) {
    id = InstanceIDOf(value);
    return id != (PPtr<::Object>(stored).Dereference() != nullptr ? stored : 0);
}

// Without render settings (no scene loaded) there is nothing to store into.
template <class Store>
void StoreAmbient(Store store) {
    RenderSettingsValues* settings = gHooks != nullptr ? gHooks->getRenderSettings() : nullptr;
    if (settings == nullptr) {
        return;
    }
    store(*settings);
    gHooks->updateAmbient();
}

} // namespace

const LightBindingHooks* GetLightBindingHooks() {
    return gHooks;
}

void SetLightBindingHooks(const LightBindingHooks* hooks) {
    gHooks = hooks;
}

namespace LightBindings {

void CheckSharedLightConsistency(SharedLightValues& record) {
    record.type = std::clamp(record.type, 0, 3);
    if (record.cookie != 0) {
        if (Texture* cookie = PPtr<Texture>(record.cookie).Dereference()) {
            const bool cube = cookie->GetDimension() == kCubeDimension;
            if (cube != (record.type == kPointLight)) {
                record.cookie = 0;
            } else if (record.type == kSpotLight && cookie->GetDataWidth() != cookie->GetDataHeight()) {
                record.cookie = 0;
                ReportError("Spotlight cookies must be square (width and height must be equal)", 0);
            }
        }
    }
    record.range = std::max(record.range, 0.0f);
    record.spotAngle = std::clamp(record.spotAngle, 1.0f, 179.0f);
    record.cookieSize = std::max(record.cookieSize, 0.0f);
    record.shadowBias = std::clamp(record.shadowBias, 0.0f, 10.0f);
    record.shadowNormalBias = std::clamp(record.shadowNormalBias, 0.0f, 3.0f);
    record.shadowNearPlane = std::clamp(record.shadowNearPlane, std::min(0.01f * record.range, 0.1f), 10.0f);
}

namespace {

// The setters whose value the whole-record check may correct: store, check, recompute.
template <class T>
void StoreChecked(Self self, T SharedLightValues::*field, T value) {
    SharedLightValues& record = Write(self);
    record.*field = value;
    CheckSharedLightConsistency(record);
    Precalc(self);
}

} // namespace

RododOzavud::LightType get_type(Self self) {
    return static_cast<RododOzavud::LightType>(Read(self).type);
}
void set_type(Self self, RododOzavud::LightType value) {
    Write(self).type = value;
    Precalc(self);
}

void INTERNAL_get_color(Self self, RododOzavud::Color& value) {
    value = ToScript<RododOzavud::Color>(Read(self).color);
}
void INTERNAL_set_color(Self self, RododOzavud::Color& value) {
    Write(self).color = ToEngine<ColorRGBAf>(value);
    Precalc(self);
}

float get_intensity(Self self) {
    return Read(self).intensity;
}
void set_intensity(Self self, float value) {
    Write(self).intensity = std::clamp(value, 0.0f, 8.0f);
    Precalc(self);
}

float get_bounceIntensity(Self self) {
    Read(self);
    return gHooks->getBounceIntensity(Native(self));
}
void set_bounceIntensity(Self self, float value) {
    Read(self);
    gHooks->setBounceIntensity(Native(self), value);
}

RododOzavud::LightShadows get_shadows(Self self) {
    return static_cast<RododOzavud::LightShadows>(Read(self).shadowType);
}
void set_shadows(Self self, RododOzavud::LightShadows value) {
    if (static_cast<uint32_t>(value) > 2) {
        Native(self);
        RaiseArgumentException("Invalid value for shadows");
    }
    Write(self).shadowType = value;
}

// Stored as given: the consistency check clamps them when it next runs.
#define LIGHT_PLAIN_FLOAT(Name, Field)                                                                                 \
    float get_##Name(Self self) {                                                                                      \
        return Read(self).Field;                                                                                       \
    }                                                                                                                  \
    void set_##Name(Self self, float value) {                                                                          \
        Write(self).Field = value;                                                                                     \
    }
LIGHT_PLAIN_FLOAT(shadowStrength, shadowStrength)
LIGHT_PLAIN_FLOAT(shadowBias, shadowBias)
LIGHT_PLAIN_FLOAT(shadowNormalBias, shadowNormalBias)
LIGHT_PLAIN_FLOAT(shadowNearPlane, shadowNearPlane)
#undef LIGHT_PLAIN_FLOAT

float get_shadowSoftness(Self self) {
    Native(self);
    return 4.0f;
}
void set_shadowSoftness(Self self, float) {
    Native(self);
}
float get_shadowSoftnessFade(Self self) {
    Native(self);
    return 1.0f;
}
void set_shadowSoftnessFade(Self self, float) {
    Native(self);
}

float get_range(Self self) {
    return Read(self).range;
}
void set_range(Self self, float value) {
    Write(self).range = value > 0.0f ? value : 0.0f; // NaN gives 0
    Precalc(self);
}

float get_spotAngle(Self self) {
    return Read(self).spotAngle;
}
void set_spotAngle(Self self, float value) {
    StoreChecked(self, &SharedLightValues::spotAngle, value);
}

float get_cookieSize(Self self) {
    return Read(self).cookieSize;
}
void set_cookieSize(Self self, float value) {
    StoreChecked(self, &SharedLightValues::cookieSize, value);
}

RododOzavud::Texture* get_cookie(Self self) {
    return WrapperOfID<RododOzavud::Texture>(Read(self).cookie);
}
void set_cookie(Self self, RododOzavud::Texture* value) {
    int32_t id = 0;
    if (!ReferenceChanges(Read(self).cookie, value, id)) {
        return;
    }
    StoreChecked(self, &SharedLightValues::cookie, id);
}

RododOzavud::Flare* get_flare(Self self) {
    return WrapperOfID<RododOzavud::Flare>(Read(self).flare);
}
void set_flare(Self self, RododOzavud::Flare* value) {
    int32_t id = 0;
    if (!ReferenceChanges(Read(self).flare, value, id)) {
        return;
    }
    Write(self).flare = id;
    Behaviour& light = Native(self);
    if (light.GetEnabled() && light.GetGameObjectPtr() != nullptr && light.GetGameObject().IsActiveInHierarchy()) {
        gHooks->refreshRegistration(light);
    }
}

RododOzavud::LightRenderMode get_renderMode(Self self) {
    return static_cast<RododOzavud::LightRenderMode>(Read(self).renderMode);
}
void set_renderMode(Self self, RododOzavud::LightRenderMode value) {
    if (static_cast<uint32_t>(value) > 2) {
        Native(self);
        RaiseArgumentException("Invalid value for renderMode");
    }
    Write(self).renderMode = value;
}

ScriptBool get_alreadyLightmapped(Self self) {
    return ToScriptBool(Read(self).alreadyLightmapped);
}
void set_alreadyLightmapped(Self self, ScriptBool value) {
    const bool lightmapped = value != kScriptFalse;
    if (Read(self).alreadyLightmapped != lightmapped) {
        Write(self).alreadyLightmapped = lightmapped;
    }
}

int32_t get_cullingMask(Self self) {
    return static_cast<int32_t>(Read(self).cullingMask);
}
void set_cullingMask(Self self, int32_t value) {
    Write(self).cullingMask = static_cast<uint32_t>(value);
}

void AddCommandBuffer(Self self, LightEvent event, RododOzavud::Rendering::CommandBuffer* buffer) {
    // A refused event leaves a shared record shared.
    CommandBufferListBindings::CheckEvent(Lists(self, false), event, kLightEvent);
    CommandBufferListBindings::Add(Lists(self, true), event, buffer, kLightEvent);
}
void RemoveCommandBuffer(Self self, LightEvent event, RododOzavud::Rendering::CommandBuffer* buffer) {
    CommandBufferListBindings::CheckEvent(Lists(self, false), event, kLightEvent);
    CommandBufferListBindings::Remove(Lists(self, true), event, buffer, kLightEvent);
}
void RemoveCommandBuffers(Self self, LightEvent event) {
    CommandBufferListBindings::CheckEvent(Lists(self, false), event, kLightEvent);
    CommandBufferListBindings::RemoveEvent(Lists(self, true), event, kLightEvent);
}
void RemoveAllCommandBuffers(Self self) {
    Lists(self, true).RemoveAll();
}
System::ArrayOf<RododOzavud::Rendering::CommandBuffer*>* GetCommandBuffers(Self self, LightEvent event) {
    return CommandBufferListBindings::Get(Lists(self, false), event, kLightEvent);
}
int32_t get_commandBufferCount(Self self) {
    return static_cast<int32_t>(Lists(self, false).Count());
}

int32_t get_pixelLightCount() {
    return GetCurrentQualitySetting().pixelLightCount;
}
void set_pixelLightCount(int32_t value) {
    if (QualitySettings* settings = GetQualitySettings()) {
        settings->SetPixelLightCount(value);
    }
}

System::ArrayOf<RododOzavud::Light*>* GetLights(RododOzavud::LightType type, int32_t layer) {
    const uint32_t bit = 1u << (static_cast<uint32_t>(layer) & 31u);
    dynamic_array<::Object*> found(kMemTempAlloc);
    const size_t count = gHooks != nullptr ? gHooks->getLightCount() : 0;
    for (size_t i = 0; i < count; ++i) {
        Behaviour* light = gHooks->getLight(i);
        const SharedLightValues* record = light != nullptr ? gHooks->findRecord(*light) : nullptr;
        if (record != nullptr && record->type == type && (record->cullingMask & bit) != 0) {
            found.push_back(light);
        }
    }
    auto* result = System::ArrayOf<RododOzavud::Light*>::New(static_cast<int64_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        (*result)[static_cast<int64_t>(i)] = ScriptingWrapperOf<RododOzavud::Light>(found[i]);
    }
    return result;
}

void set_ambientMode(RododOzavud::Rendering::AmbientMode value) {
    StoreAmbient([&](RenderSettingsValues& s) { s.ambientMode = value; });
}
void INTERNAL_set_ambientSkyColor(RododOzavud::Color& value) {
    StoreAmbient([&](RenderSettingsValues& s) { s.ambientSkyColor = ToEngine<ColorRGBAf>(value); });
}
void INTERNAL_set_ambientEquatorColor(RododOzavud::Color& value) {
    StoreAmbient([&](RenderSettingsValues& s) { s.ambientEquatorColor = ToEngine<ColorRGBAf>(value); });
}
void INTERNAL_set_ambientGroundColor(RododOzavud::Color& value) {
    StoreAmbient([&](RenderSettingsValues& s) { s.ambientGroundColor = ToEngine<ColorRGBAf>(value); });
}
void set_ambientIntensity(float value) {
    StoreAmbient([&](RenderSettingsValues& s) { s.ambientIntensity = value; });
}

} // namespace LightBindings
