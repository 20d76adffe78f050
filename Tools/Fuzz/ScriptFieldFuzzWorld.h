#pragma once

// What the script field target and its seeds need besides the stored-object world: the script runtime with
// stand-ins of the engine's script classes, a scripting manager that lists the fuzz assembly, a GUI module
// that knows a style class, and one script class with a field of every kind that holds references, engine
// value objects or nested classes (and arrays and lists of them).

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/GUIStyle.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/SerializationCommands.h"
#include "Runtime/Vela/VelaScriptCache.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/TextureFuzzWorld.h"

#include <deque>

#define FUZZ_ARRAY_FIELD(Class, member, Element)                                                                       \
    ScriptFieldSpec {                                                                                                  \
        static_cast<int32_t>(offsetof(Class, member)), &ScriptTypeOf<System::ArrayOf<Element>*>                        \
    }

namespace ScriptFieldFuzz {

// Records behind the value objects of one input; emptied once the input is done.
template <class Native>
std::deque<Native>& RecordPool() {
    static std::deque<Native> pool;
    return pool;
}
inline void ReleaseRecords() {
    RecordPool<RectOffset>().clear();
    RecordPool<AnimationCurve>().clear();
    RecordPool<Gradient>().clear();
    RecordPool<GUIStyle>().clear();
}

class EngineObject : public System::Object {
    SCRIPT_OBJECT(EngineObject, System::Object)

public:
    int32_t m_InstanceID = 0;
    void* m_CachedPtr = nullptr;
};
class Behaviour : public EngineObject {
    SCRIPT_OBJECT(Behaviour, EngineObject)
};
template <class Native>
class Record : public System::Object {
    SCRIPT_OBJECT(Record, System::Object)

public:
    void* m_Ptr = nullptr;
    void Construct() { m_Ptr = &RecordPool<Native>().emplace_back(); }
};
using OffsetObject = Record<RectOffset>;
using CurveObject = Record<AnimationCurve>;
using GradientObject = Record<Gradient>;
using StyleObject = Record<GUIStyle>;

struct Pair {
    int32_t a;
    float b;
};
class Leaf : public System::Object {
    SCRIPT_OBJECT(Leaf, System::Object)

public:
    uint8_t flag = 0;
    System::Array* numbers = nullptr;
    EngineObject* target = nullptr;
};
class Entry : public System::Object {
    SCRIPT_OBJECT(Entry, System::Object)

public:
    int32_t value = 0;
    System::String* name = nullptr;
    EngineObject* target = nullptr;
    Pair pair{};
    Leaf* leaf = nullptr;
    System::Array* leaves = nullptr;
};
class Root : public Behaviour {
    SCRIPT_OBJECT(Root, Behaviour)

public:
    EngineObject* target = nullptr;
    System::Array* targets = nullptr;
    System::Collections::Generic::List<EngineObject*>* targetList = nullptr;
    OffsetObject* offset = nullptr;
    CurveObject* curve = nullptr;
    GradientObject* gradient = nullptr;
    StyleObject* style = nullptr;
    System::Array* offsets = nullptr;
    System::Array* curves = nullptr;
    System::Array* gradients = nullptr;
    System::Array* styles = nullptr;
    Entry* entry = nullptr;
    System::Array* entries = nullptr;
    System::Collections::Generic::List<Entry*>* entryList = nullptr;
    System::Array* pairs = nullptr;
    System::String* text = nullptr;
};

class StyleModule : public IIMGUI {
public:
    int32_t DoGUI(int32_t, ObjectGUIState&, int32_t, int32_t, void*, int32_t) override { return 0; }
    void AddToGUIList(BehaviourListNode&) override {}
    int32_t GetGUIClassValue(void*) override { return 0; }
    ScriptClass* GetGUIStyleClass() override { return StyleObject::StaticClass(); }
};

inline void RegisterClasses() {
    ScriptImage* engine = ScriptImage::Load("RododOzavud");
    ScriptClassBuilder<EngineObject>(engine, "RododOzavud", "Object")
        .Field("m_InstanceID", SCRIPT_FIELD(EngineObject, m_InstanceID), ScriptFieldFlags::kPrivate)
        .Field("m_CachedPtr", SCRIPT_FIELD(EngineObject, m_CachedPtr), ScriptFieldFlags::kPrivate);
    ScriptClassBuilder<Behaviour>(engine, "RododOzavud", "VelaBehaviour");
    ScriptClassBuilder<OffsetObject>(engine, "RododOzavud", "RectOffset").Method<&OffsetObject::Construct>(".ctor");
    ScriptClassBuilder<CurveObject>(engine, "RododOzavud", "AnimationCurve").Method<&CurveObject::Construct>(".ctor");
    ScriptClassBuilder<GradientObject>(engine, "RododOzavud", "Gradient").Method<&GradientObject::Construct>(".ctor");

    ScriptImage* game = ScriptImage::Load("ScriptFieldFuzz");
    ScriptClassBuilder<StyleObject>(game, "Fuzz", "GUIStyle").Method<&StyleObject::Construct>(".ctor");
    ScriptClassBuilder<Pair>(game, "Fuzz", "Pair")
        .Flags(ScriptClassFlags::kSerializable)
        .Field("a", SCRIPT_FIELD(Pair, a))
        .Field("b", SCRIPT_FIELD(Pair, b));
    ScriptClassBuilder<Leaf>(game, "Fuzz", "Leaf")
        .Flags(ScriptClassFlags::kSerializable)
        .Field("flag", SCRIPT_FIELD(Leaf, flag))
        .Field("numbers", FUZZ_ARRAY_FIELD(Leaf, numbers, int32_t))
        .Field("target", SCRIPT_FIELD(Leaf, target));
    ScriptClassBuilder<Entry>(game, "Fuzz", "Entry")
        .Flags(ScriptClassFlags::kSerializable)
        .Field("value", SCRIPT_FIELD(Entry, value))
        .Field("name", SCRIPT_FIELD(Entry, name))
        .Field("target", SCRIPT_FIELD(Entry, target))
        .Field("pair", SCRIPT_FIELD(Entry, pair))
        .Field("leaf", SCRIPT_FIELD(Entry, leaf))
        .Field("leaves", FUZZ_ARRAY_FIELD(Entry, leaves, Leaf*));
    ScriptClassBuilder<Root>(game, "Fuzz", "Root")
        .Field("target", SCRIPT_FIELD(Root, target))
        .Field("targets", FUZZ_ARRAY_FIELD(Root, targets, EngineObject*))
        .Field("targetList", SCRIPT_FIELD(Root, targetList))
        .Field("offset", SCRIPT_FIELD(Root, offset))
        .Field("curve", SCRIPT_FIELD(Root, curve))
        .Field("gradient", SCRIPT_FIELD(Root, gradient))
        .Field("style", SCRIPT_FIELD(Root, style))
        .Field("offsets", FUZZ_ARRAY_FIELD(Root, offsets, OffsetObject*))
        .Field("curves", FUZZ_ARRAY_FIELD(Root, curves, CurveObject*))
        .Field("gradients", FUZZ_ARRAY_FIELD(Root, gradients, GradientObject*))
        .Field("styles", FUZZ_ARRAY_FIELD(Root, styles, StyleObject*))
        .Field("entry", SCRIPT_FIELD(Root, entry))
        .Field("entries", FUZZ_ARRAY_FIELD(Root, entries, Entry*))
        .Field("entryList", SCRIPT_FIELD(Root, entryList))
        .Field("pairs", FUZZ_ARRAY_FIELD(Root, pairs, Pair))
        .Field("text", SCRIPT_FIELD(Root, text));
}

inline void StartScriptFieldFuzzWorld() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    StartTextureFuzzWorld(); // the class registry, shared with the stored-object targets
    ScriptRuntime::Initialize("ScriptFieldFuzz");
    RegisterClasses();
    // Kept until the process ends, as the engine's are.
    auto* manager =
        static_cast<VelaManager*>(ProduceObject(VelaManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    manager->SetAssemblyNames({EngineString("RododOzavud.dll"), EngineString("ScriptFieldFuzz.dll")});
    SetManagerInTable(kVelaManager, manager);
    manager->AfterLoad(kDefaultAwakeFromLoad);
    GetCommonScriptingClasses().Build();
    static StyleModule module;
    SetIMGUIModule(&module);
}

// The root object's transfer in any kind, through the class's one cache (its lists built once).
struct RootInstance {
    Root* root = nullptr;

    static VelaScriptCache& Cache() {
        static VelaScriptCache* cache = [] {
            auto* made = new VelaScriptCache();
            made->scriptClass = Root::StaticClass();
            return made;
        }();
        return *cache;
    }
    static const char* GetTypeString() { return "Root"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        TransferScriptObjectFields(transfer, static_cast<System::Object*>(root), Root::StaticClass(), &Cache());
    }
};

inline Root* NewRoot() {
    return static_cast<Root*>(Root::StaticClass()->NewObject());
}

} // namespace ScriptFieldFuzz
