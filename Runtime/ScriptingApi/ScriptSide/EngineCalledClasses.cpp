#include "Runtime/ScriptingApi/ScriptSide/EngineCalledClasses.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

namespace RododOzavud {

System::ArrayOf<Display*>* Display::displayList = nullptr;
Display* Display::mainDisplay = nullptr;
Display::DisplaysUpdatedCallback* Display::displaysUpdated = nullptr;

System::ArrayOf<DisallowMultipleAttribute*>* AttributeHelperEngine::disallowMultipleArray = nullptr;
System::ArrayOf<RequiredComponentsAttribute*>* AttributeHelperEngine::requiredComponentsArray = nullptr;
System::ArrayOf<RunInEditModeAttribute*>* AttributeHelperEngine::runInEditModeArray = nullptr;

AudioSettings::AudioConfigurationChangeCallback* AudioSettings::audioConfigurationChanged = nullptr;

void Display::RecreateDisplayList(System::ArrayOf<void*>* nativeDisplays) {
    ScriptNullCheck(nativeDisplays);
    if (nativeDisplays->GetLength() == 0) {
        ScriptThrow<System::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    }
    auto* displays = System::ArrayOf<Display*>::New(static_cast<int64_t>(nativeDisplays->GetLength()));
    for (size_t i = 0; i < nativeDisplays->GetLength(); ++i) {
        displays->Data()[i] = New(nativeDisplays->Data()[i]);
    }
    displayList = displays;
    mainDisplay = displays->Data()[0];
}

void Display::FireDisplaysUpdated() {
    if (DisplaysUpdatedCallback* callback = displaysUpdated) {
        callback->Invoke();
    }
}

System::Type* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(System::Type* type) {
    // The last marked class of the walk is the one nearest VelaBehaviour.
    ScriptClass* marker = DisallowMultipleAttribute::StaticClass();
    ScriptClass* stop = VelaBehaviour::StaticClass();
    ScriptClass* found = nullptr;
    for (ScriptClass* klass = ScriptClass::FromTypeObject(type); klass != nullptr && klass != stop;
         klass = klass->GetParent()) {
        if (klass->HasAttribute(marker)) {
            found = klass;
        }
    }
    return found != nullptr ? found->GetTypeObject() : nullptr;
}

System::ArrayOf<System::Type*>* AttributeHelperEngine::GetRequiredComponents(System::Type* type) {
    if (type == nullptr) {
        return nullptr;
    }
    ScriptClass* attribute = RequiredComponentsAttribute::StaticClass();
    ScriptClass* stop = VelaBehaviour::StaticClass();
    System::Collections::Generic::List<System::Type*>* collected = nullptr;
    for (ScriptClass* klass = ScriptClass::FromTypeObject(type); klass != nullptr && klass != stop;
         klass = klass->GetParent()) {
        // The instances stay alive through the class's handles on them.
        auto instances = klass->GetAttributeInstances(attribute);
        if (instances.empty()) {
            continue;
        }
        if (collected == nullptr && instances.size() == 1 && klass->GetParent() == stop) {
            auto* only = static_cast<RequiredComponentsAttribute*>(instances[0]);
            auto* types = System::ArrayOf<System::Type*>::New(3);
            types->Data()[0] = only->m_Type0;
            types->Data()[1] = only->m_Type1;
            types->Data()[2] = only->m_Type2;
            return types;
        }
        if (collected == nullptr) {
            collected = new System::Collections::Generic::List<System::Type*>();
        }
        for (System::Object* instance : instances) {
            auto* required = static_cast<RequiredComponentsAttribute*>(instance);
            for (System::Type* each : {required->m_Type0, required->m_Type1, required->m_Type2}) {
                if (each != nullptr) {
                    collected->Add(each);
                }
            }
        }
    }
    return collected != nullptr ? collected->ToArray() : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(System::Type* type) {
    ScriptClass* marker = RunInEditModeAttribute::StaticClass();
    ScriptClass* stop = VelaBehaviour::StaticClass();
    for (ScriptClass* klass = ScriptClass::FromTypeObject(type); klass != nullptr && klass != stop;
         klass = klass->GetParent()) {
        if (klass->HasAttribute(marker)) {
            return true;
        }
    }
    return false;
}

void RegisterEngineCalledClasses(ScriptImage* engine) {
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    constexpr uint16_t kPrivateStatic = ScriptFieldFlags::kPrivate | ScriptFieldFlags::kStatic;
    constexpr uint32_t kStaticClass = ScriptClassFlags::kAbstract | ScriptClassFlags::kSealed;

    ScriptClass* display = ScriptClassBuilder<Display>(engine, "RododOzavud", "Display")
                               .Flags(ScriptClassFlags::kSealed)
                               .Field("nativeDisplay", SCRIPT_FIELD(Display, nativeDisplay), ScriptFieldFlags::kPrivate)
                               .StaticField("displayList", &Display::displayList, kPrivateStatic)
                               .StaticField("mainDisplay", &Display::mainDisplay, kPrivateStatic)
                               .StaticField("displaysUpdated", &Display::displaysUpdated, kPrivateStatic)
                               .Method<&Display::RecreateDisplayList>("RecreateDisplayList", kStatic)
                               .Method<&Display::FireDisplaysUpdated>("FireDisplaysUpdated", kStatic)
                               .Method<&Display::get_displays>("get_displays", kStatic)
                               .Get();
    ScriptClassBuilder<Display::DisplaysUpdatedCallback>(engine, "RododOzavud", "DisplaysUpdatedCallback")
        .DeclaredIn(display)
        .Flags(ScriptClassFlags::kSealed);

    ScriptClassBuilder<DisallowMultipleAttribute>(engine, "RododOzavud", "DisallowMultipleAttribute")
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<RequiredComponentsAttribute>(engine, "RododOzavud", "RequiredComponentsAttribute")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Type0", SCRIPT_FIELD(RequiredComponentsAttribute, m_Type0))
        .Field("m_Type1", SCRIPT_FIELD(RequiredComponentsAttribute, m_Type1))
        .Field("m_Type2", SCRIPT_FIELD(RequiredComponentsAttribute, m_Type2))
        .Method<&RequiredComponentsAttribute::Construct1>(".ctor")
        .Method<&RequiredComponentsAttribute::Construct2>(".ctor")
        .Method<&RequiredComponentsAttribute::Construct3>(".ctor");
    ScriptClassBuilder<RunInEditModeAttribute>(engine, "RododOzavud", "RunInEditModeAttribute")
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<AttributeHelperEngine>(engine, "RododOzavud", "AttributeHelperEngine")
        .Flags(kStaticClass)
        .StaticField("disallowMultipleArray", &AttributeHelperEngine::disallowMultipleArray, kPrivateStatic)
        .StaticField("requiredComponentsArray", &AttributeHelperEngine::requiredComponentsArray, kPrivateStatic)
        .StaticField("runInEditModeArray", &AttributeHelperEngine::runInEditModeArray, kPrivateStatic)
        .Method<&AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion>(
            "GetParentTypeDisallowingMultipleInclusion", ScriptMethodFlags::kPrivate | ScriptMethodFlags::kStatic)
        .Method<&AttributeHelperEngine::GetRequiredComponents>("GetRequiredComponents",
                                                               ScriptMethodFlags::kPrivate | ScriptMethodFlags::kStatic)
        .Method<&AttributeHelperEngine::CheckIsEditorScript>("CheckIsEditorScript",
                                                             ScriptMethodFlags::kPrivate | ScriptMethodFlags::kStatic);

    ScriptClass* audio =
        ScriptClassBuilder<AudioSettings>(engine, "RododOzavud", "AudioSettings")
            .Flags(ScriptClassFlags::kSealed)
            .StaticField("audioConfigurationChanged", &AudioSettings::audioConfigurationChanged, kPrivateStatic)
            .Method<&AudioSettings::add_OnAudioConfigurationChanged>("add_OnAudioConfigurationChanged", kStatic)
            .Method<&AudioSettings::remove_OnAudioConfigurationChanged>("remove_OnAudioConfigurationChanged", kStatic)
            .Method<&AudioSettings::InvokeOnAudioConfigurationChanged>("InvokeOnAudioConfigurationChanged", kStatic)
            .Get();
    ScriptClassBuilder<AudioSettings::AudioConfigurationChangeCallback>(engine, "RododOzavud",
                                                                        "AudioConfigurationChangeCallback")
        .DeclaredIn(audio)
        .Flags(ScriptClassFlags::kSealed);

    // The static initialisation of the classes.
    Display::displayList = System::ArrayOf<Display*>::New(1);
    Display::displayList->Data()[0] = Display::New(nullptr);
    Display::mainDisplay = Display::displayList->Data()[0];
    Display::displaysUpdated = nullptr;
    AttributeHelperEngine::disallowMultipleArray = System::ArrayOf<DisallowMultipleAttribute*>::New(1);
    AttributeHelperEngine::requiredComponentsArray = System::ArrayOf<RequiredComponentsAttribute*>::New(1);
    AttributeHelperEngine::runInEditModeArray = System::ArrayOf<RunInEditModeAttribute*>::New(1);
}

} // namespace RododOzavud
