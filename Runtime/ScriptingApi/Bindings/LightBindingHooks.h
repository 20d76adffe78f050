#pragma once

// What the light and render-settings bindings ask of the lighting system: a light's shared record (found
// as it stands, or made the light's own before a write), the light component's own value, the light
// list and the scene's render settings. The lighting system installs the record when it starts; until
// then there are no lights and no render settings. The bindings keep the rules scripts see (clamps, the
// record's consistency check, copy before every write); the record only stores.

#include "Runtime/Math/Color.h"

#include <cstddef>
#include <cstdint>

class Behaviour;
class CommandBufferLists;

// The script-visible values of a shared light record. References are instance identifiers (0 none).
struct SharedLightValues {
    int32_t type = 0; // 0 spot, 1 directional, 2 point, 3 area
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    float cookieSize = 10.0f;
    int32_t renderMode = 0;
    int32_t flare = 0;
    int32_t cookie = 0;
    int32_t shadowType = 0;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowNormalBias = 0.4f;
    float shadowNearPlane = 0.2f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool alreadyLightmapped = false;
};

// The scene's ambient settings.
struct RenderSettingsValues {
    int32_t ambientMode = 0;
    ColorRGBAf ambientSkyColor;
    ColorRGBAf ambientEquatorColor;
    ColorRGBAf ambientGroundColor;
    float ambientIntensity = 1.0f;
};

struct LightBindingHooks {
    // The light's record as it stands (other lights may hold it too); null when it has none.
    SharedLightValues* (*findRecord)(Behaviour& light);
    // Copy on write: when another holder has the light's record, the light gets a copy (values and
    // command-buffer lists, each buffer gaining a reference) and the old record loses one reference.
    // Answers the light's own record.
    SharedLightValues* (*unshareRecord)(Behaviour& light);
    // The four command-buffer lists (light events 0-3) of the light's current record.
    CommandBufferLists* (*getCommandBuffers)(Behaviour& light);
    // Refreshes the record's precomputed values and the light's registration and cached state.
    void (*precalc)(Behaviour& light);
    // An enabled light on an active game object refreshes its registration (after a flare change).
    void (*refreshRegistration)(Behaviour& light);
    // Kept on the light component itself, not in the shared record.
    float (*getBounceIntensity)(Behaviour& light);
    void (*setBounceIntensity)(Behaviour& light, float value);
    // The light manager's list, in registration order.
    size_t (*getLightCount)();
    Behaviour* (*getLight)(size_t index);
    // The render settings of manager slot 24; null when none is loaded.
    RenderSettingsValues* (*getRenderSettings)();
    // Recomputes the ambient lighting from the render settings' values.
    void (*updateAmbient)();
};

// Null until the lighting system installs its record.
const LightBindingHooks* GetLightBindingHooks();
// Installs the record (null removes it), every member set; it must outlive its installation. Main thread.
void SetLightBindingHooks(const LightBindingHooks* hooks);
