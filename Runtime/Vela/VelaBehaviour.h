#pragma once

// The script component: the engine object that carries one script instance, gives it its life cycle
// (Awake, OnEnable, Start, the per-frame updates, OnDisable, OnDestroy) and delivers engine messages to
// it. Without a game object it is the native side of a script asset instance. Main thread only.

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

class ScriptClass;
class ScriptMethod;
class VelaScript;
struct VelaScriptCache;
struct Coroutine;
struct MessageData;
namespace System {
class Object;
}

class VelaBehaviour : public Behaviour {
public:
    static constexpr int32_t kClassID = kVelaBehaviourClassID;
    static constexpr const char* kClassName = "VelaBehaviour";

    VelaBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~VelaBehaviour() override;

    // Behaviour fields, the script reference and the name; then, with an instance, the script's fields.
    // The readers (and the remapper when it writes back) rebind through SetScript.
    DECLARE_OBJECT_TRANSFER()

    int32_t GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    uint32_t GetSupportedMessages() override { return GetSupportedMessageMask(); }
    uint32_t GetSupportedMessageMask() const;
    void WillDestroyComponent() override;
    void Deactivate(int32_t reason) override;
    void Update() override { CallUpdateMethod(0); }
    void FixedUpdate() override { CallUpdateMethod(2); }
    void LateUpdate() override { CallUpdateMethod(1); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // Binding.
    void SetScript(const PPtr<VelaScript>& script, System::Object* instance = nullptr);
    void SetScriptClass(ScriptClass* klass, System::Object* instance = nullptr);
    void RebindScript(ScriptClass* klass, System::Object* instance);
    void RebuildScriptInstance(ScriptClass* klass, System::Object* instance, VelaScript* script);
    void CheckMissingScript();
    void CopyScriptFrom(const VelaBehaviour& source);
    // Gives a component produced for loading its script and instance.
    static void AttachScriptForLoading(Object& component, int32_t scriptInstanceID, ScriptClass* klass, Object* script);

    ScriptClass* GetClass() const;
    System::Object* GetInstance() const;
    bool IsAlive() const;
    const PPtr<VelaScript>& GetScriptReference() const { return m_Script; }
    VelaScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptMethod* GetMethod(int32_t slot) const;
    // A state machine class that is not shared, on an asset: no life cycle, updates or messages.
    bool IsInert() const;
    bool DidAwake() const { return m_DidAwake; }
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }

    // Life cycle steps.
    void CallAwake();
    void JoinUpdateLists();
    void AfterEnable();
    void RunStartIfNeeded();
    void CallUpdateMethod(int32_t slot);
    void CallRenderObject();
    // The camera's image-filter callback: OnRenderImage with the two render textures' wrappers.
    static void RenderImageFilter(Behaviour& behaviour, Object* source, Object* destination);
    // One OnGUI pass through the GUI module; 0 without instance, OnGUI or module.
    int32_t DoGUI(int32_t layout, int32_t first, int32_t second);
    bool NotifyBeforeUnload();

    // The audio module's filter running OnAudioFilterRead; null when none was made.
    void* GetOrCreateAudioFilter();
    void SetAudioFilterBypass(bool bypass);

    // Calls.
    bool CallScriptMethod(ScriptMethod* method);
    bool CallMethodByName(const char* name);
    ScriptMethod* FindInstanceMethod(const char* name) const;

    // Messages of the engine's message system (registered for class 114).
    static void HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int32_t messageIndex, MessageData& data);

    EngineString GetScriptClassName() const;
    EngineString GetScriptFullClassName() const;
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value; }
    int32_t GetGUIClassValue() const { return m_GUIClassValue; }
    ObjectGUIState& GetOrCreateGUIState();

    BehaviourListNode& UpdateNode() { return m_UpdateNode; }
    BehaviourListNode& RenderObjectNode() { return m_RenderObjectNode; }
    BehaviourListNode& GUINode() { return m_GUINode; }
    Coroutine*& CoroutineListHead() { return m_Coroutines; }
    Coroutine* CoroutineListHead() const { return m_Coroutines; }

private:
    void CallSlot(int32_t slot);
    void ReleaseCache();
    void LeaveLists();
    Component* Camera() const;

    PPtr<VelaScript> m_Script;
    EngineString m_Name;
    Coroutine* m_Coroutines = nullptr;
    VelaScriptCache* m_ScriptCache = nullptr;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    ObjectGUIState* m_GUIState = nullptr;
    int32_t m_GUIClassValue = 1;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_IsBeingDestroyed = false;
    void* m_AudioFilter = nullptr;
};

// Resets the object to its defaults and, when awake is set, loads it with mode 4.
void FinishScriptObjectCreation(VelaBehaviour& behaviour, bool awake);

// Animation clips drive a script component's enabled flag through this binding.
class VelaBehaviourPropertyBinding : public IAnimationBinding {
public:
    static constexpr int32_t kBindingKind = 24;
    static constexpr int32_t kValueKindBool = 100001;
    float GetFloatValue(const BoundCurve& curve) const override;
    void SetFloatValue(const BoundCurve& curve, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const override;
    int32_t BindValueType(const BoundCurve&, const GenericBinding& generic, uint32_t& attribute) const override {
        attribute = generic.attribute;
        return kValueKindBool;
    }
};

// Class initialisation: the message handler, the renamed fields, the property binding (when the
// animation module is there). Clean-up frees the binding.
void RegisterVelaBehaviourClass();
void CleanupVelaBehaviourClass();
