#pragma once

#include "Runtime/ScriptingApi/Bindings/LightBindingHooks.h"
#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableCamera.h"

// The engine halves of Light and RenderSettings, over the lighting system's hook record
// (LightBindingHooks.h). Every setter of the shared record makes it the light's own first.
namespace LightBindings {

using Self = RododOzavud::Light*;
using RododOzavud::Rendering::LightEvent;

RododOzavud::LightType get_type(Self self);
void set_type(Self self, RododOzavud::LightType value);
void INTERNAL_get_color(Self self, RododOzavud::Color& value);
void INTERNAL_set_color(Self self, RododOzavud::Color& value);
float get_intensity(Self self);
// Clamped to [0, 8].
void set_intensity(Self self, float value);
float get_bounceIntensity(Self self);
void set_bounceIntensity(Self self, float value);
RododOzavud::LightShadows get_shadows(Self self);
// 0-2; anything else raises "Invalid value for shadows".
void set_shadows(Self self, RododOzavud::LightShadows value);
float get_shadowStrength(Self self);
void set_shadowStrength(Self self, float value);
float get_shadowBias(Self self);
void set_shadowBias(Self self, float value);
float get_shadowNormalBias(Self self);
void set_shadowNormalBias(Self self, float value);
float get_shadowNearPlane(Self self);
void set_shadowNearPlane(Self self, float value);
// Fixed answers; the setters do nothing.
float get_shadowSoftness(Self self);
void set_shadowSoftness(Self self, float value);
float get_shadowSoftnessFade(Self self);
void set_shadowSoftnessFade(Self self, float value);
float get_range(Self self);
void set_range(Self self, float value);
float get_spotAngle(Self self);
void set_spotAngle(Self self, float value);
float get_cookieSize(Self self);
void set_cookieSize(Self self, float value);
RododOzavud::Texture* get_cookie(Self self);
void set_cookie(Self self, RododOzavud::Texture* value);
RododOzavud::Flare* get_flare(Self self);
void set_flare(Self self, RododOzavud::Flare* value);
RododOzavud::LightRenderMode get_renderMode(Self self);
// 0-2; anything else raises "Invalid value for renderMode".
void set_renderMode(Self self, RododOzavud::LightRenderMode value);
ScriptBool get_alreadyLightmapped(Self self);
void set_alreadyLightmapped(Self self, ScriptBool value);
int32_t get_cullingMask(Self self);
void set_cullingMask(Self self, int32_t value);

// The event must be 0-3, else System.ArgumentException.
void AddCommandBuffer(Self self, LightEvent event, RododOzavud::Rendering::CommandBuffer* buffer);
void RemoveCommandBuffer(Self self, LightEvent event, RododOzavud::Rendering::CommandBuffer* buffer);
void RemoveCommandBuffers(Self self, LightEvent event);
void RemoveAllCommandBuffers(Self self);
System::ArrayOf<RododOzavud::Rendering::CommandBuffer*>* GetCommandBuffers(Self self, LightEvent event);
int32_t get_commandBufferCount(Self self);

int32_t get_pixelLightCount();
void set_pixelLightCount(int32_t value);
// The lights of the type whose culling mask has bit (layer mod 32).
System::ArrayOf<RododOzavud::Light*>* GetLights(RododOzavud::LightType type, int32_t layer);

// RenderSettings: each stores and recomputes the ambient lighting.
void set_ambientMode(RododOzavud::Rendering::AmbientMode value);
void INTERNAL_set_ambientSkyColor(RododOzavud::Color& value);
void INTERNAL_set_ambientEquatorColor(RododOzavud::Color& value);
void INTERNAL_set_ambientGroundColor(RododOzavud::Color& value);
void set_ambientIntensity(float value);

// The record's consistency check: type 0-3, an unsuitable cookie dropped, ranges clamped.
void CheckSharedLightConsistency(SharedLightValues& record);

} // namespace LightBindings
