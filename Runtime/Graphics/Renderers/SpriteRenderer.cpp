#include "Runtime/Graphics/Renderers/SpriteRenderer.h"

#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstdio>
#include <cstring>

static_assert(sizeof(SpriteVertex) == 20, "sprite batches read 20-byte vertices");

namespace {

constexpr const char kDefaultMaterialName[] = "Sprites-Default.mat";
constexpr const char kExternalAlphaKeyword[] = "ETC1_EXTERNAL_ALPHA";
constexpr int32_t kTextureDimension2D = 2;

// Module state, main thread.
int32_t gDefaultMaterial = 0;
FastPropertyName gMainTex;
FastPropertyName gAlphaTex;
FastPropertyName gMainTexTexelSize;
SpriteRendererAnimationBinding* gBinding = nullptr;

const StaticInitCallbackRegistrar gPropertyNames([](void*) { SpriteRenderer::InitializePropertyNames(); }, nullptr);

SpriteBatchGeometry GeometryOf(const SharedSpriteRenderData& data) {
    SpriteBatchGeometry geometry;
    geometry.vertices = data.vertices.data();
    geometry.vertexCount = uint32_t(data.vertices.size());
    geometry.indices = data.indices.data();
    geometry.indexCount = uint32_t(data.indices.size());
    return geometry;
}

bool IsLinearColorSpace() {
    return GetActiveColorSpace() == 1;
}

// The sprite mask's format, its stride and the pass's declaration of it.
struct SpriteVertexLayout {
    uint32_t channelMask;
    uint32_t stride;
    uint32_t formatMask;
    VertexDeclaration* declaration;

    explicit SpriteVertexLayout(const ChannelAssigns& channels) {
        channelMask = GetSpriteVertexChannels(channels.sourceMap);
        stride = GetVertexStride(channelMask, DefaultChannelFormats);
        MeshVertexFormat* format = GetMeshVertexFormatManager().GetFormat(channelMask);
        formatMask = format->GetChannelMask();
        declaration = format->GetVertexDeclaration(channels.sourceMap, nullptr);
    }
};

SpriteRenderer* SpriteRendererOf(const BoundCurve& curve) {
    return dynamic_cast<SpriteRenderer*>(curve.target);
}

} // namespace

uint32_t GetSpriteVertexChannels(uint32_t requested) {
    constexpr uint32_t normal = 1u << kShaderChannelNormal;
    constexpr uint32_t tangent = 1u << kShaderChannelTangent;
    uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    if ((requested & normal) != 0) {
        mask |= normal;
        if ((requested & tangent) != 0) {
            mask |= tangent;
        }
    }
    return mask;
}

uint32_t ConvertSpriteColor(const ColorRGBAf& color, bool linear) {
    float values[4] = {color.r, color.g, color.b, color.a};
    if (linear) {
        for (int32_t c = 0; c < 3; ++c) {
            values[c] = GammaToLinearSpace(values[c]);
        }
    }
    uint8_t bytes[4];
    ColorToColor32(values, bytes);
    return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]).ToWord();
}

// --- Class ---

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererSprite) {
    SetSpriteDefaults();
}

void SpriteRenderer::SetSpriteDefaults() {
    m_CastShadows = 0;
    m_ReceiveShadows = 0;
    m_ReflectionProbeUsage = 0;
    m_LightProbeUsage = 0;
}

void SpriteRenderer::Reset() {
    Renderer::Reset();
    SetSpriteDefaults();
}

void SpriteRenderer::SmartReset() {
    Renderer::SmartReset();
    SetMaterialCount(1);
    SetMaterialID(gDefaultMaterial, 0);
}

void SpriteRenderer::InitializeClass() {
    CallbackArray_Register(GetGlobalCallbacks().graphicsInitialized, &SpriteRenderer::LoadDefaultMaterial);
    SpriteRendererAnimationBinding::Register();
}

void SpriteRenderer::CleanupClass() {
    CallbackArray_Unregister(GetGlobalCallbacks().graphicsInitialized, &SpriteRenderer::LoadDefaultMaterial);
    SpriteRendererAnimationBinding::Unregister();
    gDefaultMaterial = 0;
}

void SpriteRenderer::LoadDefaultMaterial() {
    Object* material = GetBuiltinResources().GetResource(kMaterialClassID, kDefaultMaterialName);
    gDefaultMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

Direv::Material* SpriteRenderer::GetDefaultMaterial() {
    return PPtr<Direv::Material>(gDefaultMaterial).Dereference();
}

void SpriteRenderer::InitializePropertyNames() {
    ShaderPropertyName::Resolve(gMainTex, "_MainTex");
    ShaderPropertyName::Resolve(gAlphaTex, "_AlphaTex");
    ShaderPropertyName::Resolve(gMainTexTexelSize, "_MainTex_TexelSize");
}

template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer) {
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite", 0);
    transfer.Transfer(m_Color, "m_Color", 0x200000);
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX", 0);
    transfer.Transfer(m_FlipY, "m_FlipY", 0);
}
IMPLEMENT_OBJECT_TRANSFER(SpriteRenderer)

void SpriteRenderer::AfterLoad(AwakeFromLoadMode mode) {
    Renderer::AfterLoad(mode);
    MarkBoundsDirty();
    UpdateSpriteProperties();
}

// --- Sprite and properties ---

void SpriteRenderer::SetSprite(int32_t spriteInstanceID) {
    if (spriteInstanceID == m_Sprite.GetInstanceID()) {
        return;
    }
    m_Sprite = PPtr<Sprite>(spriteInstanceID);
    MarkBoundsDirty();
    UpdateSpriteProperties();
}

SharedSpriteRenderData* SpriteRenderer::AcquireRenderData() const {
    Sprite* sprite = m_Sprite.Dereference();
    if (sprite == nullptr) {
        return nullptr;
    }
    SharedSpriteRenderData* data = sprite->GetRenderData().GetSharedData();
    if (data == nullptr || data->vertices.empty() || data->indices.empty()) {
        return nullptr;
    }
    data->AddRef();
    return data;
}

void SpriteRenderer::SetSpriteTextureProperties(ShaderPropertySheet& sheet, const SpriteRenderData& renderData) {
    // The name table may have been made again since start-up (each test makes its own).
    InitializePropertyNames();
    sheet.Reserve(3);
    if (Texture2D* texture = renderData.texture.Dereference()) {
        sheet.SetTextureID(gMainTex, int32_t(texture->GetTextureID()), kTextureDimension2D);
        sheet.SetVector(gMainTexTexelSize,
                        Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                                 float(texture->GetDataHeight())),
                        0);
    } else {
        sheet.SetTextureID(gMainTex, 0, kTextureDimension2D);
        sheet.SetVector(gMainTexTexelSize, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }
    if (Texture2D* alpha = renderData.alphaTexture.Dereference()) {
        sheet.SetTextureID(gAlphaTex, int32_t(alpha->GetTextureID()), kTextureDimension2D);
    }
}

void SpriteRenderer::UpdateSpriteProperties() {
    Sprite* sprite = m_Sprite.Dereference();
    if (sprite == nullptr) {
        return;
    }
    const SpriteRenderData& renderData = sprite->GetRenderData();
    ShaderPropertySheet& sheet = GetWritablePropertySheet();
    SetSpriteTextureProperties(sheet, renderData);
    sheet.UpdateHash();
    const bool externalAlpha = renderData.alphaTexture.Dereference() != nullptr;
    for (int32_t slot = 0; slot < GetMaterialCount(); ++slot) {
        Direv::Material* material = GetMaterial(slot);
        if (material == nullptr) {
            continue;
        }
        if (externalAlpha) {
            material->EnableKeyword(kExternalAlphaKeyword);
        } else {
            material->DisableKeyword(kExternalAlphaKeyword);
        }
    }
}

// --- Bounds ---

void SpriteRenderer::RecomputeLocalBounds() {
    Sprite* sprite = m_Sprite.Dereference();
    m_LocalBounds = sprite != nullptr ? sprite->GetBounds(Vector2f(0.0f, 0.0f), m_FlipX, m_FlipY) : AABB::zero;
}

void SpriteRenderer::RefreshTransformAndBounds() {
    Transform* transform = GetRenderTransform();
    if (m_TransformDirty) {
        if (transform != nullptr) {
            transform->ComputeLocalToWorldMatrix(m_WorldMatrix);
        } else {
            m_WorldMatrix.SetIdentity();
        }
        // Always drawn as non-uniformly scaled and never as mirrored: flips live in the vertices.
        m_TransformType = kBatchTransformScaled;
    }
    if (m_BoundsDirty) {
        RecomputeLocalBounds();
    }
    TransformBoxViaCorners(m_LocalBounds, m_WorldMatrix, m_WorldBounds);
}

// --- Drawing ---

Matrix4x4f SpriteRenderer::GetFlipMatrix() const {
    Matrix4x4f matrix;
    if (m_FlipX) {
        matrix.Get(0, 0) = -1.0f;
    }
    if (m_FlipY) {
        matrix.Get(1, 1) = -1.0f;
    }
    return matrix;
}

void SpriteRenderer::DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) {
    if (subsetIndex >= 1) {
        char message[512];
        std::snprintf(message, sizeof message,
                      "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
                      "SpriteRenderer's material list.",
                      GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "");
        ReportWarning(message, GetInstanceID());
        return;
    }
    SharedSpriteRenderData* data = AcquireRenderData();
    if (data == nullptr) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const SpriteVertexLayout layout(channels);
    const SpriteBatchGeometry geometry = GeometryOf(*data);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk(layout.stride, geometry.vertexCount, geometry.indexCount, kPrimitiveTriangles, &chunk) ||
        chunk.vertexData == nullptr || chunk.indexData == nullptr) {
        ThreadSharedObject::Release(data);
        return;
    }
    auto* vertexOut = static_cast<uint8_t*>(chunk.vertexData);
    uint16_t* indexOut = chunk.indexData;
    AppendSpriteBatch(geometry, indexOut, layout.channelMask, vertexOut, GetFlipMatrix(),
                      ConvertSpriteColor(m_Color, IsLinearColorSpace()), 0);
    vbo.ReleaseChunk(chunk, geometry.vertexCount, geometry.indexCount);
    if (ShaderPropertySheet* sheet = GetCustomProperties()) {
        device.SetShaderPropertiesCopied(*sheet);
    }
    vbo.DrawChunk(chunk, channels, layout.formatMask, layout.declaration, nullptr, 0);
    ThreadSharedObject::Release(data);
}

void SpriteRenderer::BatchGeometryJob(void* instructionData) {
    auto* instruction = static_cast<GeometryJobInstruction*>(instructionData);
    auto* record = static_cast<SpriteBatchRecord*>(instruction->userData);
    record->vertexDestination = instruction->mappedVertexData;
    record->indexDestination = static_cast<uint16_t*>(instruction->mappedIndexData);
    const bool write = record->vertexDestination != nullptr && record->indexDestination != nullptr;
    auto* vertexOut = static_cast<uint8_t*>(record->vertexDestination);
    uint16_t* indexOut = record->indexDestination;
    uint32_t base = record->baseVertex;
    for (uint32_t i = 0; i < record->spriteCount; ++i) {
        SharedSpriteRenderData* data = record->renderData[i];
        if (write) {
            const SpriteBatchGeometry geometry = GeometryOf(*data);
            AppendSpriteBatch(geometry, indexOut, record->channelMasks[i], vertexOut, record->matrices[i],
                              ConvertSpriteColor(record->colors[i], record->linearColor), uint16_t(base));
            base += geometry.vertexCount;
        }
        ThreadSharedObject::Release(data);
    }
    DeleteUnderLabel(record, kMemTempJobAlloc);
}

void SpriteRenderer::DrawBatch(const RenderNodeBatch& batch, const ChannelAssigns& channels) {
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f());
    const SpriteVertexLayout layout(channels);
    const bool linear = IsLinearColorSpace();
    auto* descriptors = static_cast<GeometryJobInstruction*>(
        ENGINE_MALLOC_ALIGNED(kMemTempAlloc, sizeof(GeometryJobInstruction) * kMaxRecordsPerPass, 16));
    ShaderPropertySheet* firstSheet = batch.count > 0 ? batch.entries[0].renderer->GetCustomProperties() : nullptr;

    int32_t next = 0;
    while (next < batch.count) {
        const uint32_t fence = device.CreateGeometryJobFence();
        int32_t descriptorCount = 0;
        SpriteBatchRecord* record = nullptr;
        uint32_t passVertices = 0;
        uint32_t passIndices = 0;
        auto closeRecord = [&] {
            GeometryJobInstruction& descriptor = descriptors[descriptorCount++];
            descriptor = GeometryJobInstruction();
            descriptor.fence = fence;
            descriptor.userData = record;
            descriptor.vertexStride = layout.stride;
            descriptor.vertexCount = record->vertexCount;
            descriptor.indexCount = record->indexCount;
            record = nullptr;
        };
        for (; next < batch.count; ++next) {
            const BatchEntry& entry = batch.entries[next];
            auto* renderer = static_cast<SpriteRenderer*>(entry.renderer);
            SharedSpriteRenderData* data = renderer->AcquireRenderData();
            if (data == nullptr) {
                continue;
            }
            const uint32_t vertexCount = uint32_t(data->vertices.size());
            if (vertexCount >= kMaxBatchVertices) {
                // Never fits a pass: drawn alone under its own matrix, the rest of the run stays batched.
                ThreadSharedObject::Release(data);
                SetDeviceWorldMatrix(device, entry.worldMatrix, entry.transformType);
                renderer->DrawSubset(0, channels);
                device.SetWorldMatrix(Matrix4x4f());
                continue;
            }
            if (passVertices + vertexCount >= kMaxBatchVertices) {
                ThreadSharedObject::Release(data);
                break;
            }
            if (record == nullptr) {
                record = NewUnderLabel<SpriteBatchRecord>(kMemTempJobAlloc);
                record->baseVertex = passVertices;
                record->linearColor = linear;
            }
            const uint32_t slot = record->spriteCount++;
            record->renderData[slot] = data;
            record->colors[slot] = renderer->m_Color;
            record->channelMasks[slot] = layout.channelMask;
            Matrix4x4f& matrix = record->matrices[slot];
            matrix = entry.worldMatrix;
            if (renderer->m_FlipX || renderer->m_FlipY) {
                matrix.ScaleAxes(Vector3f(renderer->m_FlipX ? -1.0f : 1.0f, renderer->m_FlipY ? -1.0f : 1.0f, 1.0f));
            }
            const uint32_t indexCount = uint32_t(data->indices.size());
            record->vertexCount += vertexCount;
            record->indexCount += indexCount;
            passVertices += vertexCount;
            passIndices += indexCount;
            if (record->spriteCount == SpriteBatchRecord::kMaxSprites) {
                closeRecord();
            }
            if (descriptorCount == kMaxRecordsPerPass) {
                ++next;
                break;
            }
        }
        if (record != nullptr) {
            closeRecord();
        }
        if (descriptorCount == 0) {
            device.PutGeometryJobFence(fence);
            continue;
        }
        DynamicVBOChunk chunk;
        device.ScheduleDynamicGeometryJobs(&SpriteRenderer::BatchGeometryJob, descriptors, descriptorCount,
                                           kPrimitiveTriangles, &chunk);
        device.PutGeometryJobFence(fence);
        if (firstSheet != nullptr) {
            device.SetShaderPropertiesCopied(*firstSheet);
        }
        DynamicVBOSubMesh range;
        range.stride = int32_t(layout.stride);
        range.vertexCount = passVertices;
        range.indexCount = passIndices;
        device.GetDynamicVBO().DrawChunk(chunk, channels, layout.formatMask, layout.declaration, &range, 1);
    }
    ENGINE_FREE(kMemTempAlloc, descriptors);
}

// --- Animation binding ---

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& curve, int32_t instanceID) const {
    if (SpriteRenderer* renderer = SpriteRendererOf(curve)) {
        renderer->SetSprite(instanceID);
    }
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& curve) const {
    SpriteRenderer* renderer = SpriteRendererOf(curve);
    return renderer != nullptr ? renderer->GetSpriteID() : 0;
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const {
    if (path == nullptr || !isPPtrCurve || std::strcmp(path, "m_Sprite") != 0) {
        return false;
    }
    out.attribute = 0;
    return true;
}

void SpriteRendererAnimationBinding::Register() {
    IAnimation* animation = GetAnimationModule();
    if (animation == nullptr || gBinding != nullptr) {
        return;
    }
    gBinding = NewUnderLabel<SpriteRendererAnimationBinding>(kMemAnimation);
    animation->RegisterAnimationBinding(SpriteRenderer::kClassID, SpriteRenderer::kBindingKind, gBinding);
}

void SpriteRendererAnimationBinding::Unregister() {
    if (gBinding == nullptr) {
        return;
    }
    if (IAnimation* animation = GetAnimationModule()) {
        animation->RegisterAnimationBinding(SpriteRenderer::kClassID, SpriteRenderer::kBindingKind, nullptr);
    }
    DeleteUnderLabel(gBinding, kMemAnimation);
    gBinding = nullptr;
}

SpriteRendererAnimationBinding* SpriteRendererAnimationBinding::Get() {
    return gBinding;
}

bool GetSpriteOfRenderer(Component& spriteRenderer, Vector2f& size, Vector2f& boundsMin) {
    auto* renderer = dynamic_cast<SpriteRenderer*>(&spriteRenderer);
    Sprite* sprite = renderer != nullptr ? renderer->GetSprite() : nullptr;
    if (sprite == nullptr) {
        return false;
    }
    const AABB bounds = sprite->GetBounds();
    const Vector3f extent = bounds.m_Extent;
    const Vector3f minimum = bounds.GetMin();
    size = Vector2f(2.0f * extent.x, 2.0f * extent.y);
    boundsMin = Vector2f(minimum.x, minimum.y);
    return true;
}
