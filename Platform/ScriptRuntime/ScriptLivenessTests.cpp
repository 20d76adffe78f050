#include "Platform/ScriptRuntime/ScriptLiveness.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Array.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class Asset : public System::Object {
    SCRIPT_OBJECT(Asset, System::Object)

public:
    int32_t id = 0;
};

class Texture : public Asset {
    SCRIPT_OBJECT(Texture, Asset)
};

struct Slot {
    int32_t weight;
    Asset* asset;
};

class Holder : public System::Object {
    SCRIPT_OBJECT(Holder, System::Object)

public:
    Asset* direct = nullptr;
    Slot slot{};
    System::ArrayOf<System::Object*>* many = nullptr;
    Holder* next = nullptr;
    Asset* unregistered = nullptr; // not in the metadata, so not followed
    static inline Holder* s_Root = nullptr;
};

void Register() {
    static bool registered = [] {
        ScriptImage* image = ScriptImage::Load("Assembly-LivenessTest");
        ScriptClassBuilder<Asset>(image, "Game", "Asset");
        ScriptClassBuilder<Texture>(image, "Game", "Texture");
        ScriptClassBuilder<Slot>(image, "Game", "Slot")
            .Field("weight", SCRIPT_FIELD(Slot, weight))
            .Field("asset", SCRIPT_FIELD(Slot, asset));
        ScriptClassBuilder<Holder>(image, "Game", "Holder")
            .Field("direct", SCRIPT_FIELD(Holder, direct))
            .Field("slot", SCRIPT_FIELD(Holder, slot))
            .Field("many", SCRIPT_FIELD(Holder, many))
            .Field("next", SCRIPT_FIELD(Holder, next))
            .StaticField("s_Root", &Holder::s_Root);
        return true;
    }();
    (void)registered;
}

Asset* MakeAsset(int32_t id, bool texture = false) {
    Asset* asset = texture ? new Texture() : new Asset();
    asset->id = id;
    return asset;
}

struct Seen {
    std::set<int32_t> ids;
    int batches = 0;
};

void Collect(System::Object** objects, int32_t count, void* userData) {
    auto* seen = static_cast<Seen*>(userData);
    ++seen->batches;
    EXPECT_LE(count, 2);
    for (int32_t i = 0; i < count; ++i) {
        seen->ids.insert(static_cast<Asset*>(objects[i])->id);
    }
}

TEST(ScriptLiveness, ReportsFilterClassObjectsReachableFromRootsAndStatics) {
    Register();
    auto* root = new Holder();
    root->direct = MakeAsset(1);
    root->slot.asset = MakeAsset(2, true);
    root->many = System::ArrayOf<System::Object*>::New(3);
    (*root->many)[0] = MakeAsset(3);
    (*root->many)[2] = root; // cycles are visited once
    root->next = new Holder();
    root->next->direct = root->direct;
    root->unregistered = MakeAsset(99);
    Holder::s_Root = new Holder();
    Holder::s_Root->direct = MakeAsset(4);

    Seen seen;
    {
        ScriptLiveness liveness(Asset::StaticClass(), 2, &Collect, &seen);
        liveness.FromRoot(root);
        liveness.FromStatics();
    }
    EXPECT_EQ(seen.ids, (std::set<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(seen.batches, 2);

    Seen textures;
    {
        ScriptLiveness liveness(Texture::StaticClass(), 10, &Collect, &textures);
        liveness.FromRoot(root);
        liveness.End();
    }
    EXPECT_EQ(textures.ids, (std::set<int32_t>{2}));
    Holder::s_Root = nullptr;
}

} // namespace
