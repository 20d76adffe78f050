#include "Runtime/Vela/VelaScriptCache.h"

#include "Platform/ScriptRuntime/System/Attribute.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/VelaScript.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VelaTest;
using namespace TestSupport;

namespace {

struct Bodies {
    static void Reset() {}
};

// Script-side stand-ins of the classes the parameter rules name.
class RenderTextureScript : public EngineObject {
    SCRIPT_OBJECT(RenderTextureScript, EngineObject)
};
class CameraScript : public BehaviourScript {
    SCRIPT_OBJECT(CameraScript, BehaviourScript)
};

class ImageScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(ImageScript, VelaBehaviourScript)

public:
    void Render(RenderTextureScript*, RenderTextureScript*) {}
    void RenderOne(RenderTextureScript*) {}
    void RenderWrong(RenderTextureScript*, CameraScript*) {}
    void RenderAny(RenderTextureScript*, System::Object*) {}
    void OnMessage(System::Object*) {}
    void OnInt(int32_t) {}
    void OnTwo(int32_t, int32_t) {}
};

using Overloads = Script<30>;
using BaseMover = Script<31>;
using DerivedMover = Script<32, Script<31>>;
using StaticUpdater = Script<33, Script<31>>;
using Coroutines = Script<34>;
using Plain = Script<35, EngineObject>;
using Abstract = Script<36>;
using Asset = Script<37, ScriptableObjectScript>;

void RegisterCacheClasses() {
    RegisterEngineClasses();
    static const bool registered = [] {
        ScriptImage* game = ScriptImage::Load("VelaTestGame");
        ScriptClassBuilder<RenderTextureScript>(EngineImage(), "RododOzavud", "RenderTexture");
        ScriptClassBuilder<CameraScript>(EngineImage(), "RododOzavud", "CameraStandIn");
        ScriptClassBuilder<Overloads>(game, "Game", "Overloads")
            .Method<&EngineObject::Noop>("Update")
            .Method<&EngineObject::NoopInt>("Update");
        ScriptClassBuilder<BaseMover>(game, "Game", "BaseMover").Method<&EngineObject::Noop>("Update");
        ScriptClassBuilder<DerivedMover>(game, "Game", "DerivedMover").Method<&EngineObject::Noop>("Update");
        ScriptClassBuilder<StaticUpdater>(game, "Game", "StaticUpdater").Method<&Bodies::Reset>("Update");
        ScriptClassBuilder<Coroutines>(game, "Game", "Coroutines")
            .Method<&EngineObject::Routine>("Awake")
            .Method<&EngineObject::Routine>("Start")
            .Method<&EngineObject::NoopInt>("OnEnable");
        ScriptClassBuilder<Plain>(game, "Game", "Plain").Method<&EngineObject::Noop>("Update");
        ScriptClassBuilder<Abstract>(game, "Game", "Abstract").Flags(ScriptClassFlags::kAbstract);
        ScriptClassBuilder<Asset>(game, "Game", "Asset").Method<&EngineObject::Noop>("OnEnable");
        ScriptClassBuilder<ImageScript>(game, "Game", "ImageBase");
        return true;
    }();
    (void)registered;
}

// A class with one OnRenderImage of the given body, made once per form.
template <auto Body, int N>
ScriptClass* ImageClass() {
    using Class = Script<100 + N, ImageScript>;
    static ScriptClass* klass = [] {
        // One image per form: each class is named "C".
        std::string image = "VelaTestImage" + std::to_string(N);
        return ScriptClassBuilder<Class>(ScriptImage::Load(image), "Game", "C")
            .template Method<Body>("OnRenderImage")
            .Get();
    }();
    return klass;
}

struct CacheDeleter {
    void operator()(VelaScriptCache* cache) const { VelaScriptCache::Release(cache); }
};
using CacheHandle = std::unique_ptr<VelaScriptCache, CacheDeleter>;

class CacheTest : public VelaFixture {
protected:
    void SetUp() override {
        RegisterCacheClasses();
        VelaFixture::SetUp();
    }
    std::vector<const char*> AssemblyNames() const override {
        return {"RododOzavud.dll", "VelaTestEngine.dll", "VelaTestGame.dll"};
    }
    static CacheHandle Build(ScriptClass* klass) {
        return CacheHandle(VelaScriptCache::Build(GetScriptClassKeyText(klass).c_str(), klass, nullptr));
    }
    static std::string Messages() {
        std::string text;
        for (const RecordedEntry& entry : RecordedEntries()) {
            text += entry.message + "|";
        }
        return text;
    }
};

TEST_F(CacheTest, KeyOfANestedClassNamesItsOuterClassesAndHashesWithTheCacheSeed) {
    using Outer = Script<40, EngineObject>;
    using Inner = Script<41, EngineObject>;
    static ScriptClass* inner = [] {
        ScriptImage* image = ScriptImage::Load("A");
        ScriptClass* outer = ScriptClassBuilder<Outer>(image, "N", "Outer").Get();
        return ScriptClassBuilder<Inner>(image, "", "Inner").DeclaredIn(outer).Get();
    }();
    EngineString key = GetScriptClassKeyText(inner);
    EXPECT_EQ(key, "A:N:Outer+Inner");
    EXPECT_EQ(GetScriptClassKeyHash(key.view()), Hash32WithSeed(key.data(), key.size(), 0xD00DD00Du));
    EXPECT_EQ(GetScriptClassKeyText(nullptr), "ClassNotFound");
}

TEST_F(CacheTest, KindsFollowTheClass) {
    struct Case {
        ScriptClass* klass;
        int32_t kind;
    } cases[] = {
        {nullptr, kScriptKindMissing},
        {Abstract::StaticClass(), kScriptKindAbstract},
        {BaseMover::StaticClass(), kScriptKindBehaviour},
        {Asset::StaticClass(), kScriptKindScriptableObject},
        {Plain::StaticClass(), kScriptKindNotDerived},
    };
    for (const Case& c : cases) {
        CacheHandle cache = Build(c.klass);
        EXPECT_EQ(cache->scriptKind, c.kind) << (c.klass != nullptr ? c.klass->GetName() : "null");
        // Only usable kinds get a method table.
        EXPECT_EQ(cache->methods.empty(), !IsValidScriptKind(c.kind));
    }
    EXPECT_EQ(Build(Asset::StaticClass())->GetMethod(kSlotOnEnable), Asset::StaticClass()->GetMethods()[0]);
}

TEST_F(CacheTest, NamedSlotsBindTheMostDerivedFirstDeclaredInstanceMethod) {
    CacheHandle overloads = Build(Overloads::StaticClass());
    EXPECT_EQ(overloads->GetMethod(kSlotUpdate), Overloads::StaticClass()->GetMethods()[0]);
    CacheHandle derived = Build(DerivedMover::StaticClass());
    EXPECT_EQ(derived->GetMethod(kSlotUpdate), DerivedMover::StaticClass()->GetMethods()[0]);
    CacheHandle statics = Build(StaticUpdater::StaticClass());
    EXPECT_EQ(statics->GetMethod(kSlotUpdate), BaseMover::StaticClass()->GetMethods()[0]);
    EXPECT_EQ(derived->GetMethod(kSlotLateUpdate), nullptr);
    EXPECT_TRUE(RecordedEntries().empty()) << Messages();
}

TEST_F(CacheTest, CoroutinesAndParametersAreRefusedWhereTheSlotForbidsThem) {
    ObjectHandle<VelaScript> behaviour = MakeObject<VelaScript>();
    CacheHandle cache(VelaScriptCache::Build("k", Coroutines::StaticClass(), behaviour.get()));
    EXPECT_EQ(cache->GetMethod(kSlotAwake), nullptr);
    EXPECT_EQ(cache->GetMethod(kSlotStart), nullptr);
    EXPECT_EQ(cache->GetMethod(kSlotCoroutineStart), Coroutines::StaticClass()->GetMethods()[1]);
    EXPECT_EQ(cache->GetMethod(kSlotOnEnable), nullptr);
    ASSERT_EQ(RecordedEntries().size(), 2u) << Messages();
    const RecordedEntry& awake = RecordedEntries()[0];
    EXPECT_EQ(awake.message, "Script error (Coroutines): Awake() can not be a coroutine.");
    EXPECT_EQ(awake.mode, 0x804);
    EXPECT_EQ(awake.file, "Runtime/Vela/VelaScriptCache");
    EXPECT_EQ(awake.instanceID, behaviour->GetInstanceID());
    EXPECT_EQ(awake.identifier, m_Manager->GetInstanceID());
    EXPECT_EQ(RecordedEntries()[1].message, "Script error (Coroutines): OnEnable() can not take parameters.");
}

TEST_F(CacheTest, OnRenderImageParametersAreChecked) {
    struct Case {
        ScriptClass* klass;
        bool kept;
        const char* error;
    } cases[] = {
        {ImageClass<&ImageScript::Render, 0>(), true, ""},
        {ImageClass<&ImageScript::RenderAny, 1>(), true, ""},
        {ImageClass<&ImageScript::RenderOne, 2>(), false,
         "Script error (C): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be "
         "ignored."},
        {ImageClass<&ImageScript::RenderWrong, 3>(), false,
         "Script error(C): OnRenderImage.\nThe function parameters have to be of type: RenderTexture and "
         "RenderTexture.\nThe function will be ignored."},
    };
    for (const Case& c : cases) {
        RecordedEntries().clear();
        CacheHandle cache = Build(c.klass);
        EXPECT_EQ(cache->GetMethod(kSlotOnRenderImage) != nullptr, c.kept) << c.error;
        EXPECT_EQ(RecordedEntries().empty() ? std::string() : RecordedEntries()[0].message, c.error);
    }
}

TEST_F(CacheTest, MessageMethodsAreBoundByTheirParameters) {
    // OnApplicationPause carries a bool; OnBecameVisible nothing.
    const MessageHandler& handler = GetMessageHandler();
    int32_t pause = handler.MessageIDFromName("OnApplicationPause");
    int32_t visible = handler.MessageIDFromName("OnBecameVisible");
    ASSERT_GE(pause, 0);
    ASSERT_GE(visible, 0);
    using Receiver = Script<50, ImageScript>;
    using Wrong = Script<51, ImageScript>;
    static const bool registered = [] {
        ScriptImage* game = ScriptImage::Load("VelaTestGame");
        ScriptClassBuilder<Receiver>(game, "Game", "Receiver")
            .Method<&ImageScript::OnMessage>("OnApplicationPause")
            .Method<&EngineObject::Noop>("OnBecameVisible");
        ScriptClassBuilder<Wrong>(game, "Game", "Wrong")
            .Method<&ImageScript::OnInt>("OnApplicationPause")
            .Method<&ImageScript::OnInt>("OnBecameVisible");
        return true;
    }();
    (void)registered;
    CacheHandle receiver = Build(Receiver::StaticClass());
    EXPECT_NE(receiver->GetMethod(kScriptMessageSlotBase + pause), nullptr);
    EXPECT_NE(receiver->GetMethod(kScriptMessageSlotBase + visible), nullptr);
    EXPECT_TRUE(RecordedEntries().empty()) << Messages();

    CacheHandle wrong = Build(Wrong::StaticClass());
    EXPECT_EQ(wrong->GetMethod(kScriptMessageSlotBase + pause), nullptr);
    EXPECT_EQ(wrong->GetMethod(kScriptMessageSlotBase + visible), nullptr);
    EXPECT_NE(Messages().find("Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message "
                              "will be ignored."),
              std::string::npos)
        << Messages();
    EXPECT_NE(Messages().find("Script error: OnApplicationPause\nThis message parameter has to be of type: \n"),
              std::string::npos)
        << Messages();
}

TEST_F(CacheTest, UsersShareOneCacheAndTheLastReleaseFreesItAndItsEntry) {
    VelaScriptCache* first = GetOrCreateScriptCache(BaseMover::StaticClass(), nullptr);
    VelaScriptCache::AddRef(first);
    VelaScriptCache* second = GetOrCreateScriptCache(BaseMover::StaticClass(), nullptr);
    VelaScriptCache::AddRef(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_Manager->FindScriptCache(first->keyHash), first);
    EXPECT_EQ(first->refCount.load(), 3);
    uint32_t hash = first->keyHash;
    size_t before = m_Manager->GetScriptCacheCount();
    VelaScriptCache::Release(first);
    EXPECT_EQ(m_Manager->FindScriptCache(hash), second);
    VelaScriptCache::Release(second);
    EXPECT_EQ(m_Manager->FindScriptCache(hash), nullptr);
    EXPECT_EQ(m_Manager->GetScriptCacheCount(), before - 1);
}

TEST_F(CacheTest, ScriptsBindTheirCacheAndTheRunTimeFormNamesItsClass) {
    VelaScript* script = CreateVelaScriptForClass(DerivedMover::StaticClass());
    ASSERT_NE(script, nullptr);
    EXPECT_LT(script->GetInstanceID(), 0);
    EXPECT_EQ(script->GetClassName(), "DerivedMover");
    EXPECT_EQ(script->GetNamespace(), "Game");
    EXPECT_EQ(script->GetAssemblyName(), "VelaTestGame.dll");
    EXPECT_EQ(GetScriptClassOfScript(script), DerivedMover::StaticClass());
    EXPECT_EQ(GetScriptKindOfScript(script), kScriptKindBehaviour);
    EXPECT_EQ(FindScriptByClass(DerivedMover::StaticClass()), script);
    uint32_t hash = script->GetScriptCache()->keyHash;
    DestroySingleObject(script);
    EXPECT_EQ(m_Manager->FindScriptCache(hash), nullptr);
    EXPECT_EQ(GetScriptKindOfScript(nullptr), kScriptKindNotInitialized);
}

class RPCAttribute : public System::Attribute {
    SCRIPT_OBJECT(RPCAttribute, System::Attribute)
};
class SharedAttribute : public System::Attribute {
    SCRIPT_OBJECT(SharedAttribute, System::Attribute)
};
class StateMachineScript : public ScriptableObjectScript {
    SCRIPT_OBJECT(StateMachineScript, ScriptableObjectScript)
};

std::vector<std::string> gRPCNames;

TEST_F(CacheTest, RPCMethodsGoToTheNetworkingCallbackAndAnimatorFlagsAreSet) {
    using StateScript = Script<60, StateMachineScript>;
    static const bool registered = [] {
        ScriptImage* engine = EngineImage();
        ScriptClass* rpc = ScriptClassBuilder<RPCAttribute>(engine, "RododOzavud", "RPC").Get();
        ScriptClass* shared =
            ScriptClassBuilder<SharedAttribute>(engine, "RododOzavud", "SharedBetweenAnimatorsAttribute").Get();
        ScriptClassBuilder<StateMachineScript>(engine, "RododOzavud", "StateMachineBehaviour");
        ScriptClassBuilder<StateScript>(ScriptImage::Load("VelaTestGame"), "Game", "StateScript")
            .Attribute(shared)
            .Method<&EngineObject::Noop>("Fire")
            .MemberAttribute(rpc)
            .Method<&EngineObject::Noop>("Quiet");
        return true;
    }();
    (void)registered;
    GetCommonScriptingClasses().Build();
    gRPCNames.clear();
    SetRPCMethodCallback([](const char* name, ScriptMethod*) { gRPCNames.emplace_back(name); });
    CacheHandle cache = Build(StateScript::StaticClass());
    SetRPCMethodCallback(nullptr);
    EXPECT_EQ(cache->scriptKind, kScriptKindScriptableObject);
    EXPECT_EQ(gRPCNames, std::vector<std::string>{"Fire"});
    EXPECT_TRUE(cache->isStateMachineBehaviour);
    EXPECT_TRUE(cache->sharedBetweenAnimators);
    EXPECT_FALSE(Build(Asset::StaticClass())->isStateMachineBehaviour);
}

TEST_F(CacheTest, KindErrorTexts) {
    EXPECT_EQ(GetScriptKindErrorText(-4, ""),
              "The class named 'Unknown' is abstract. The script class can't be abstract!");
    EXPECT_EQ(GetScriptKindErrorText(-7, "A.B"), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(GetScriptKindErrorText(-2, "A.B"),
              "The class named 'A.B' is not derived from VelaBehaviour or ScriptableObject!");
    EXPECT_EQ(GetScriptKindErrorText(0, "A.B"), "");
}

// The stored layout of version 1: the class fields and the assembly identifier.
struct OldScript {
    EngineString m_Name{"Mover"};
    int32_t m_ExecutionOrder = 5;
    EngineString m_ClassName{"Mover"};
    EngineString m_Namespace{""};
    EngineString m_AssemblyIdentifier;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Transfer(m_Namespace, "m_Namespace");
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier");
    }
    static const char* GetTypeString() { return "VelaScript"; }
};

TEST_F(CacheTest, VersionOneAssemblyIdentifiersBecomeAssemblyNames) {
    struct Case {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    } cases[] = {
        {"Direv Engine Special", "RododOzavud.dll", "RododOzavud"},
        {"Direv Editor Special", "DirevEditor.dll", "DirevEditor"},
        {"Game", "Assembly - Game.dll", ""},
    };
    for (const Case& c : cases) {
        OldScript old;
        old.m_AssemblyIdentifier = c.identifier;
        StoredData stored = StoreStructure(old, "VelaScript");
        ObjectHandle<VelaScript> script = MakeObject<VelaScript>();
        ASSERT_TRUE(ReadObjectTolerant(*script, stored));
        EXPECT_EQ(script->GetAssemblyName(), c.assembly);
        EXPECT_EQ(script->GetNamespace(), c.nameSpace);
        EXPECT_EQ(script->GetExecutionOrder(), 5);
        EXPECT_EQ(script->GetClassName(), "Mover");
    }
}

TEST_F(CacheTest, TheScriptAssetsTypeTreeIsVersionFourWithSixFields) {
    ObjectHandle<VelaScript> script = MakeObject<VelaScript>();
    script->SetClass("Mover", "Game", "Game.dll");
    StoredData stored = StoreObject(*script);
    EXPECT_EQ(stored.tree.Root().Node().version, 4);
    constexpr uint32_t kAnyMeta = ~0u;
    struct Field {
        const char* name;
        const char* type;
        uint32_t meta;
    } fields[] = {
        {"m_Name", "string", kAnyMeta},  {"m_ExecutionOrder", "int", 16}, {"m_PropertiesHash", "Hash128", 16},
        {"m_ClassName", "string", 16},   {"m_Namespace", "string", 16},   {"m_AssemblyName", "string", 16},
        {"m_IsEditorScript", "bool", 1},
    };
    TypeTreeIterator child = stored.tree.Root().FirstChild();
    for (const Field& field : fields) {
        ASSERT_TRUE(child) << field.name;
        EXPECT_STREQ(child.FieldName(), field.name);
        EXPECT_STREQ(child.TypeName(), field.type);
        // Alignment (0x8000) is the string's own; the rest is what the asset gives.
        if (field.meta != kAnyMeta) {
            EXPECT_EQ(child.Node().metaFlags & ~0x8000u, field.meta) << field.name;
        }
        child = child.NextSibling();
    }
    EXPECT_FALSE(child);
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_PropertiesHash.bytes[15]").TypeName(), "UInt8");

    ObjectHandle<VelaScript> copy = MakeObject<VelaScript>();
    ASSERT_TRUE(CopyThroughStream(*script, *copy));
    EXPECT_EQ(copy->GetClassName(), "Mover");
    EXPECT_EQ(copy->GetAssemblyName(), "Game.dll");
}

TEST_F(CacheTest, TextAssetsKeepTheirTextAndPath) {
    ObjectHandle<TextAsset> text = MakeObject<TextAsset>();
    EXPECT_TRUE(text->SetScriptText("hello"));
    StoredData stored = StoreObject(*text);
    TypeTreeIterator script = FindTypeTreeNode(stored.tree.Root(), "m_Script");
    ASSERT_TRUE(script);
    EXPECT_EQ(script.Node().metaFlags & 0x4000001u, 0x4000001u);
    ObjectHandle<TextAsset> copy = MakeObject<TextAsset>();
    ASSERT_TRUE(CopyThroughStream(*text, *copy));
    EXPECT_EQ(copy->GetScriptText(), "hello");
    EXPECT_EQ(copy->GetScriptClassName(), "");
}

} // namespace
