#pragma once

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/PPtr.h"

#include <vector>

// A 2D texture whose image data holds six square faces (image index 0-5 in the device's face order),
// uploaded as one cube texture. It keeps no unscaled copy and is never converted or scaled at upload; its
// wrap mode is clamp after every upload.
class Cubemap : public Texture2D {
public:
    static constexpr int32_t kClassID = kCubemapClassID;
    static constexpr const char* kClassName = "Cubemap";

    Cubemap(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    int32_t GetDimension() const override { return kTexDimCube; }
    DECLARE_OBJECT_TRANSFER()

    // Faces must be square powers of two; the image count is always 6.
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = kTextureInitMipMaps,
                     int32_t imageCount = 6, int32_t mipCount = -1, intptr_t nativeTexture = 0) override;
    void UploadTexture(bool forceFull) override;
    void FillUploadInstruction(AsyncUploadRequest& request) override;
    void RebuildMipMap() override;

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures; // six, serialized and remapped; read by nothing else
};
