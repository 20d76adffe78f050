#pragma once

#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Substance/Substance.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Procedural/ProceduralMaterial.h"
#include "Runtime/Graphics/Procedural/ProceduralTexture.h"
#include "Runtime/Graphics/Procedural/SubstanceSystem.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// Two prototypes of one package: Rock (8x8 by default) with its system inputs, Sand (4x4).
inline constexpr char kProceduralPackage[] = "prototype Rock 3 3\n"
                                             "input 101 8 $outputsize\n"
                                             "input 102 4 $randomseed\n"
                                             "input 103 0 roughness\n"
                                             "input 104 9 tint\n"
                                             "input 105 0 $time\n"
                                             "output 201 diffuse\n"
                                             "output 202 height\n"
                                             "prototype Sand 2 2\n"
                                             "input 111 0 grain\n"
                                             "output 211 diffuse\n";

// The procedural world of a test: the object model, a recording device, captured reports, a fresh bundle
// cache below a temporary library folder, the package on an object and, with StartSystem, the Substance
// system with its worker. Everything made through it goes at the end.
class ProceduralFixture : public testing::Test {
protected:
    void SetUp() override {
        EnsureObjectModel();
        CreateFileSystem();
        SetPlatformFolders({"", "", "", library.Path().string()});
        substanceTestReset();
        GetGraphicsCaps().maxTextureSize = 16384;
        // Any object can hold a package: the package class is known by name only.
        package = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_NE(package, nullptr);
        SubstanceArchive::AttachPackage(*package, kProceduralPackage, std::strlen(kProceduralPackage));
    }
    void TearDown() override {
        if (GetSubstanceSystem() != nullptr) {
            GetSubstanceSystem()->WaitForAll();
        }
        DestroyAll(kProceduralMaterialClassID);
        DestroyAll(kProceduralTextureClassID);
        DestroySubstanceSystem();
        SubstanceArchive::DetachPackage(package->GetInstanceID());
        DestroySingleObject(package);
        EXPECT_EQ(substanceTestLiveHandles(), 0);
        EXPECT_EQ(substanceTestLiveLinkerHandles(), 0);
        substanceTestReset();
        GetBundleCache().CloseForTests();
        ResetPlatformFolders();
        DestroyFileSystem();
    }
    static void DestroyAll(int32_t classID) {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        FindAllInstanceIDsOfClass(classID, ids, true);
        for (int32_t id : ids) {
            if (Object* object = FindObjectByInstanceID(id)) {
                DestroySingleObject(object);
            }
        }
    }

    SubstanceSystem& StartSystem(bool enable = true) {
        SubstanceSystem* system = CreateSubstanceSystem(enable);
        EXPECT_NE(system, nullptr);
        return *system;
    }

    // An output texture of the package output `uid`, in "Format" 1 (RAW, RGBA32) unless told otherwise.
    ProceduralTexture* MakeTexture(uint32_t uid, int32_t format = 1, int32_t usageMode = 0) {
        ProceduralTexture* texture = ProceduralTexture::Create(kMemTexture);
        ProceduralOutputDesc& desc = texture->GetOutputDesc();
        desc.substanceTextureUID = uint64_t(uid) << 32;
        desc.format = format;
        desc.type = static_cast<int32_t>(uid);
        desc.mipmaps = 1;
        texture->SetLightmapFormat(usageMode);
        texture->UpdateFormat();
        texture->SetName(("output" + std::to_string(uid)).c_str());
        return texture;
    }

    static SubstanceInput Input(const char* name, int32_t internalType, uint32_t uid,
                                std::initializer_list<uint32_t> altered = {}) {
        SubstanceInput input;
        input.name = name;
        input.label = std::string("Label ") + name;
        input.internalType = internalType;
        input.internalIdentifier = uid;
        input.alteredTexturesUID = altered;
        input.type = 0;
        return input;
    }
    // The Rock inputs as the package has them.
    static std::vector<SubstanceInput> RockInputs() {
        return {Input("$outputsize", 8, 101, {201, 202}), Input("$randomseed", 4, 102, {201, 202}),
                Input("roughness", 0, 103, {201}), Input("tint", 9, 104, {201}), Input("$time", 0, 105, {202})};
    }

    // A material of the package's prototype with one texture per output UID, loaded as a file would be.
    ProceduralMaterial* MakeMaterial(const char* prototype, std::initializer_list<uint32_t> outputs,
                                     int32_t behavior = LoadIdle, uint32_t flags = 0, bool afterLoad = true) {
        ProceduralMaterial* material = ProceduralMaterial::Create(kMemMaterial);
        material->SetName(prototype);
        material->GetSubstancePackage() = PPtr<Object>(package->GetInstanceID());
        ProceduralMaterialState& state = material->GetState();
        state.prototypeName = prototype;
        state.loadingBehavior = behavior;
        state.flags = flags;
        state.inputs = std::string(prototype) == "Rock" ? RockInputs()
                                                        : std::vector<SubstanceInput>{Input("grain", 0, 111, {211})};
        state.hash.bytes[0] = static_cast<uint8_t>(prototype[0]);
        for (uint32_t uid : outputs) {
            material->GetTextures().push_back(PPtr<ProceduralTexture>(MakeTexture(uid)->GetInstanceID()));
        }
        if (afterLoad) {
            material->AfterLoad(kDidLoadFromDisk);
        } else {
            material->LoadReferences();
        }
        return material;
    }

    // Updates (as the frames would) until the system is idle; false after five seconds.
    bool Drain() {
        SubstanceSystem* system = GetSubstanceSystem();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (system->IsBusy()) {
            system->Update(true);
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        system->Update(true);
        return true;
    }
    // Links and generates a material through the system until nothing is left to do.
    bool Link(ProceduralMaterial& material) {
        QueueSubstance(material, false);
        return Drain() && material.GetState().IsLinked();
    }

    // Uploads of a texture on the recording device.
    std::vector<RecordingGfxDevice::TextureUpload> UploadsOf(const Texture& texture) const {
        std::vector<RecordingGfxDevice::TextureUpload> found;
        for (const auto& upload : device.uploads) {
            if (upload.textureID == texture.GetTextureID()) {
                found.push_back(upload);
            }
        }
        return found;
    }

    TempFolder library{"procedural"};
    RecordingGfxDevice device;
    LogCapture log;
    Texture2D* package = nullptr;
};

} // namespace TestSupport
