#pragma once

// The sprite renderer: draws one sprite at its game object's transform, tinted and optionally mirrored.
// It keeps no mesh: every draw streams the sprite's vertices into the device's dynamic vertex buffer. A
// renderer drawn alone writes local-space vertices under its world matrix; a run that the batch renderer
// hands over is transformed into world space by geometry jobs and drawn as one indexed draw per pass.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/ModuleInterfaces.h"

#include <cstdint>

// The channel mask of sprite geometry for a pass's requested mask: position, colour and the first
// texture coordinate always; normal when requested; tangent when both normal and tangent are.
uint32_t GetSpriteVertexChannels(uint32_t requestedChannels);
// The tint as a vertex colour: into linear space first when `linear`, then packed to bytes.
uint32_t ConvertSpriteColor(const ColorRGBAf& color, bool linear);

// One geometry job's sprites (at most 64), made under the job-temporary label and freed by the job.
struct SpriteBatchRecord {
    static constexpr uint32_t kMaxSprites = 64;

    void* vertexDestination = nullptr;    // filled by the device before the job runs
    uint16_t* indexDestination = nullptr; // filled by the device before the job runs
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    SharedSpriteRenderData* renderData[kMaxSprites]; // one reference each, released by the job
    ColorRGBAf colors[kMaxSprites];                  // the renderers' tints, not converted
    uint32_t channelMasks[kMaxSprites];
    Matrix4x4f matrices[kMaxSprites]; // world matrices, flips applied
    uint32_t baseVertex = 0;          // vertices of the draw written before this record's first sprite
    uint32_t spriteCount = 0;
    // Read on the main thread when the record is made: jobs must not ask for the colour space.
    bool linearColor = false;
};

class SpriteRenderer : public Renderer {
public:
    static constexpr int32_t kClassID = kSpriteRendererClassID;
    static constexpr const char* kClassName = "SpriteRenderer";
    static constexpr int32_t kBindingKind = 23;
    // A pass's vertices stay below this, so 16-bit indices plus the base vertex stay in range.
    static constexpr uint32_t kMaxBatchVertices = 32768;
    static constexpr int32_t kMaxRecordsPerPass = 128;

    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SpriteRenderer() override = default;

    // Keeps the sprite renderer's defaults over the renderer's: no shadows, no probes.
    void Reset() override;
    // One material slot holding the default sprite material (empty while it is not loaded).
    void SmartReset() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    // Hooks LoadDefaultMaterial into the graphics-initialised callbacks and registers the animation
    // binding; cleanup undoes both and forgets the material.
    static void InitializeClass();
    static void CleanupClass();
    // Fetches "Sprites-Default.mat" from the built-in resources.
    static void LoadDefaultMaterial();
    // Null before LoadDefaultMaterial found it.
    static Direv::Material* GetDefaultMaterial();
    // Resolves the three texture property names (queued while the name table does not exist).
    static void InitializePropertyNames();

    void RefreshTransformAndBounds() override;
    void RecomputeLocalBounds() override;
    void DrawSubset(int32_t subsetIndex, const ChannelAssigns& channels) override;
    bool SupportsBatchDraw() const override { return true; }
    void DrawBatch(const RenderNodeBatch& batch, const ChannelAssigns& channels) override;

    // Stores a different sprite (0: none), marks the bounds dirty and refreshes the texture properties.
    void SetSprite(int32_t spriteInstanceID);
    int32_t GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetSprite() const { return m_Sprite.Dereference(); }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    void SetFlipY(bool flip) { m_FlipY = flip; }

    // The sprite's shared render data with one reference taken; null without a sprite or without
    // vertices or indices. The caller releases it.
    SharedSpriteRenderData* AcquireRenderData() const;
    // The texture properties of the renderer's own sheet and the external-alpha keyword of its
    // materials, from the sprite; nothing without a sprite.
    void UpdateSpriteProperties();

    // A job's work: every sprite of the record (a SpriteBatchRecord behind a GeometryJobInstruction's
    // user data) into world space and its slice of the mapped buffer; releases the references and frees
    // the record.
    static void BatchGeometryJob(void* instruction);

private:
    // No shadows, no reflection or light probes.
    void SetSpriteDefaults();
    void SetSpriteTextureProperties(ShaderPropertySheet& sheet, const SpriteRenderData& renderData);
    // The local flip matrix of a renderer drawn alone.
    Matrix4x4f GetFlipMatrix() const;

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
};

// Lets object-reference curves on "m_Sprite" swap a sprite renderer's sprite.
class SpriteRendererAnimationBinding : public IAnimationBinding {
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& curve, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& curve) const override;
    bool GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& out) const override;
    int32_t BindValueType(const BoundCurve&, const GenericBinding&, uint32_t& attribute) const override {
        attribute = 0;
        return kSpriteClassID;
    }

    // Made and registered for class 212 when the animation module is there; Unregister frees it.
    static void Register();
    static void Unregister();
    // Null while not registered.
    static SpriteRendererAnimationBinding* Get();
};

// The size in units and the lower corner of the bounds of a sprite renderer's sprite; false without one.
bool GetSpriteOfRenderer(Component& spriteRenderer, Vector2f& size, Vector2f& boundsMin);
