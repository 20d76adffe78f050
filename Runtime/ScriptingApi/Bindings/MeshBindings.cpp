// The bindings of meshes, sprites, the sprite data utility and culling groups.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/ScriptingApi/Bindings/RendererBindings.h"
#include "Runtime/ScriptingApi/Bindings/RendererBindingsInternal.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/Vela/Coroutine.h"

#include <algorithm>
#include <cstring>

namespace {

using ScriptMesh = RododOzavud::Mesh;

// The item array and count of a script List<T>; nothing for null or for an object that is not a list.
struct ScriptListData {
    System::Array* items = nullptr;
    size_t count = 0;

    // The first element when the list holds any, else null.
    const void* Data() const { return count > 0 ? items->GetElementAddress(0) : nullptr; }
};

ScriptListData ReadScriptList(System::Object* list) {
    if (list == nullptr) {
        return {};
    }
    ScriptClass* listClass = list->GetClass();
    ScriptField* itemsField = GetGenericListItemsField(listClass);
    ScriptField* sizeField = listClass->GetFieldByName("_size");
    if (itemsField == nullptr || sizeField == nullptr) {
        return {};
    }
    const char* base = reinterpret_cast<const char*>(list);
    System::Array* items = *reinterpret_cast<System::Array* const*>(base + itemsField->GetOffset());
    const int32_t size = *reinterpret_cast<const int32_t*>(base + sizeField->GetOffset());
    // The count never reaches past the item array, whatever the size field says.
    const size_t count = items != nullptr && size > 0 ? std::min(size_t(size), items->GetLength()) : 0;
    return {items, count};
}

// The data calls' readable test: an unreadable mesh logs the channel's message with its name.
bool IsReadable(const ::Mesh& mesh, const char* format) {
    if (mesh.IsReadable()) {
        return true;
    }
    ReportError(FormatString(format, mesh.GetName()).c_str(), mesh.GetInstanceID());
    return false;
}

constexpr const char* kVerticesMessage = "Not allowed to access vertices on mesh '%s'";
constexpr const char* kNormalsMessage = "Not allowed to access normals on mesh '%s'";
constexpr const char* kTangentsMessage = "Not allowed to access tangents on mesh '%s'";
constexpr const char* kUvMessage = "Not allowed to access uv on mesh '%s'";
constexpr const char* kColorsMessage = "Not allowed to access colors on mesh '%s'";

bool HasChannel(const ::Mesh& mesh, int32_t channel) {
    return (mesh.GetChannelMask() & (1u << channel)) != 0;
}

// A new array of one element per vertex when the mesh has the channel (filled by `extract`), else empty.
template <class T, class Extract>
System::ArrayOf<T>* ChannelArray(::Mesh* mesh, const char* message, int32_t channel, Extract extract) {
    if (!IsReadable(*mesh, message) || !HasChannel(*mesh, channel)) {
        return System::ArrayOf<T>::New(0);
    }
    auto* values = System::ArrayOf<T>::New(mesh->GetVertexCount());
    extract(values->Data());
    return values;
}

// A float channel copied element by element out of the interleaved vertex data; zeros when it is stored in
// another format.
template <class Value>
void CopyFloatChannel(const ::Mesh& mesh, int32_t channel, uint8_t dimension, Value* out) {
    StridedChannel<const Value> source =
        mesh.GetStridedChannelBegin<const Value>(channel, kChannelFormatFloat, dimension);
    if (source.pointer == nullptr) {
        return;
    }
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
        out[v] = source[v];
    }
}

template <class Value>
const Value* ListValues(const ScriptListData& list) {
    return static_cast<const Value*>(list.Data());
}

// A float channel of Engine values (Script values to scripts) with `message` refusing an unreadable mesh.
template <class Script, class Engine>
System::ArrayOf<Script>* FloatChannelArray(ScriptMesh* self, const char* message, int32_t channel) {
    static_assert(sizeof(Script) == sizeof(Engine));
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    return ChannelArray<Script>(mesh, message, channel, [&](Script* out) {
        CopyFloatChannel(*mesh, channel, uint8_t(sizeof(Engine) / sizeof(float)), reinterpret_cast<Engine*>(out));
    });
}

// A channel set from a script list's values (none for a null list) when the mesh is readable.
template <class Value, void (::Mesh::*Set)(const Value*, uint32_t)>
void SetFromList(ScriptMesh* self, const char* message, System::Object* list) {
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    if (IsReadable(*mesh, message)) {
        const ScriptListData values = ReadScriptList(list);
        (mesh->*Set)(ListValues<Value>(values), uint32_t(values.count));
    }
}

void (*gCullingGroupDestroyer)(void*) = nullptr;

} // namespace

namespace MeshBindings {

void Internal_Create(ScriptMesh* self) {
    auto* mesh = static_cast<::Mesh*>(ProduceObject(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    BindScriptingWrapper(self, *mesh);
    mesh->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Clear(ScriptMesh* self, ScriptBool keepVertexLayout) {
    ScriptingObjectToNative<::Mesh>(self)->Clear(keepVertexLayout != 0);
}

System::ArrayOf<RododOzavud::Vector3>* get_vertices(ScriptMesh* self) {
    return FloatChannelArray<RododOzavud::Vector3, Vector3f>(self, kVerticesMessage, kShaderChannelVertex);
}

void SetVerticesInternal(ScriptMesh* self, System::Object* list) {
    SetFromList<Vector3f, &::Mesh::SetVertices>(self, kVerticesMessage, list);
}

System::ArrayOf<RododOzavud::Vector3>* get_normals(ScriptMesh* self) {
    return FloatChannelArray<RododOzavud::Vector3, Vector3f>(self, kNormalsMessage, kShaderChannelNormal);
}

void SetNormalsInternal(ScriptMesh* self, System::Object* list) {
    SetFromList<Vector3f, &::Mesh::SetNormals>(self, kNormalsMessage, list);
}

System::ArrayOf<RododOzavud::Vector4>* get_tangents(ScriptMesh* self) {
    return FloatChannelArray<RododOzavud::Vector4, Vector4f>(self, kTangentsMessage, kShaderChannelTangent);
}

void SetTangentsInternal(ScriptMesh* self, System::Object* list) {
    SetFromList<Vector4f, &::Mesh::SetTangents>(self, kTangentsMessage, list);
}

namespace {

System::ArrayOf<RododOzavud::Vector2>* UvArray(ScriptMesh* self, int32_t uvSet) {
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    return ChannelArray<RododOzavud::Vector2>(mesh, kUvMessage, kShaderChannelTexCoord0 + uvSet, [&](auto* out) {
        mesh->ExtractUvs(uvSet, reinterpret_cast<float*>(out), 2);
    });
}

} // namespace

System::ArrayOf<RododOzavud::Vector2>* get_uv(ScriptMesh* self) {
    return UvArray(self, 0);
}

System::ArrayOf<RododOzavud::Vector2>* get_uv2(ScriptMesh* self) {
    return UvArray(self, 1);
}

void SetUVsInternal(ScriptMesh* self, System::Array* values, int32_t channel, int32_t dimension, int32_t arraySize) {
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    if (!IsReadable(*mesh, kUvMessage) || dimension < 2 || dimension > 4) {
        return;
    }
    if (values == nullptr) {
        mesh->SetUv(channel, nullptr, dimension, 0);
        return;
    }
    // Never more elements than the array holds, each of `dimension` floats.
    const size_t elementFloats = values->GetElementSize() / sizeof(float);
    const size_t available = elementFloats >= size_t(dimension) ? values->GetLength() : 0;
    const size_t count = std::min(size_t(std::max(arraySize, 0)), available);
    if (count > 0 && elementFloats != size_t(dimension)) {
        // The mesh takes tightly packed components: repack wider elements.
        dynamic_array<float> packed(kMemTempAlloc);
        packed.resize_uninitialized(count * size_t(dimension));
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(&packed[i * size_t(dimension)], values->GetElementAddress(i),
                        sizeof(float) * size_t(dimension));
        }
        mesh->SetUv(channel, packed.data(), dimension, uint32_t(count));
        return;
    }
    mesh->SetUv(channel, count > 0 ? static_cast<const float*>(values->GetElementAddress(0)) : nullptr, dimension,
                uint32_t(count));
}

System::Array* ExtractListData(System::Object* list) {
    return ReadScriptList(list).items;
}

System::ArrayOf<RododOzavud::Color32>* get_colors32(ScriptMesh* self) {
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    return ChannelArray<RododOzavud::Color32>(mesh, kColorsMessage, kShaderChannelColor, [&](auto* out) {
        mesh->ExtractColors32(reinterpret_cast<ColorRGBA32*>(out));
    });
}

void SetColors32Internal(ScriptMesh* self, System::Object* list) {
    SetFromList<ColorRGBA32, &::Mesh::SetColors32>(self, kColorsMessage, list);
}

void RecalculateBounds(ScriptMesh* self) {
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    if (IsReadable(*mesh, "Not allowed to call RecalculateBounds() on mesh '%s'")) {
        mesh->RecalculateBoundsAndNotify();
    }
}

void SetTrianglesInternal(ScriptMesh* self, System::Object* list, int32_t submesh) {
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    if (IsReadable(*mesh, "Not allowed to call SetTriangles() on mesh '%s'")) {
        const ScriptListData indices = ReadScriptList(list);
        mesh->SetTriangles(ListValues<uint32_t>(indices), uint32_t(indices.count), submesh);
    }
}

System::ArrayOf<int32_t>* GetIndices(ScriptMesh* self, int32_t submesh) {
    ::Mesh* mesh = ScriptingObjectToNative<::Mesh>(self);
    if (!IsReadable(*mesh, "Not allowed to call GetIndices() on mesh '%s'")) {
        return System::ArrayOf<int32_t>::New(0);
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->GetIndices(submesh, indices);
    auto* result = System::ArrayOf<int32_t>::New(int64_t(indices.size()));
    std::copy(indices.begin(), indices.end(), result->Data());
    return result;
}

} // namespace MeshBindings

namespace SpriteBindings {

RododOzavud::Sprite* INTERNAL_CALL_Create(RododOzavud::Texture2D* texture, RododOzavud::Rect& rect,
                                          RododOzavud::Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                          RododOzavud::SpriteMeshType meshType, RododOzavud::Vector4& border) {
    auto* engineTexture = static_cast<::Texture2D*>(ScriptingWrapperNative(texture));
    if (engineTexture == nullptr) {
        return nullptr;
    }
    const int32_t width = engineTexture->GetDataWidth();
    const int32_t height = engineTexture->GetDataHeight();
    if (rect.x + rect.width > float(width) || rect.y + rect.height > float(height)) {
        RaiseArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.x, rect.y,
                               rect.width, rect.height, width, height);
    }
    auto* sprite = static_cast<::Sprite*>(ProduceObject(::Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->Initialize(engineTexture, ToEngine<Rectf>(rect), ToEngine<Vector2f>(pivot), extrude, meshType,
                       ToEngine<Vector4f>(border), false, pixelsPerUnit);
    sprite->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return ScriptingWrapperOf<RododOzavud::Sprite>(sprite);
}

void INTERNAL_get_bounds(RododOzavud::Sprite* self, RododOzavud::Bounds& result) {
    result = ToScript<RododOzavud::Bounds>(ScriptingObjectToNative<::Sprite>(self)->GetBounds());
}

void INTERNAL_get_rect(RododOzavud::Sprite* self, RododOzavud::Rect& result) {
    result = ToScript<RododOzavud::Rect>(ScriptingObjectToNative<::Sprite>(self)->GetRect());
}

float get_pixelsPerUnit(RododOzavud::Sprite* self) {
    return ScriptingObjectToNative<::Sprite>(self)->GetPixelsToUnits();
}

RododOzavud::Texture2D* get_texture(RododOzavud::Sprite* self) {
    ::Sprite* sprite = ScriptingObjectToNative<::Sprite>(self);
    return ScriptingWrapperOf<RododOzavud::Texture2D>(sprite->GetRenderData().texture.Dereference());
}

void INTERNAL_get_textureRect(RododOzavud::Sprite* self, RododOzavud::Rect& result) {
    const SpriteRenderData& data = ScriptingObjectToNative<::Sprite>(self)->GetRenderData();
    // Packed without the rectangle packing mode: the sprite covers a traced shape of the atlas.
    if ((data.settingsRaw & 3u) == kSpritePacked) {
        RaiseDirevException("Sprite is not rectangle-packed. TextureRect is invalid.");
    }
    result = ToScript<RododOzavud::Rect>(data.textureRect);
}

void INTERNAL_get_border(RododOzavud::Sprite* self, RododOzavud::Vector4& result) {
    result = ToScript<RododOzavud::Vector4>(ScriptingObjectToNative<::Sprite>(self)->GetBorder());
}

} // namespace SpriteBindings

namespace DataUtilityBindings {

void INTERNAL_CALL_GetInnerUV(RododOzavud::Sprite* sprite, RododOzavud::Vector4& result) {
    result = ToScript<RododOzavud::Vector4>(ScriptingObjectToNative<::Sprite>(sprite)->GetInnerUVs());
}

void INTERNAL_CALL_GetOuterUV(RododOzavud::Sprite* sprite, RododOzavud::Vector4& result) {
    result = ToScript<RododOzavud::Vector4>(ScriptingObjectToNative<::Sprite>(sprite)->GetOuterUVs());
}

void INTERNAL_CALL_GetPadding(RododOzavud::Sprite* sprite, RododOzavud::Vector4& result) {
    result = ToScript<RododOzavud::Vector4>(ScriptingObjectToNative<::Sprite>(sprite)->GetPadding());
}

void Internal_GetMinSize(RododOzavud::Sprite* sprite, RododOzavud::Vector2& result) {
    result = ToScript<RododOzavud::Vector2>(ScriptingObjectToNative<::Sprite>(sprite)->GetMinSize());
}

} // namespace DataUtilityBindings

namespace CullingGroupBindings {

void SetCullingGroupDestroyer(CullingGroupDestroyer destroyer) {
    gCullingGroupDestroyer = destroyer;
}

void Dispose(RododOzavud::CullingGroup* self) {
    if (self == nullptr) {
        RaiseNullExceptionObject(self);
    }
    void* group = self->m_NativeHandle;
    if (group == nullptr) {
        return;
    }
    self->m_NativeHandle = nullptr;
    if (gCullingGroupDestroyer != nullptr) {
        gCullingGroupDestroyer(group);
    }
}

// Called by the finaliser, off the main thread: the group is the main thread's, so its destruction is
// queued there rather than run here.
void FinalizerFailure(RododOzavud::CullingGroup* self) {
    ReportError("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    if (self == nullptr || self->m_NativeHandle == nullptr) {
        return;
    }
    void* group = self->m_NativeHandle;
    self->m_NativeHandle = nullptr;
    if (gCullingGroupDestroyer == nullptr) {
        return;
    }
    ReleaseOnMainThread(gCullingGroupDestroyer, group);
}

} // namespace CullingGroupBindings
