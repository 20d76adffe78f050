#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstdint>

class Texture2D;

// A sprite mesh vertex: position in world units relative to the pivot (z 0 for generated meshes) and
// texture coordinates in 0..1 of the device texture.
struct SpriteVertex {
    Vector3f pos{0.0f, 0.0f, 0.0f};
    Vector2f uv{0.0f, 0.0f};
};

// The vertices and triangle-list indices of a sprite, shared with the renderers that build geometry from
// them; a holder that writes them copies them first (SpriteRenderData::UnshareData).
class SharedSpriteRenderData : public ThreadSharedObject {
public:
    explicit SharedSpriteRenderData(MemoryLabel label) : ThreadSharedObject(label) {}
    dynamic_array<SpriteVertex> vertices{kMemSprites};
    dynamic_array<uint16_t> indices{kMemSprites};
};

// Bits of SpriteRenderData::settingsRaw.
enum : uint32_t {
    kSpritePacked = 0x1,
    kSpritePackingModeRectangle = 0x2,
    kSpritePackingRotationShift = 2, // 4 bits: 0 none, 1 flip horizontal, 2 flip vertical, 3 180, 4 90 degrees
    kSpriteMeshTight = 0x40,
};

// What a sprite draws: the texture (or atlas) it samples, the covered rectangle of it, packing settings,
// the UV transform and the shared vertices and indices.
class SpriteRenderData {
public:
    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    // The block held (an empty one is made when none is).
    SharedSpriteRenderData* GetSharedData();
    // Copy on write: a block someone else also holds is replaced by a private copy.
    void UnshareData();

    void GenerateQuadMesh(const Rectf& rect, const Vector2f& pivotOffset, float pixelsToUnits);
    // The traced mesh of the texture's opaque pixels; answers the tight rectangle (pixels, relative to
    // the whole-pixel rectangle around rect).
    Rectf GenerateTightMesh(Texture2D* texture, const Rectf& rect, const Vector2f& pivotOffset, uint32_t extrude,
                            bool isPolygon, float pixelsToUnits);
    // Recomputes the UVs when they are dirty (or forced) and the texture is there.
    void RefreshUVs(bool force, const Vector2f& pivot, const Rectf& rect);
    void GenerateUVs(const Texture2D& texture, const Vector2f& pivot, const Rectf& rect);
    int32_t GetPackingRotation() const { return int32_t((settingsRaw >> kSpritePackingRotationShift) & 0xF); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset{0.0f, 0.0f};
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvDirty = true;

private:
    SharedSpriteRenderData* m_Shared = nullptr;
};

// A rectangle of a 2D texture turned into a small textured mesh around a pivot, measured in world units
// through a pixels-per-unit factor. Texture coordinates are not stored: they are computed after load.
class Sprite : public NamedObject {
public:
    static constexpr int32_t kClassID = kSpriteClassID;
    static constexpr const char* kClassName = "Sprite";
    enum : int32_t { kMeshTypeFullRect = 0, kMeshTypeTight = 1 };

    Sprite(MemoryLabel label, ObjectCreationMode mode);
    ~Sprite() override;

    int32_t GetClassID() const override { return kClassID; }
    // Regenerates the UVs (once the texture is there); refuses damaged mesh data from a file first.
    void AfterLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_TRANSFER()

    // Run-time creation; pivot is normalised to the rectangle. The UVs come with the next AfterLoad.
    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, int32_t meshType,
                    const Vector4f& border, bool isPolygon, float pixelsToUnits);

    // Covers the whole rectangle (also for tight meshes), z from -0.1 to 0.1.
    AABB GetBounds(const Vector2f& extraOffset = Vector2f(0.0f, 0.0f), bool flipX = false, bool flipY = false) const;
    // Left, bottom, right and top padding of the covered pixels inside the rectangle.
    Vector4f GetPadding() const;
    // The covered rectangle, and its part inside the border, in texture coordinates ((0, 0, 1, 1) without a
    // texture).
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

    // Marks every live sprite's UVs for regeneration at its next AfterLoad.
    static void InvalidateAllUVs();

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }

private:
    // A stored mesh whose indices do not form triangles of its vertices, and a pixels-per-unit value
    // that is not a positive number, are refused (reported once each).
    void RefuseDamagedData();

    Rectf m_Rect;
    Vector2f m_Offset{0.0f, 0.0f};
    Vector4f m_Border{0.0f, 0.0f, 0.0f, 0.0f};
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
};
