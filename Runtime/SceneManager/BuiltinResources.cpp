#include "Runtime/SceneManager/BuiltinResources.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/SceneManager/PersistentManager.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct Row {
    int64_t localFileID;
    const char* name;
    int32_t classID;
};

constexpr int32_t kShader = kShaderClassID;
constexpr int32_t kTexture2D = kTexture2DClassID;
constexpr int32_t kMaterial = kMaterialClassID;
constexpr int32_t kFont = kFontClassID;
constexpr int32_t kMesh = kMeshClassID;

constexpr Row kRows[] = {
    {17, "Internal-ErrorShader.shader", kShader},
    {62, "Camera-DepthNormalTexture.shader", kShader},
    {64, "Internal-PrePassCollectShadows.shader", kShader},
    {65, "Internal-CombineDepthNormals.shader", kShader},
    {66, "Internal-BlitCopy.shader", kShader},
    {68, "Internal-Clear.shader", kShader},
    {69, "Internal-Colored.shader", kShader},
    {70, "Internal-SplashShadowCaster.shader", kShader},
    {71, "Internal-SplashShadowBlur.shader", kShader},
    {72, "Internal-SplashShadowReceiver.shader", kShader},
    {73, "Internal-SplashShadowReceiverSimple.shader", kShader},
    {102, "Internal-Flare.shader", kShader},
    {105, "Internal-Halo.shader", kShader},
    {10001, "Soft.psd", kTexture2D},
    {9000, "Internal-GUITextureClip.shader", kShader},
    {9001, "Internal-GUITextureClipText.shader", kShader},
    {9002, "Internal-GUITexture.shader", kShader},
    {9003, "Internal-GUITextureBlit.shader", kShader},
    {10100, "Arial.ttf", kMaterial},
    {10101, "Font.shader", kShader},
    {10102, "Arial.ttf", kFont},
    {10103, "Arial.ttf", kTexture2D},
    {10202, "Cube.fbx", kMesh},
    {10206, "New-Cylinder.fbx", kMesh},
    {10207, "New-Sphere.fbx", kMesh},
    {10208, "New-Capsule.fbx", kMesh},
    {10209, "New-Plane.fbx", kMesh},
    {10210, "Quad.fbx", kMesh},
    {10211, "icosphere.fbx", kMesh},
    {10212, "icosahedron.fbx", kMesh},
    {10213, "pyramid.fbx", kMesh},
    {10200, "Sphere.fbx", kMesh},
    {10203, "Cylinder.fbx", kMesh},
    {10204, "Plane.fbx", kMesh},
    {10205, "Capsule.fbx", kMesh},
    {10401, "EscToExit_back.png", kTexture2D},
    {10402, "EscToExit_text.png", kTexture2D},
    {10411, "WarningSign.psd", kTexture2D},
    {10403, "DirevSplash-cube.png", kTexture2D},
    {10404, "DirevSplash-text.png", kTexture2D},
    {10405, "DirevSplash-free.png", kTexture2D},
    {10406, "DirevSplashBack.png", kTexture2D},
    {10407, "DirevWaterMark-dev.png", kTexture2D},
    {10753, "Sprites-Default.shader", kShader},
    {10754, "Sprites-Default.mat", kMaterial},
    {11000, "GameSkin/GameSkin.guiskin", kVelaBehaviourClassID},
    {11001, "GameSkin/box.png", kTexture2D},
    {11002, "GameSkin/button active.png", kTexture2D},
    {11003, "GameSkin/button hover.png", kTexture2D},
    {11004, "GameSkin/button on hover.png", kTexture2D},
    {11005, "GameSkin/button on.png", kTexture2D},
    {11006, "GameSkin/button.png", kTexture2D},
    {11007, "GameSkin/horizontal scrollbar thumb.png", kTexture2D},
    {11008, "GameSkin/horizontal scrollbar.png", kTexture2D},
    {11009, "GameSkin/horizontalslider.png", kTexture2D},
    {11010, "GameSkin/slider thumb active.png", kTexture2D},
    {11011, "GameSkin/slider thumb.png", kTexture2D},
    {11012, "GameSkin/slidert humb hover.png", kTexture2D},
    {11013, "GameSkin/toggle active.png", kTexture2D},
    {11014, "GameSkin/toggle hover.png", kTexture2D},
    {11015, "GameSkin/toggle on hover.png", kTexture2D},
    {11016, "GameSkin/toggle on.png", kTexture2D},
    {11017, "GameSkin/toggle on active.png", kTexture2D},
    {11018, "GameSkin/toggle.png", kTexture2D},
    {11019, "GameSkin/vertical scrollbar thumb.png", kTexture2D},
    {11020, "GameSkin/vertical scrollbar.png", kTexture2D},
    {11021, "GameSkin/verticalslider.png", kTexture2D},
    {11022, "GameSkin/window on.png", kTexture2D},
    {11023, "GameSkin/window.png", kTexture2D},
    {11024, "GameSkin/textfield.png", kTexture2D},
    {11025, "GameSkin/textfield on.png", kTexture2D},
    {11026, "GameSkin/textfield hover.png", kTexture2D},
    {11998, "DeveloperConsole", kVelaScriptClassID},
    {11999, "UserAuthorizationDialog", kVelaScriptClassID},
    {12001, "GUISkin", kVelaScriptClassID},
};

// Looked up even before the table is filled.
constexpr const char* kEarlyNames[] = {"Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
                                       "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",   "Normal-Diffuse.shader"};

bool EntryLess(const BuiltinResources::Entry& a, const BuiltinResources::Entry& b) {
    int order = std::strcmp(a.name, b.name);
    return order != 0 ? order < 0 : a.classID < b.classID;
}

BuiltinResources* gBuiltinResources = nullptr;

} // namespace

void BuiltinResources::FillTable() {
    m_Filled = true;
    PersistentManager* manager = GetPersistentManager();
    m_Entries.clear();
    for (const Row& row : kRows) {
        int32_t id = manager != nullptr ? manager->InstanceIDForLocalID(m_Path.c_str(), row.localFileID) : 0;
        m_Entries.push_back(Entry{row.name, row.classID, row.localFileID, id});
    }
    std::sort(m_Entries.begin(), m_Entries.end(), &EntryLess);
}

int32_t BuiltinResources::GetResourceInstanceID(int32_t classID, const char* name) const {
    Entry key{name, classID, 0, 0};
    const Entry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &EntryLess);
    if (found == m_Entries.end() || found->classID != classID || std::strcmp(found->name, name) != 0) {
        return 0;
    }
    return found->instanceID;
}

Object* BuiltinResources::GetResource(int32_t classID, const char* name) {
    if (!m_Filled && std::find_if(std::begin(kEarlyNames), std::end(kEarlyNames), [&](const char* early) {
                         return std::strcmp(early, name) == 0;
                     }) == std::end(kEarlyNames)) {
        return nullptr;
    }
    int32_t id = GetResourceInstanceID(classID, name);
    Object* object = id != 0 ? PPtr<Object>(id).Dereference() : nullptr;
    if (object != nullptr && object->IsDerivedFromClassID(classID)) {
        return object;
    }
    std::string message = std::string("The resource ") + name + " could not be loaded from the resource file!";
    ReportError(message.c_str());
    return nullptr;
}

void BuiltinResources::UnloadAll() {
    for (const Entry& entry : m_Entries) {
        if (Object* object = FindObjectByInstanceID(entry.instanceID)) {
            DestroySingleObject(object);
        }
    }
    m_Entries = dynamic_array<Entry>(kMemResource);
}

BuiltinResources& GetBuiltinResources() {
    if (gBuiltinResources == nullptr) {
        gBuiltinResources = new BuiltinResources();
    }
    return *gBuiltinResources;
}

void ResetBuiltinResourcesForTests() {
    delete gBuiltinResources;
    gBuiltinResources = nullptr;
}
