#pragma once

// Screen-space GUI elements placed through their transforms, the camera component that draws and
// hit-tests them, and the textured quad (optionally nine-sliced) the immediate-mode GUI and the splash
// draw with. Enabling and disabling an element only appends to a pending list that the next layer render
// applies. Main thread only.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Memory/MemoryPool.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <new>
#include <set>

class ShaderPropertySheet;
class Texture;
namespace Direv {
class Material;
}

class GUIElement : public Behaviour {
public:
    static constexpr int32_t kClassID = kGUIElementClassID;
    static constexpr const char* kClassName = "GUIElement";

    GUIElement(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    // Append to the registry's pending list.
    void AddToManager() override;
    void RemoveFromManager() override;
    // Both in pixels of the camera's rectangle (origin bottom left).
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
};

class GUILayer : public Behaviour {
public:
    static constexpr int32_t kClassID = kGUILayerClassID;
    static constexpr const char* kClassName = "GUILayer";

    GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Make and free the element registry.
    static void InitializeClass();
    static void CleanupClass();

    // Applies the pending changes, then draws the elements the camera sees, lowest z first.
    void RenderGUIElements();
    // The element under a screen point (pixels), the highest z winning; null outside the viewport.
    GUIElement* HitTest(float x, float y);
};

// The process's registered elements: an ordered set of instance identifiers (its nodes from the shared
// "mempoolalloc" block pool) and the changes not yet applied, in call order.
class GUIElementRegistry {
public:
    template <typename T>
    struct PoolAllocator {
        using value_type = T;
        PoolAllocator() = default;
        template <typename U>
        PoolAllocator(const PoolAllocator<U>&) {}
        T* allocate(size_t count) {
            MemoryPool* pool = count == 1 ? GetNodePool(sizeof(T)) : nullptr;
            void* block = pool != nullptr ? pool->Allocate() : ::operator new(count * sizeof(T));
            if (block == nullptr) {
                throw std::bad_alloc();
            }
            return static_cast<T*>(block);
        }
        void deallocate(T* block, size_t count) {
            if (MemoryPool* pool = count == 1 ? GetNodePool(sizeof(T)) : nullptr) {
                pool->Deallocate(block);
            } else {
                ::operator delete(block);
            }
        }
        template <typename U>
        bool operator==(const PoolAllocator<U>&) const {
            return true;
        }
    };
    using ElementSet = std::set<int32_t, std::less<int32_t>, PoolAllocator<int32_t>>;
    // The shared "mempoolalloc" pool of tree nodes, made on first use and never freed; null for a node
    // larger than its blocks.
    static MemoryPool* GetNodePool(size_t nodeSize);

    void AddElement(int32_t instanceID) { m_Pending.push_back({true, instanceID}); }
    void RemoveElement(int32_t instanceID) { m_Pending.push_back({false, instanceID}); }
    void ApplyPendingChanges();
    // The live elements of the set in drawing order (CompareGUIElementDepth).
    void GetSortedElements(dynamic_array<GUIElement*>& elements) const;
    const ElementSet& GetElements() const { return m_Elements; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct Change {
        bool add;
        int32_t instanceID;
    };
    dynamic_array<Change> m_Pending{kMemRenderer};
    ElementSet m_Elements;
};

// Null outside the GUILayer class's initialisation and clean-up.
GUIElementRegistry* GetGUIElementRegistry();

// By the z of the elements' local positions.
bool CompareGUIElementDepth(const GUIElement* a, const GUIElement* b);

// Draws the texture into the screen rectangle (pixels; a negative height flips it) with the source
// rectangle in texture coordinates and borders in pixels (all 0: a plain quad); material null uses the
// engine's GUI texture material. A null texture is reported and nothing drawn.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    Direv::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Direv::Material* material = nullptr);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Direv::Material* material = nullptr);
// Sets "_MainTex" with the scale that samples only the image of a texture the device pads.
void SetGUITextureMainTex(ShaderPropertySheet& sheet, Texture* texture);
// Resolves "_MainTex" and the vertex format of position, colour and first texture coordinate.
void DrawGUITextureInitPropertyNames();
// Forgets the GUI texture material (engine clean-up, tests).
void CleanupGUITextureMaterial();
