#pragma once

// Script classes the engine calls by class and method name (its table of common script classes): the
// display list, the component-attribute queries and the audio-configuration notification.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Attribute.h"
#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/Type.h"

class ScriptImage;

namespace RododOzavud {

class Display final : public System::Object {
    SCRIPT_OBJECT(Display, System::Object)

public:
    class DisplaysUpdatedCallback final : public System::TypedDelegate<DisplaysUpdatedCallback, void()> {
        SCRIPT_OBJECT(DisplaysUpdatedCallback, System::MulticastDelegate)

    public:
        DisplaysUpdatedCallback() = default;
    };

    static Display* New(void* nativeDisplay) {
        auto* display = new Display();
        display->nativeDisplay = nativeDisplay;
        return display;
    }

    // One display per native pointer, in order, the first one the main display. A null array raises the
    // null-reference error; an empty one the index error, with the list left as it was.
    static void RecreateDisplayList(System::ArrayOf<void*>* nativeDisplays);
    // Calls displaysUpdated when it is set.
    static void FireDisplaysUpdated();
    static System::ArrayOf<Display*>* get_displays() { return displayList; }

    void* nativeDisplay = nullptr;

    // One display with a null pointer until the engine gives the list.
    static System::ArrayOf<Display*>* displayList;
    static Display* mainDisplay;
    static DisplaysUpdatedCallback* displaysUpdated;
};

// Marks a component class that a game object may carry once, with its subclasses.
class DisallowMultipleAttribute final : public System::Attribute {
    SCRIPT_OBJECT(DisallowMultipleAttribute, System::Attribute)
};

// Up to three component types a game object must have before the marked component is added.
class RequiredComponentsAttribute final : public System::Attribute {
    SCRIPT_OBJECT(RequiredComponentsAttribute, System::Attribute)

public:
    static RequiredComponentsAttribute* New(System::Type* first, System::Type* second = nullptr,
                                            System::Type* third = nullptr) {
        auto* made = new RequiredComponentsAttribute();
        made->m_Type0 = first;
        made->m_Type1 = second;
        made->m_Type2 = third;
        return made;
    }
    void Construct1(System::Type* first) { m_Type0 = first; }
    void Construct2(System::Type* first, System::Type* second) {
        m_Type0 = first;
        m_Type1 = second;
    }
    void Construct3(System::Type* first, System::Type* second, System::Type* third) {
        m_Type0 = first;
        m_Type1 = second;
        m_Type2 = third;
    }

    System::Type* m_Type0 = nullptr;
    System::Type* m_Type1 = nullptr;
    System::Type* m_Type2 = nullptr;
};

// Marks a script class that runs outside play mode.
class RunInEditModeAttribute final : public System::Attribute {
    SCRIPT_OBJECT(RunInEditModeAttribute, System::Attribute)
};

// The engine's component-attribute queries. Each walk stops before VelaBehaviour (or at the root) and
// reads only the attributes a class declares itself.
class AttributeHelperEngine final : public System::Object {
    SCRIPT_OBJECT(AttributeHelperEngine, System::Object)

public:
    // The marked class nearest VelaBehaviour; null when none is marked.
    static System::Type* GetParentTypeDisallowingMultipleInclusion(System::Type* type);
    // The required types; null when no class declares any.
    static System::ArrayOf<System::Type*>* GetRequiredComponents(System::Type* type);
    // True when a class of the walk is marked to run in edit mode.
    static bool CheckIsEditorScript(System::Type* type);

    static System::ArrayOf<DisallowMultipleAttribute*>* disallowMultipleArray;
    static System::ArrayOf<RequiredComponentsAttribute*>* requiredComponentsArray;
    static System::ArrayOf<RunInEditModeAttribute*>* runInEditModeArray;
};

class AudioSettings final : public System::Object {
    SCRIPT_OBJECT(AudioSettings, System::Object)

public:
    // (device changed).
    class AudioConfigurationChangeCallback final
        : public System::TypedDelegate<AudioConfigurationChangeCallback, void(bool)> {
        SCRIPT_OBJECT(AudioConfigurationChangeCallback, System::MulticastDelegate)

    public:
        AudioConfigurationChangeCallback() = default;
    };

    static void add_OnAudioConfigurationChanged(AudioConfigurationChangeCallback* handler) {
        audioConfigurationChanged = AudioConfigurationChangeCallback::Combine(audioConfigurationChanged, handler);
    }
    static void remove_OnAudioConfigurationChanged(AudioConfigurationChangeCallback* handler) {
        audioConfigurationChanged = AudioConfigurationChangeCallback::Remove(audioConfigurationChanged, handler);
    }
    // Calls audioConfigurationChanged with the flag when it is set.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged) {
        if (AudioConfigurationChangeCallback* callback = audioConfigurationChanged) {
            callback->Invoke(deviceWasChanged);
        }
    }

    static AudioConfigurationChangeCallback* audioConfigurationChanged;
};

// The classes above, in the engine assembly, with their static state made.
void RegisterEngineCalledClasses(ScriptImage* engine);

} // namespace RododOzavud
