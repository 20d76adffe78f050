#include "Runtime/Graphics/Sprites/Sprite.h"

#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cmath>
#include <type_traits>

namespace {

constexpr uint32_t kMetaFlowStyle = 0x200000;

// Tight meshes are traced only for rectangles of at least this many pixels a side.
constexpr float kMinTightMeshSize = 32.0f;

} // namespace

// Texture coordinates are stored only by version 1; later forms regenerate them after load.
template <>
struct SerializeTraits<SpriteVertex> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    static void Transfer(SpriteVertex& vertex, TransferFunction& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(vertex.pos, "pos", kMetaFlowStyle);
        if (transfer.IsVersionAtMost(1)) {
            transfer.Transfer(vertex.uv, "uv", kMetaFlowStyle);
        }
    }
};

template <>
struct SerializeTraits<SpriteRenderData> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction>
    static void Transfer(SpriteRenderData& data, TransferFunction& transfer) {
        data.Transfer(transfer);
    }
};

// --- Render data ---

SpriteRenderData::SpriteRenderData() : m_Shared(NewShared<SharedSpriteRenderData>(kMemSprites)) {}

SpriteRenderData::~SpriteRenderData() {
    ThreadSharedObject::Release(m_Shared);
}

SharedSpriteRenderData* SpriteRenderData::GetSharedData() {
    if (m_Shared == nullptr) {
        m_Shared = NewShared<SharedSpriteRenderData>(kMemSprites);
    }
    return m_Shared;
}

void SpriteRenderData::UnshareData() {
    if (m_Shared == nullptr || m_Shared->GetRefCount() == 1) {
        return;
    }
    auto* copy = NewShared<SharedSpriteRenderData>(kMemSprites);
    copy->vertices = dynamic_array<SpriteVertex>(m_Shared->vertices);
    copy->indices = dynamic_array<uint16_t>(m_Shared->indices);
    ThreadSharedObject::Release(m_Shared);
    m_Shared = copy;
}

void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& o, float p) {
    UnshareData();
    SharedSpriteRenderData& shared = *GetSharedData();
    const float hw = rect.width * 0.5f;
    const float hh = rect.height * 0.5f;
    uvTransform = Vector4f(p, hw + rect.x + o.x, p, hh + rect.y + o.y);
    shared.vertices.resize_uninitialized(4);
    shared.vertices[0] = {Vector3f((-hw - o.x) / p, (hh - o.y) / p, 0.0f), Vector2f(0.0f, 0.0f)};
    shared.vertices[1] = {Vector3f((hw - o.x) / p, (hh - o.y) / p, 0.0f), Vector2f(0.0f, 0.0f)};
    shared.vertices[2] = {Vector3f((-hw - o.x) / p, (-hh - o.y) / p, 0.0f), Vector2f(0.0f, 0.0f)};
    shared.vertices[3] = {Vector3f((hw - o.x) / p, (-hh - o.y) / p, 0.0f), Vector2f(0.0f, 0.0f)};
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    shared.indices.assign(quad, quad + 6);
}

Rectf SpriteRenderData::GenerateTightMesh(Texture2D* source, const Rectf& rect, const Vector2f& pivotOffset,
                                          uint32_t extrude, bool isPolygon, float pixelsToUnits) {
    UnshareData();
    SharedSpriteRenderData& shared = *GetSharedData();
    Rectf tight;
    GenerateSpriteOutlineMesh(source, rect, pivotOffset, extrude, isPolygon, pixelsToUnits, shared.vertices,
                              shared.indices, tight, uvTransform);
    return tight;
}

void SpriteRenderData::RefreshUVs(bool force, const Vector2f& pivot, const Rectf& rect) {
    if (!uvDirty && !force) {
        return;
    }
    const Texture2D* source = texture;
    if (source == nullptr) {
        return; // stays dirty until the texture is there
    }
    UnshareData();
    GenerateUVs(*source, pivot, rect);
    uvDirty = false;
}

void SpriteRenderData::GenerateUVs(const Texture2D& source, const Vector2f& pivot, const Rectf& rect) {
    const int32_t rotation = GetPackingRotation();
    if (rotation > 4) {
        return;
    }
    const float W = float(source.GetGLWidth());
    const float H = float(source.GetGLHeight());
    const Vector4f& t = uvTransform;
    const float lp = textureRectOffset.x + t.y - rect.width * pivot.x;
    const float L = lp / W;
    const float R = (lp + textureRect.width) / W;
    const float bp = textureRectOffset.y + t.w - rect.height * pivot.y;
    const float B = bp / H;
    const float T = (bp + textureRect.height) / H;
    for (SpriteVertex& vertex : GetSharedData()->vertices) {
        const float x = vertex.pos.x;
        const float y = vertex.pos.y;
        const float u = (x * t.x + t.y) / W;
        const float v = (y * t.z + t.w) / H;
        switch (rotation) {
            case 0:
                vertex.uv = Vector2f(u, v);
                break;
            case 1:
                vertex.uv = Vector2f(L + (R - u), v);
                break;
            case 2:
                vertex.uv = Vector2f(u, B + (T - v));
                break;
            case 3:
                vertex.uv = Vector2f(L + (R - u), B + (T - v));
                break;
            default:
                vertex.uv = Vector2f((y * t.x + t.y) / W, (x * t.z + t.w) / H);
                break;
        }
    }
}

template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer) {
    constexpr bool kRemapping = std::is_same_v<TransferFunction, ReferenceRemapper>;
    if constexpr (!kRemapping) {
        UnshareData();
    }
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    if constexpr (!kRemapping) {
        SharedSpriteRenderData& shared = *GetSharedData();
        transfer.Transfer(shared.vertices, "vertices");
        transfer.Transfer(shared.indices, "indices");
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", kMetaFlowStyle);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", kMetaFlowStyle);
        if constexpr (TransferFunction::kIsReading) {
            uvDirty = true;
        }
    }
}

// --- Sprite ---

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Sprite::~Sprite() = default;

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset", kMetaFlowStyle);
        transfer.Transfer(m_Border, "m_Border", kMetaFlowStyle);
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_IsPolygon, "m_IsPolygon");
        transfer.Align();
    }
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}

IMPLEMENT_OBJECT_TRANSFER(Sprite)

void Sprite::RefuseDamagedData() {
    if (!(m_PixelsToUnits > 0.0f) || !std::isfinite(m_PixelsToUnits)) {
        ReportError(FormatString("Sprite '%s' has an invalid pixels per unit value; 100 is used.", GetName()).c_str(),
                    GetInstanceID());
        m_PixelsToUnits = 100.0f;
    }
    SharedSpriteRenderData& shared = *m_RD.GetSharedData();
    const size_t vertexCount = shared.vertices.size();
    bool damaged = shared.indices.size() % 3 != 0;
    for (size_t i = 0; i < shared.indices.size() && !damaged; ++i) {
        damaged = shared.indices[i] >= vertexCount;
    }
    if (damaged) {
        ReportError(FormatString("Sprite '%s' has damaged mesh data (%u indices for %u vertices); it draws nothing.",
                                 GetName(), unsigned(shared.indices.size()), unsigned(vertexCount))
                        .c_str(),
                    GetInstanceID());
        m_RD.UnshareData();
        m_RD.GetSharedData()->indices.clear();
    }
}

void Sprite::AfterLoad(AwakeFromLoadMode) {
    RefuseDamagedData();
    const Rectf& r = m_RD.textureRect;
    // A failed tight mesh leaves an empty rectangle: the pivot is then its centre.
    Vector2f pivot(0.5f, 0.5f);
    if (r.width != 0.0f) {
        pivot.x = ((r.x + r.width * 0.5f + m_Offset.x) - r.x) / r.width;
    }
    if (r.height != 0.0f) {
        pivot.y = ((r.y + r.height * 0.5f + m_Offset.y) - r.y) / r.height;
    }
    m_RD.RefreshUVs(false, pivot, m_Rect);
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                        int32_t meshType, const Vector4f& border, bool isPolygon, float pixelsToUnits) {
    m_Rect = rect;
    m_Offset.x = (rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f);
    m_Offset.y = (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f);
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    m_RD.texture = PPtr<Texture2D>(texture);
    const SharedTextureData* pixels = texture != nullptr ? texture->GetImageData() : nullptr;
    const bool readable = pixels != nullptr && const_cast<SharedTextureData*>(pixels)->GetImageData() != nullptr;
    const bool tight = isPolygon || (meshType == kMeshTypeTight && rect.width >= kMinTightMeshSize &&
                                     rect.height >= kMinTightMeshSize && readable);
    if (tight) {
        const Rectf t = m_RD.GenerateTightMesh(texture, rect, m_Offset, extrude, isPolygon, pixelsToUnits);
        m_RD.textureRect = Rectf(t.x + rect.x, t.y + rect.y, t.width, t.height);
        m_RD.settingsRaw |= kSpriteMeshTight;
    } else {
        m_RD.GenerateQuadMesh(rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = rect;
        m_RD.settingsRaw = (m_RD.settingsRaw & ~kSpriteMeshTight) | ((uint32_t(meshType) & 1u) << 6);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.uvDirty = true;
}

AABB Sprite::GetBounds(const Vector2f& e, bool flipX, bool flipY) const {
    const float p = m_PixelsToUnits;
    float left = -0.5f * m_Rect.width / p - m_Offset.x / p + e.x;
    float right = 0.5f * m_Rect.width / p - m_Offset.x / p + e.x;
    float bottom = -0.5f * m_Rect.height / p - m_Offset.y / p + e.y;
    float top = 0.5f * m_Rect.height / p - m_Offset.y / p + e.y;
    if (flipX) {
        const float l = left;
        left = -right;
        right = -l;
    }
    if (flipY) {
        const float b = bottom;
        bottom = -top;
        top = -b;
    }
    return AABB(Vector3f((left + right) * 0.5f, (bottom + top) * 0.5f, 0.0f),
                Vector3f(std::fabs(right - left) * 0.5f, std::fabs(top - bottom) * 0.5f, 0.1f));
}

Vector4f Sprite::GetPadding() const {
    const float pr = m_Rect.width - (m_RD.textureRectOffset.x + m_RD.textureRect.width);
    const float pt = m_Rect.height - (m_RD.textureRectOffset.y + m_RD.textureRect.height);
    return Vector4f(m_RD.textureRectOffset.x, m_RD.textureRectOffset.y, pr, pt);
}

Vector4f Sprite::GetOuterUVs() const {
    const Texture2D* source = m_RD.texture;
    if (source == nullptr) {
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    }
    const float iw = 1.0f / float(source->GetGLWidth());
    const float ih = 1.0f / float(source->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x * iw, r.y * ih, (r.x + r.width) * iw, (r.y + r.height) * ih);
}

Vector4f Sprite::GetInnerUVs() const {
    const Texture2D* source = m_RD.texture;
    if (source == nullptr) {
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    }
    const float iw = 1.0f / float(source->GetGLWidth());
    const float ih = 1.0f / float(source->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    const Vector4f padding = GetPadding();
    return Vector4f((r.x + m_Border.x - o.x) * iw, (r.y + m_Border.y - o.y) * ih,
                    (r.x + r.width - (m_Border.z - padding.z)) * iw, (r.y + r.height - (m_Border.w - padding.w)) * ih);
}

void Sprite::InvalidateAllUVs() {
    dynamic_array<Object*> sprites(kMemTempAlloc);
    FindAllObjectsOfClass(kSpriteClassID, sprites, false);
    for (Object* object : sprites) {
        static_cast<Sprite*>(object)->m_RD.uvDirty = true;
    }
}
