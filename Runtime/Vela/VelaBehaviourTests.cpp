#include "Runtime/Vela/VelaBehaviour.h"

#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptObjectTransfer.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaScript.h"
#include "Runtime/Vela/VelaScriptCache.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

using namespace VelaTest;

namespace {

std::vector<std::string> gCalls;
bool gAwakeThrows = false;

class LifeScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(LifeScript, VelaBehaviourScript)

public:
    void Awake() {
        gCalls.push_back("Awake");
        if (gAwakeThrows) {
            ScriptThrow<System::InvalidOperationException>("awake failed");
        }
    }
    void OnEnable() { gCalls.push_back("OnEnable"); }
    void Start() { gCalls.push_back("Start"); }
    void Update() { gCalls.push_back("Update"); }
    void OnDisable() { gCalls.push_back("OnDisable"); }
    void OnDestroy() { gCalls.push_back("OnDestroy"); }
};

// Two update-only classes whose order comes from their script assets.
class EarlyScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(EarlyScript, VelaBehaviourScript)

public:
    void Update() { gCalls.push_back("early"); }
};
class LateScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(LateScript, VelaBehaviourScript)

public:
    void Update() { gCalls.push_back("late"); }
};

System::Object* gArgument = nullptr;

class MessageScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(MessageScript, VelaBehaviourScript)

public:
    void OnCollisionEnter(System::Object* collision) {
        gCalls.push_back("OnCollisionEnter");
        gArgument = collision;
    }
    void OnTriggerStay(System::Object*) { gCalls.push_back("OnTriggerStay"); }
    void OnCollisionStay2D(System::Object* collision) {
        gCalls.push_back("OnCollisionStay2D");
        gArgument = collision;
    }
};

// Stand-ins of the engine's script classes the render, audio and network calls name.
class BitStreamStandIn : public System::Object {
    SCRIPT_OBJECT(BitStreamStandIn, System::Object)

public:
    void* m_Ptr = nullptr;
};
static_assert(offsetof(BitStreamStandIn, m_Ptr) == kBitStreamNativeOffset);
class OpaqueAttribute : public System::Object {
    SCRIPT_OBJECT(OpaqueAttribute, System::Object)
};
class ToLDRAttribute : public System::Object {
    SCRIPT_OBJECT(ToLDRAttribute, System::Object)
};

void* gPackerSeen = nullptr;
BitStreamStandIn* gStream = nullptr;

class RenderScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(RenderScript, VelaBehaviourScript)

public:
    void Start() { gCalls.push_back("Start"); }
    void OnRenderObject() { gCalls.push_back("OnRenderObject"); }
    void OnRenderImage(System::Object* source, System::Object* destination) {
        gCalls.push_back(source != nullptr && source == destination ? "OnRenderImage"
                                                                    : "OnRenderImage without textures");
    }
    void OnAudioFilterRead(System::Object*, int32_t) {}
    void OnSerializeNetworkView(System::Object* stream) {
        gStream = static_cast<BitStreamStandIn*>(stream);
        gPackerSeen = gStream->m_Ptr;
    }
};

class Bar : public System::Object {
    SCRIPT_OBJECT(Bar, System::Object)
};
class Baz : public System::Object {
    SCRIPT_OBJECT(Baz, System::Object)
};
class HitScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(HitScript, VelaBehaviourScript)

public:
    void OnControllerColliderHit(Bar*) { gCalls.push_back("hit"); }
};

class GUIScript : public VelaBehaviourScript {
    SCRIPT_OBJECT(GUIScript, VelaBehaviourScript)

public:
    void OnGUI() { gCalls.push_back("OnGUI"); }
};

void RegisterScripts() {
    static bool done = [] {
        ScriptImage* game = ScriptImage::Load("VelaTestEngine");
        ScriptClassBuilder<LifeScript>(game, "Game", "LifeScript")
            .Method<&LifeScript::Awake>("Awake")
            .Method<&LifeScript::OnEnable>("OnEnable")
            .Method<&LifeScript::Start>("Start")
            .Method<&LifeScript::Update>("Update")
            .Method<&LifeScript::OnDisable>("OnDisable")
            .Method<&LifeScript::OnDestroy>("OnDestroy");
        ScriptClassBuilder<EarlyScript>(game, "Game", "EarlyScript").Method<&EarlyScript::Update>("Update");
        ScriptClassBuilder<LateScript>(game, "Game", "LateScript").Method<&LateScript::Update>("Update");
        ScriptClassBuilder<MessageScript>(game, "Game", "MessageScript")
            .Method<&MessageScript::OnCollisionEnter>("OnCollisionEnter")
            .Method<&MessageScript::OnTriggerStay>("OnTriggerStay")
            .Method<&MessageScript::OnCollisionStay2D>("OnCollisionStay2D");
        ScriptClassBuilder<Bar>(game, "Game", "Bar");
        ScriptClassBuilder<Baz>(game, "Game", "Baz");
        ScriptClassBuilder<HitScript>(game, "Game", "HitScript")
            .Method<&HitScript::OnControllerColliderHit>("OnControllerColliderHit");
        ScriptClassBuilder<GUIScript>(game, "Game", "GUIScript").Method<&GUIScript::OnGUI>("OnGUI");
        ScriptImage* engine = EngineImage();
        ScriptClassBuilder<BitStreamStandIn>(engine, "RododOzavud", "BitStream");
        ScriptClassBuilder<OpaqueAttribute>(engine, "RododOzavud", "ImageEffectOpaque");
        ScriptClassBuilder<ToLDRAttribute>(engine, "RododOzavud", "ImageEffectTransformsToLDR");
        ScriptClassBuilder<RenderScript>(game, "Game", "RenderScript")
            .Method<&RenderScript::Start>("Start")
            .Method<&RenderScript::OnRenderObject>("OnRenderObject")
            .Method<&RenderScript::OnRenderImage>("OnRenderImage")
            .MemberAttribute(OpaqueAttribute::StaticClass())
            .Method<&RenderScript::OnAudioFilterRead>("OnAudioFilterRead")
            .Method<&RenderScript::OnSerializeNetworkView>("OnSerializeNetworkView");
        return true;
    }();
    (void)done;
}

class VelaBehaviourTest : public VelaFixture {
protected:
    void SetUp() override {
        // Before the fixture builds the common classes table, which names some of them.
        RegisterEngineClasses();
        RegisterScripts();
        VelaFixture::SetUp();
        gCalls.clear();
        gArgument = nullptr;
        gAwakeThrows = false;
        m_Time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        m_Delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        m_Root = &TestSupport::MakeGameObject("G");
    }
    void TearDown() override {
        TestSupport::DestroyGameObjectTree(*m_Root);
        m_Delayed.reset();
        m_Time.reset();
        VelaFixture::TearDown();
    }

    VelaBehaviour& Add(ScriptClass* klass, bool enabled = true, Transform* on = nullptr) {
        return AddScriptComponent(on != nullptr ? *on : *m_Root, klass, enabled);
    }
    void Frame() {
        m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
        GetBehaviourManager().Update();
    }

    TestSupport::ObjectHandle<TimeManager> m_Time;
    TestSupport::ObjectHandle<DelayedCallManager> m_Delayed;
    Transform* m_Root = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(VelaBehaviourTest, EnabledScriptRunsItsLifeCycleInOrder) {
    VelaBehaviour& behaviour = Add(LifeScript::StaticClass());
    EXPECT_EQ(gCalls, (Calls{"Awake", "OnEnable"}));
    Frame();
    EXPECT_EQ(gCalls, (Calls{"Awake", "OnEnable", "Start", "Update"}));
    gCalls.clear();
    behaviour.SetEnabled(false);
    Frame();
    behaviour.SetEnabled(true);
    Frame();
    EXPECT_EQ(gCalls, (Calls{"OnDisable", "OnEnable", "Update"}));
    gCalls.clear();
    behaviour.WillDestroyComponent();
    behaviour.WillDestroyComponent();
    EXPECT_EQ(gCalls, (Calls{"OnDestroy"}));
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message,
              "DestroyImmediate should not be called on the same game object when destroying a VelaBehaviour");
}

TEST_F(VelaBehaviourTest, StartRunsAtTheFirstUpdateWhenThatComesFirstAndOnceInALife) {
    VelaBehaviour& behaviour = Add(LifeScript::StaticClass());
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (Calls{"Awake", "OnEnable", "Start", "Update"}));
    m_Delayed->Update(DelayedCallManager::kRunUpdatePass);
    EXPECT_EQ(gCalls.size(), 4u);

    // Disabled before the queued Start ran: it is cancelled, and a later Start still runs only once.
    gCalls.clear();
    VelaBehaviour& second = Add(LifeScript::StaticClass(), true, &TestSupport::MakeGameObject("H", m_Root));
    second.SetEnabled(false);
    EXPECT_EQ(m_Delayed->GetCallCount(), 0u);
    second.SetEnabled(true);
    Frame();
    Frame();
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "Start"), 1);
    (void)behaviour;
}

TEST_F(VelaBehaviourTest, DisabledScriptGetsAwakeOnlyAndARaisingAwakeDisables) {
    Add(LifeScript::StaticClass(), false);
    Frame();
    EXPECT_EQ(gCalls, (Calls{"Awake"}));

    gCalls.clear();
    gAwakeThrows = true;
    VelaBehaviour& raising = Add(LifeScript::StaticClass());
    EXPECT_FALSE(raising.GetEnabled());
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "OnEnable"), 0);
    Frame();
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "Update"), 0);
}

TEST_F(VelaBehaviourTest, UpdatesFollowTheScriptsExecutionOrder) {
    VelaScript* late = CreateVelaScriptForClass(LateScript::StaticClass());
    VelaScript* early = CreateVelaScriptForClass(EarlyScript::StaticClass());
    late->SetExecutionOrder(10);
    early->SetExecutionOrder(-5);
    Add(LateScript::StaticClass());
    Add(EarlyScript::StaticClass());
    GetBehaviourManager().Update();
    EXPECT_EQ(gCalls, (Calls{"early", "late"}));
    DestroySingleObject(late);
    DestroySingleObject(early);
}

TEST_F(VelaBehaviourTest, MessageMaskFollowsTheBoundMessages) {
    VelaBehaviour& behaviour = Add(MessageScript::StaticClass());
    EXPECT_EQ(behaviour.GetSupportedMessageMask(), 2u | 512u | 256u);
    EXPECT_EQ(Add(LifeScript::StaticClass()).GetSupportedMessageMask(), 0u);
}

TEST_F(VelaBehaviourTest, DisabledBehaviourDoesNotGetMessagesMarkedForEnabledOnes) {
    VelaBehaviour& behaviour = Add(MessageScript::StaticClass());
    MessageData data;
    data.type = kOnTriggerStay.parameterType;
    VelaBehaviour::HandleMessage(&behaviour, kOnTriggerStay.messageID, data);
    EXPECT_EQ(gCalls, (Calls{"OnTriggerStay"}));
    behaviour.SetEnabled(false);
    if ((kOnTriggerStay.options & MessageIdentifier::kDontSendToDisabled) != 0) {
        VelaBehaviour::HandleMessage(&behaviour, kOnTriggerStay.messageID, data);
        EXPECT_EQ(gCalls.size(), 1u);
    }
}

TEST_F(VelaBehaviourTest, ScriptObjectArgumentOfTheWrongClassIsRefused) {
    VelaBehaviour& behaviour = Add(HitScript::StaticClass());
    ASSERT_NE(behaviour.GetMethod(kScriptMessageSlotBase + kOnControllerColliderHit.messageID), nullptr);
    MessageData data;
    data.type = MessageIdentifier::kScriptObjectParameter;
    data.scriptParameter = reinterpret_cast<uintptr_t>(Baz::StaticClass()->NewObject());
    VelaBehaviour::HandleMessage(&behaviour, kOnControllerColliderHit.messageID, data);
    EXPECT_TRUE(gCalls.empty());
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message,
              "OnControllerColliderHit couldn't be called because the expected parameter Bar doesn't match Baz.");
    data.scriptParameter = reinterpret_cast<uintptr_t>(Bar::StaticClass()->NewObject());
    VelaBehaviour::HandleMessage(&behaviour, kOnControllerColliderHit.messageID, data);
    EXPECT_EQ(gCalls, (Calls{"hit"}));
}

// A wrapper bound meanwhile (by another thread) wins: the late one is handed the winner and stays unbound.
TEST_F(VelaBehaviourTest, ConcurrentWrapperRequestsAgreeOnOneWrapper) {
    GameObject& target = m_Root->GetGameObject();
    System::Object* loser = VelaBehaviourScript::StaticClass()->NewObject();
    System::Object* winner = nullptr;
    std::thread([&] {
        ScriptThreadAttach(ScriptRuntime::GetRootDomain());
        winner = GetOrCreateManagedWrapper(target);
        ScriptThreadDetach(ScriptThreadCurrent());
    }).join();
    if (winner == nullptr) {
        // No script class stands for game objects here: bind one by hand for the race.
        winner = BindScriptingWrapper(VelaBehaviourScript::StaticClass()->NewObject(), target);
    }
    EXPECT_EQ(BindScriptingWrapper(loser, target), winner);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(loser), nullptr);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(winner), &target);
    target.SetCachedScriptWrapper(nullptr);
}

TEST_F(VelaBehaviourTest, MissingScriptWarnsAndStrippedGUIModuleIsReportedOnEachJoin) {
    Add(nullptr);
    ASSERT_FALSE(RecordedEntries().empty());
    EXPECT_EQ(RecordedEntries().back().message,
              "The referenced script on this Behaviour (Game Object 'G') is missing!");

    m_Log.Clear();
    VelaBehaviour& gui = Add(GUIScript::StaticClass());
    gui.SetEnabled(false);
    gui.SetEnabled(true);
    size_t lines = 0;
    for (const auto& line : m_Log.Console()) {
        lines += line.text ==
                 "OnGUI function detected on VelaBehaviour, but not called, because IMGUI module is stripped.\n";
    }
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(VelaBehaviourTest, PropertyBindingDrivesTheEnabledFlag) {
    VelaBehaviour& behaviour = Add(LifeScript::StaticClass());
    VelaBehaviourPropertyBinding binding;
    const BoundCurve curve{&behaviour, 0};
    binding.SetFloatValue(curve, 0.0005f);
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(binding.GetFloatValue(curve), 0.0f);
    binding.SetFloatValue(curve, -0.002f);
    EXPECT_TRUE(behaviour.GetEnabled());
    GenericBinding generic;
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic));
}

} // namespace

namespace {

// A camera component as the camera system would add it: only its class matters here.
class TestCamera : public Behaviour {
public:
    TestCamera() : Behaviour(kMemBaseObject, kCreateObjectDefault) {}
    int32_t GetClassID() const override { return kCameraClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    static TestCamera* Make() {
        void* memory = EngineAllocate(sizeof(TestCamera), kMemBaseObject, 16, "", __LINE__);
        return static_cast<TestCamera*>(RegisterRuntimeObject(new (memory) TestCamera()));
    }
};

struct RenderRecord {
    std::vector<BehaviourListNode*> joined;
    std::vector<std::string> filters;
    std::vector<bool> bypass;
    int released = 0;
};
RenderRecord gRender;
int gAudioFilter = 0;

BehaviourRenderHooks RecordingRenderHooks() {
    BehaviourRenderHooks hooks{};
    hooks.joinRenderObjectList = [](BehaviourListNode& node) { gRender.joined.push_back(&node); };
    hooks.addImageFilter = [](Component& camera, const ImageFilter& filter) {
        gRender.filters.push_back(std::string("add ") + (camera.GetClassID() == kCameraClassID ? "camera" : "?") +
                                  (filter.opaque ? " opaque" : "") + (filter.transformsToLDR ? " ldr" : ""));
    };
    hooks.removeImageFilter = [](Component&, const ImageFilter& filter) {
        gRender.filters.push_back(filter.callback == &VelaBehaviour::RenderImageFilter ? "remove" : "remove ?");
    };
    hooks.createAudioFilter = [](Behaviour&) -> void* { return &gAudioFilter; };
    hooks.releaseAudioFilter = [](void* filter) { gRender.released += filter == &gAudioFilter; };
    hooks.setAudioFilterBypass = [](void*, bool bypass) { gRender.bypass.push_back(bypass); };
    return hooks;
}

TEST_F(VelaBehaviourTest, CameraAndAudioCallsGoThroughTheRenderHooks) {
    gRender = {};
    SetBehaviourRenderHooks(RecordingRenderHooks());
    m_Root->GetGameObject().AddComponentInternal(TestCamera::Make());
    VelaBehaviour& behaviour = Add(RenderScript::StaticClass());
    EXPECT_EQ(gRender.joined, (std::vector<BehaviourListNode*>{&behaviour.RenderObjectNode()}));
    EXPECT_EQ(gRender.filters, (std::vector<std::string>{"add camera opaque"}));
    EXPECT_TRUE(gRender.bypass.empty()) << "no filter before one is asked for";

    EXPECT_EQ(behaviour.GetOrCreateAudioFilter(), &gAudioFilter);
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_EQ(gRender.filters, (std::vector<std::string>{"add camera opaque", "remove", "add camera opaque"}));
    EXPECT_EQ(gRender.bypass, (std::vector<bool>{true, false}));

    // The image filter and the render-object pass run the Start check first.
    gCalls.clear();
    VelaBehaviour::RenderImageFilter(behaviour, m_Root, m_Root);
    behaviour.CallRenderObject();
    EXPECT_EQ(gCalls, (Calls{"Start", "OnRenderImage", "OnRenderObject"}));

    DestroyObjectChecked(&behaviour);
    EXPECT_EQ(gRender.released, 1);
    SetBehaviourRenderHooks({});
}

class RecordingGUI : public IIMGUI {
public:
    int32_t DoGUI(int32_t layout, ObjectGUIState& state, int32_t first, int32_t second, void* method,
                  int32_t instanceID) override {
        call = {layout, first, second, instanceID};
        this->state = &state;
        this->method = method;
        ScriptingInvocationNoArgs invocation(static_cast<ScriptMethod*>(method));
        invocation.object = ScriptingObjectFromInstanceID(instanceID);
        invocation.Invoke();
        return 7;
    }
    void AddToGUIList(BehaviourListNode& node) override { added = &node; }
    int32_t GetGUIClassValue(void* klass) override { return klass == GUIScript::StaticClass() ? 42 : -1; }

    std::vector<int32_t> call;
    ObjectGUIState* state = nullptr;
    void* method = nullptr;
    BehaviourListNode* added = nullptr;
};

TEST_F(VelaBehaviourTest, WithTheGUIModuleOnGUIJoinsItsListAndRunsThroughIt) {
    RecordingGUI gui;
    SetIMGUIModule(&gui);
    VelaBehaviour& behaviour = Add(GUIScript::StaticClass());
    EXPECT_EQ(gui.added, &behaviour.GUINode());
    EXPECT_EQ(behaviour.GetGUIClassValue(), 42);
    EXPECT_EQ(behaviour.DoGUI(1, 2, 3), 7);
    EXPECT_EQ(gui.call, (std::vector<int32_t>{1, 2, 3, behaviour.GetInstanceID()}));
    EXPECT_EQ(gui.state, &behaviour.GetOrCreateGUIState());
    EXPECT_EQ(gui.method, behaviour.GetMethod(kSlotOnGUI));
    EXPECT_EQ(gCalls, (Calls{"OnGUI"}));
    EXPECT_EQ(Add(LifeScript::StaticClass()).DoGUI(1, 2, 3), 0) << "no OnGUI";
    for (const auto& line : m_Log.Console()) {
        EXPECT_EQ(line.text.find("IMGUI module is stripped"), std::string::npos);
    }
    SetIMGUIModule(nullptr);
}

class RecordingPhysics : public IPhysics {
public:
    void* CookCollisionMesh(Mesh&, int32_t) override { return nullptr; }
    void ReleaseCookedMesh(void*) override {}
    void ReleaseCookedMeshSecond(void*) override {}
    void SetRigidbodyState(Component&, const RigidbodyState&) override {}
    void GetRigidbodyState(Component&, RigidbodyState&) override {}
    ScriptingObjectPtr ConvertCollisionToScript(void* collision) override {
        return collision == &native ? made : nullptr;
    }
    int native = 0;
    System::Object* made = Bar::StaticClass()->NewObject();
};
class RecordingPhysics2D : public IPhysics2D {
public:
    ScriptingObjectPtr CreateCollision2DScriptObject(void* collision) override {
        return collision == &native ? made : nullptr;
    }
    int native = 0;
    System::Object* made = Baz::StaticClass()->NewObject();
};

TEST_F(VelaBehaviourTest, CollisionMessagesPassWhatThePhysicsModulesMake) {
    VelaBehaviour& behaviour = Add(MessageScript::StaticClass());
    RecordingPhysics physics;
    RecordingPhysics2D physics2D;
    struct Case {
        const MessageIdentifier& message;
        int* native;
        System::Object* made;
    } cases[] = {
        {kOnCollisionEnter, &physics.native, physics.made},
        {kOnCollisionStay2D, &physics2D.native, physics2D.made},
    };
    for (const Case& c : cases) {
        MessageData data;
        data.type = c.message.parameterType;
        data.data = reinterpret_cast<uintptr_t>(c.native);
        gArgument = Bar::StaticClass()->NewObject();
        VelaBehaviour::HandleMessage(&behaviour, c.message.messageID, data);
        EXPECT_EQ(gArgument, nullptr) << c.message.name << " without its module";
        SetPhysicsModule(&physics);
        SetPhysics2DModule(&physics2D);
        VelaBehaviour::HandleMessage(&behaviour, c.message.messageID, data);
        EXPECT_EQ(gArgument, c.made) << c.message.name;
        SetPhysicsModule(nullptr);
        SetPhysics2DModule(nullptr);
    }
}

class RecordingAnimation : public IAnimation {
public:
    void RegisterAnimationBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) override {
        registrations.push_back({classID, kind, binding});
    }
    struct Registration {
        int32_t classID;
        int32_t kind;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};

TEST_F(VelaBehaviourTest, ClassSetUpRegistersTheBindingAndTheRenamedFields) {
    RecordingAnimation animation;
    SetAnimationModule(&animation);
    CleanupVelaBehaviourClass();
    RegisterVelaBehaviourClass();
    ASSERT_EQ(animation.registrations.size(), 1u);
    EXPECT_EQ(animation.registrations[0].classID, 114);
    EXPECT_EQ(animation.registrations[0].kind, 24);
    ASSERT_NE(animation.registrations[0].binding, nullptr);
    uint32_t attribute = 1;
    EXPECT_EQ(animation.registrations[0].binding->BindValueType(BoundCurve(), GenericBinding(), attribute), 100001);
    CleanupVelaBehaviourClass();
    ASSERT_EQ(animation.registrations.size(), 2u);
    EXPECT_EQ(animation.registrations[1].binding, nullptr) << "the module lets go of the freed binding";
    SetAnimationModule(nullptr);

    struct Rename {
        const char* type;
        const char* current;
        const char* former;
    } renames[] = {{"GUISkin", "m_CustomStyles", "customStyles"},
                   {"VelaBehaviour", "m_ScriptingClassIdentifier", "m_EditorClassIdentifier"}};
    for (const Rename& rename : renames) {
        const FieldRenameRegistry::NameSet* former = GetFieldRenameRegistry().Find(rename.type, rename.current);
        ASSERT_NE(former, nullptr) << rename.type;
        EXPECT_EQ(former->count(rename.former), 1u);
    }
}

struct SeenTransfer {
    System::Object* instance = nullptr;
    ScriptClass* klass = nullptr;
    VelaScriptCache* cache = nullptr;
    int count = 0;
};
SeenTransfer gWritten;
SeenTransfer gRead;

TEST_F(VelaBehaviourTest, TransferCarriesTheScriptAndHandsTheInstanceToTheFieldTransfer) {
    const ScriptObjectTransferFunctions installed = GetScriptObjectTransferFunctions();
    ScriptObjectTransferFunctions functions{};
    functions.binaryWriter = [](BinaryStreamWriter&, System::Object* instance, ScriptClass* klass,
                                VelaScriptCache* cache) {
        gWritten = {instance, klass, cache, gWritten.count + 1};
    };
    functions.binaryReader = [](BinaryStreamReader&, System::Object* instance, ScriptClass* klass,
                                VelaScriptCache* cache) {
        gRead = {instance, klass, cache, gRead.count + 1};
    };
    functions.tolerantReader = [](TolerantReader&, System::Object* instance, ScriptClass* klass,
                                  VelaScriptCache* cache) {
        gRead = {instance, klass, cache, gRead.count + 1};
    };
    SetScriptObjectTransferFunctions(functions);
    gWritten = {};
    gRead = {};

    VelaScript* script = CreateVelaScriptForClass(LifeScript::StaticClass());
    VelaBehaviour& source = Add(LifeScript::StaticClass());
    ASSERT_EQ(source.GetScriptReference().Dereference(), script);
    VelaBehaviour& copy = Add(nullptr, true, &TestSupport::MakeGameObject("H", m_Root));
    ASSERT_EQ(copy.GetInstance(), nullptr);
    ASSERT_TRUE(TestSupport::CopyThroughStream(source, copy));
    EXPECT_EQ(copy.GetScriptReference(), source.GetScriptReference());
    EXPECT_EQ(copy.GetClass(), LifeScript::StaticClass()) << "the read reference rebinds";
    ASSERT_NE(copy.GetInstance(), nullptr);
    EXPECT_EQ(gWritten.count, 1);
    EXPECT_EQ(gWritten.instance, source.GetInstance());
    EXPECT_EQ(gWritten.klass, LifeScript::StaticClass());
    EXPECT_EQ(gWritten.cache, source.GetScriptCache());
    EXPECT_EQ(gRead.count, 1);
    EXPECT_EQ(gRead.instance, copy.GetInstance());

    TestSupport::StoredData stored = TestSupport::StoreObject(source);
    TypeTreeIterator root = stored.tree.Root();
    EXPECT_STREQ(root.FieldName(), "Base");
    EXPECT_STREQ(root.TypeName(), "VelaBehaviour");
    std::vector<std::string> fields;
    for (TypeTreeIterator child = root.FirstChild(); child; child = child.NextSibling()) {
        fields.push_back(std::string(child.FieldName()) + ":" + child.TypeName() + ":" +
                         std::to_string(child.Node().metaFlags & 1u));
    }
    EXPECT_NE(std::find(fields.begin(), fields.end(), "m_Script:PPtr<VelaScript>:0"), fields.end());
    EXPECT_EQ(fields.back(), "m_Name:string:1");

    EXPECT_TRUE(TestSupport::ReadObjectTolerant(copy, stored));
    EXPECT_EQ(gRead.count, 2);
    SetScriptObjectTransferFunctions(installed);
    DestroySingleObject(script);
}

// The network view state calls the script through the bridge with a BitStream over its packer.
TEST_F(VelaBehaviourTest, NetworkStateReachesTheScriptThroughTheBridge) {
    const ScriptingObjectBridge& bridge = GetScriptingObjectBridge();
    VelaBehaviour& behaviour = Add(RenderScript::StaticClass());
    ASSERT_NE(bridge.serializeNetworkViewMethod, nullptr);
    ScriptingMethodPtr method = bridge.serializeNetworkViewMethod(behaviour);
    EXPECT_EQ(method, behaviour.GetMethod(kSlotOnSerializeNetworkView));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(bridge.serializeNetworkViewMethod(Add(LifeScript::StaticClass())), nullptr);

    ScriptingObjectPtr stream = bridge.newBitStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(static_cast<System::Object*>(stream)->GetClass(), BitStreamStandIn::StaticClass());
    int packer = 0;
    bridge.setBitStreamPacker(stream, &packer);
    int info = 0;
    bridge.invokeSerializeNetworkView(method, behaviour.GetInstance(), stream, &info);
    EXPECT_EQ(gStream, stream);
    EXPECT_EQ(gPackerSeen, &packer);
    bridge.setBitStreamPacker(stream, nullptr);
    EXPECT_EQ(static_cast<BitStreamStandIn*>(stream)->m_Ptr, nullptr);
}

} // namespace
