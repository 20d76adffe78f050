#include "Runtime/Camera/GUILayer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

GUIElementRegistry* gRegistry = nullptr;

// Position, colour, first texture coordinate.
constexpr uint32_t kGUIVertexChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

struct GUIVertex {
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24);

struct GUITextureState {
    MeshVertexFormatRef format;
    int32_t material = 0; // instance ID of the GUI texture material
    bool namesReady = false;
};
GUITextureState gGUITexture;

Direv::Material* GUITextureMaterial() {
    if (gGUITexture.material != 0) {
        if (auto* material = dynamic_cast<Direv::Material*>(FindObjectByInstanceID(gGUITexture.material))) {
            return material;
        }
        gGUITexture.material = 0;
    }
    BuiltinResources& builtins = GetBuiltinResources();
    const char* file = "Internal-GUITexture.shader";
    if (builtins.GetResourceInstanceID(kShaderClassID, file) == 0) {
        return nullptr;
    }
    auto* shader = dynamic_cast<Shader*>(builtins.GetResource(kShaderClassID, file));
    Direv::Material* material = shader != nullptr ? Direv::Material::CreateForShader(shader, 61) : nullptr;
    gGUITexture.material = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

GUIElement* ResolveElement(int32_t instanceID) {
    return dynamic_cast<GUIElement*>(PPtr<Object>(instanceID).Dereference());
}

float LocalZ(const GUIElement& element) {
    GameObject* gameObject = element.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool SeenBy(const GUIElement& element, uint32_t mask) {
    GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr && (mask & (1u << gameObject->GetLayer())) != 0;
}

Camera* CameraOf(const Behaviour& layer) {
    GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->QueryComponentByClassID(kCameraClassID)) : nullptr;
}

bool IsPowerOfTwo(int32_t value) {
    return value > 0 && std::has_single_bit(uint32_t(value));
}

} // namespace

// ---- Elements and the registry

void GUIElement::AddToManager() {
    if (gRegistry != nullptr) {
        gRegistry->AddElement(GetInstanceID());
    }
}

void GUIElement::RemoveFromManager() {
    if (gRegistry != nullptr) {
        gRegistry->RemoveElement(GetInstanceID());
    }
}

MemoryPool* GUIElementRegistry::GetNodePool(size_t nodeSize) {
    // 32-byte blocks hold a node of 32-bit pointers; a node of 64-bit pointers takes its own size.
    static MemoryPool* pool = new MemoryPool(false, "mempoolalloc", int(std::max<size_t>(32, nodeSize)), 32 * 1024);
    return nodeSize <= size_t(pool->GetBlockSize()) ? pool : nullptr;
}

void GUIElementRegistry::ApplyPendingChanges() {
    for (const Change& change : m_Pending) {
        if (change.add) {
            m_Elements.insert(change.instanceID);
        } else {
            m_Elements.erase(change.instanceID);
        }
    }
    m_Pending.clear();
    m_Pending.shrink_to_fit();
}

void GUIElementRegistry::GetSortedElements(dynamic_array<GUIElement*>& elements) const {
    elements.clear();
    elements.reserve(m_Elements.size());
    for (int32_t instanceID : m_Elements) {
        if (GUIElement* element = ResolveElement(instanceID)) {
            elements.push_back(element);
        }
    }
    std::sort(elements.begin(), elements.end(), &CompareGUIElementDepth);
}

GUIElementRegistry* GetGUIElementRegistry() {
    return gRegistry;
}

bool CompareGUIElementDepth(const GUIElement* a, const GUIElement* b) {
    return LocalZ(*a) < LocalZ(*b);
}

// ---- The layer

void GUILayer::InitializeClass() {
    if (gRegistry == nullptr) {
        gRegistry = new GUIElementRegistry();
    }
    DrawGUITextureInitPropertyNames();
}

void GUILayer::CleanupClass() {
    delete gRegistry;
    gRegistry = nullptr;
}

void GUILayer::RenderGUIElements() {
    if (gRegistry == nullptr) {
        return;
    }
    gRegistry->ApplyPendingChanges();
    if (gRegistry->GetElements().empty()) {
        return;
    }
    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    gRegistry->GetSortedElements(elements);
    Camera* camera = CameraOf(*this);
    if (camera == nullptr) {
        return;
    }
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->ComputePixelViewport();
    GfxDevice& device = GetGfxDevice();
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : elements) {
        if (SeenBy(*element, mask)) {
            element->RenderGUIElement(cameraRect);
        }
    }
    device.SetSRGBWrite(sRGBWrite);
}

GUIElement* GUILayer::HitTest(float x, float y) {
    Camera* camera = CameraOf(*this);
    if (camera == nullptr || gRegistry == nullptr) {
        return nullptr;
    }
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(x, y, camera->GetNear()));
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f)) {
        return nullptr;
    }
    ScreenManager* screen = GetScreenManagerOrNull();
    const float px = float(screen != nullptr ? screen->GetWidth() : 0) * viewport.x;
    const float py = float(screen != nullptr ? screen->GetHeight() : 0) * viewport.y;
    const Rectf cameraRect = camera->ComputePixelViewport();
    const uint32_t mask = camera->GetCullingMask() & ~4u;
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t instanceID : gRegistry->GetElements()) {
        GUIElement* element = ResolveElement(instanceID);
        if (element == nullptr || !SeenBy(*element, mask)) {
            continue;
        }
        const Rectf rect = element->GetScreenRect(cameraRect);
        if (px < rect.x || px >= rect.x + rect.width || py < rect.y || py >= rect.y + rect.height) {
            continue;
        }
        const float z = LocalZ(*element);
        if (z > bestZ) {
            bestZ = z;
            best = element;
        }
    }
    return best;
}

// ---- GUI texture drawing

void DrawGUITextureInitPropertyNames() {
    (void)FastPropertyName("_MainTex"); // enters the name table
    gGUITexture.format.Get(kGUIVertexChannels);
    gGUITexture.namesReady = true;
}

void CleanupGUITextureMaterial() {
    if (Object* material = gGUITexture.material != 0 ? FindObjectByInstanceID(gGUITexture.material) : nullptr) {
        DestroySingleObject(material);
    }
    gGUITexture.material = 0;
}

void SetGUITextureMainTex(ShaderPropertySheet& sheet, Texture* texture) {
    if (!gGUITexture.namesReady) {
        DrawGUITextureInitPropertyNames();
    }
    // Looked up at each use: a rebuilt name table (tests) would leave a cached index naming another property.
    const FastPropertyName name("_MainTex");
    if (sheet.FindTexture(name) < 0) {
        return;
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (texture != nullptr) {
        const int32_t width = texture->GetDataWidth();
        const int32_t height = texture->GetDataHeight();
        const bool plain = (IsPowerOfTwo(width) && IsPowerOfTwo(height)) || texture->GetDimension() != kTexDim2D ||
                           texture->IsNonPowerOfTwoAllowed() || texture->GetLightmapFormat() == 6;
        if (!plain) {
            const int32_t shift = texture->GetMipCount() > 1 ? Texture::GetMasterTextureLimit() : 0;
            const int32_t deviceWidth = texture->GetGLWidth() >> shift;
            const int32_t deviceHeight = texture->GetGLHeight() >> shift;
            scaleX = deviceWidth >= 1 ? float(width >> shift) / float(deviceWidth) : 1.0f;
            scaleY = deviceHeight >= 1 ? float(height >> shift) / float(deviceHeight) : 1.0f;
        }
    }
    ShaderTextureFacts facts;
    if (texture != nullptr) {
        facts = GetShaderTextureFacts(*texture);
    }
    sheet.SetTextureWithScaleOffset(name, texture != nullptr ? &facts : nullptr, scaleX, scaleY, 0.0f, 0.0f, true);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    Direv::Material* material) {
    if (!gGUITexture.namesReady) {
        DrawGUITextureInitPropertyNames();
    }
    Direv::Material* own = GUITextureMaterial();
    if (texture == nullptr) {
        ReportError("DrawGUITexture: texture is null");
        return;
    }
    const float xLeft = std::floor(screenRect.x + 0.5f);
    const float xRight = std::floor(screenRect.x + screenRect.width + 0.5f);
    const float yTop = std::floor(screenRect.y + 0.5f);
    const float yBottom = std::floor(screenRect.y + screenRect.height + 0.5f);
    const float uMin = sourceRect.x;
    const float uMax = sourceRect.x + sourceRect.width;
    const float vMin = sourceRect.y;
    const float vMax = sourceRect.y + sourceRect.height;
    const float textureWidth = float(texture->GetDataWidth());
    const float textureHeight = float(texture->GetDataHeight());
    const bool bordered = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const uint32_t vertexCount = bordered ? 16 : 4;
    const uint32_t indexCount = bordered ? 54 : 6;

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk(sizeof(GUIVertex), vertexCount, indexCount, kPrimitiveTriangles, &chunk) ||
        !DynamicVBO::IsValidChunk(chunk) || chunk.vertexData == nullptr || chunk.indexData == nullptr) {
        return;
    }
    auto* vertices = static_cast<GUIVertex*>(chunk.vertexData);
    auto* indices = static_cast<uint16_t*>(chunk.indexData);
    if (!bordered) {
        vertices[0] = {xLeft, yBottom, 0.0f, color, uMin, vMin};
        vertices[1] = {xRight, yBottom, 0.0f, color, uMax, vMin};
        vertices[2] = {xLeft, yTop, 0.0f, color, uMin, vMax};
        vertices[3] = {xRight, yTop, 0.0f, color, uMax, vMax};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(indices, quad, sizeof(quad));
    } else {
        const float xs[4] = {xLeft, xLeft + float(leftBorder), xRight - float(rightBorder), xRight};
        const float us[4] = {uMin, uMin + float(leftBorder) / textureWidth, uMax - float(rightBorder) / textureWidth,
                             uMax};
        const float ys[4] = {yBottom, yBottom - float(bottomBorder), yTop + float(topBorder), yTop};
        const float vs[4] = {vMin, vMin + float(bottomBorder) / textureHeight, vMax - float(topBorder) / textureHeight,
                             vMax};
        for (int32_t row = 0; row < 4; ++row) {
            for (int32_t column = 0; column < 4; ++column) {
                vertices[4 * row + column] = {xs[column], ys[row], 0.0f, color, us[column], vs[row]};
            }
        }
        int32_t written = 0;
        for (uint16_t a : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
            const uint16_t cell[6] = {
                a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)};
            std::memcpy(indices + written, cell, sizeof(cell));
            written += 6;
        }
    }
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);

    Direv::Material* used = material != nullptr ? material : own;
    if (used == nullptr) {
        return;
    }
    if (!used->IsBuilt()) {
        used->BuildProperties();
    }
    SetGUITextureMainTex(used->GetWritableSharedData().properties, texture);
    MeshVertexFormat* format = gGUITexture.format.Get(kGUIVertexChannels);
    const int32_t passCount = used->GetPassCount();
    Shader* shader = used->GetShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int32_t subShader = runtime != nullptr ? runtime->activeSubShader : 0;
    for (int32_t pass = 0; pass < passCount; ++pass) {
        const ChannelAssigns* channels = used->SetPass(pass, GetSharedPassContext(), subShader);
        if (channels != nullptr) {
            vbo.DrawChunk(chunk, *channels, format->GetChannelMask(),
                          format->GetVertexDeclaration(channels->sourceMap, nullptr), nullptr, 0);
        }
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Direv::Material* material) {
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Direv::Material* material) {
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder,
                   color, material);
}
