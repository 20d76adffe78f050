#pragma once

// Structures shared by the serialization tests: one of every stored form.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstring>

#include <map>
#include <vector>

namespace SerializeTest {

// A reference field as the stream kinds see it: an instance identifier stored as a "PPtr<GameObject>"
// through TransferPPtr, as the object model's PPtr is.
struct ThingRef {
    int32_t instanceID = 0;
    ThingRef() = default;
    explicit ThingRef(int32_t id) : instanceID(id) {}
    int32_t GetInstanceID() const { return instanceID; }
    friend bool operator==(const ThingRef&, const ThingRef&) = default;
    friend auto operator<=>(const ThingRef&, const ThingRef&) = default;
};

} // namespace SerializeTest

template <>
struct SerializeTraits<SerializeTest::ThingRef> {
    static constexpr bool kIsBasic = false;
    static constexpr bool kAcceptAnyStoredType = true;
    static constexpr uint64_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    template <class TransferFunction>
    static void Transfer(SerializeTest::ThingRef& data, TransferFunction& transfer) {
        transfer.TransferPPtr(data.instanceID);
    }
};

namespace SerializeTest {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kBulkCopy = true;
    template <class K>
    void Transfer(K& transfer) {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Item {
    EngineString name;
    int16_t count = 0;
    ThingRef owner;
    static const char* GetTypeString() { return "Item"; }
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(name, "name");
        transfer.Transfer(count, "count");
        transfer.Align();
        transfer.Transfer(owner, "owner", MetaFlags::StrongReference);
    }
    friend bool operator==(const Item& a, const Item& b) {
        return a.name == b.name.view() && a.count == b.count && a.owner.GetInstanceID() == b.owner.GetInstanceID();
    }
};

// Every template: nested structures, arrays of basic values and of structures, strings, maps,
// references, 1- and 2-byte values followed by alignment, streaming info and typeless bytes.
struct Everything {
    bool enabled = false;
    uint8_t layer = 0;
    int32_t number = 0;
    int64_t big = 0;
    double ratio = 0;
    Rect rect;
    EngineString title;
    dynamic_array<float> weights{kMemDefault};
    std::vector<Item> items;
    std::vector<EngineString> tags;
    std::map<EngineString, int32_t> scores;
    ThingRef target;
    std::vector<ThingRef> children;
    StreamingInfo stream;
    dynamic_array<uint8_t> blob{kMemDefault};

    static const char* GetTypeString() { return "Everything"; }
    template <class K>
    void Transfer(K& transfer) {
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(layer, "m_Layer");
        transfer.Align();
        transfer.Transfer(number, "m_Number");
        transfer.Transfer(big, "m_Big");
        transfer.Transfer(ratio, "m_Ratio");
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(title, "m_Title");
        transfer.Transfer(weights, "m_Weights");
        transfer.Transfer(items, "m_Items");
        transfer.Transfer(tags, "m_Tags");
        transfer.Transfer(scores, "m_Scores");
        transfer.Transfer(target, "m_Target");
        transfer.Transfer(children, "m_Children", MetaFlags::StrongReference);
        transfer.Transfer(stream, "m_StreamData");
        int32_t size = static_cast<int32_t>(blob.size());
        transfer.TransferTypeless(&size, "m_Blob");
        if constexpr (K::kIsReading) {
            blob.resize_initialized(static_cast<size_t>(size));
        }
        transfer.TransferTypelessBytes(size, blob.data());
    }
    friend bool operator==(const Everything& a, const Everything& b) {
        auto sameArray = [](const auto& x, const auto& y) {
            return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
        };
        bool sameTags = a.tags.size() == b.tags.size();
        for (size_t i = 0; sameTags && i < a.tags.size(); ++i) {
            sameTags = a.tags[i] == b.tags[i].view();
        }
        bool sameScores = a.scores.size() == b.scores.size();
        for (auto ia = a.scores.begin(), ib = b.scores.begin(); sameScores && ia != a.scores.end(); ++ia, ++ib) {
            sameScores = ia->first == ib->first.view() && ia->second == ib->second;
        }
        return a.enabled == b.enabled && a.layer == b.layer && a.number == b.number && a.big == b.big &&
               a.ratio == b.ratio && a.rect == b.rect && a.title == b.title.view() && sameArray(a.weights, b.weights) &&
               a.items == b.items && sameTags && sameScores && a.target == b.target && a.children == b.children &&
               a.stream.offset == b.stream.offset && a.stream.size == b.stream.size &&
               a.stream.path == b.stream.path.view() && sameArray(a.blob, b.blob);
    }
};

// Elements a read of an Everything may have sized from stored counts.
inline size_t StoredElements(const Everything& e) {
    size_t n = e.title.size() + e.weights.size() + e.items.size() + e.tags.size() + e.scores.size() +
               e.children.size() + e.stream.path.size() + e.blob.size();
    for (const Item& item : e.items) {
        n += item.name.size();
    }
    for (const EngineString& tag : e.tags) {
        n += tag.size();
    }
    for (const auto& score : e.scores) {
        n += score.first.size();
    }
    return n;
}

// Turns a little-endian stream into its big-endian form by walking the tree that describes it.
inline void SwapStored(const TypeTreeIterator& node, uint8_t* data, size_t& position) {
    const TypeTreeNode& record = node.Node();
    if (!node.FirstChild()) {
        if (record.byteSize > 1) {
            std::reverse(data + position, data + position + record.byteSize);
        }
        position += static_cast<size_t>(record.byteSize);
    } else if (record.isArray != 0) {
        int32_t count;
        std::memcpy(&count, data + position, 4);
        std::reverse(data + position, data + position + 4);
        position += 4;
        TypeTreeIterator element = node.FirstChild().NextSibling();
        for (int32_t i = 0; i < count; ++i) {
            SwapStored(element, data, position);
        }
    } else {
        for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling()) {
            SwapStored(child, data, position);
        }
    }
    if ((record.metaFlags & MetaFlags::AlignAfter) != 0) {
        position = (position + 3) & ~size_t(3);
    }
}

inline Everything MakeEverything() {
    Everything e;
    e.enabled = true;
    e.layer = 7;
    e.number = -123456;
    e.big = 0x0102030405060708ll;
    e.ratio = 0.25;
    e.rect = {1.5f, -2.0f, 640.0f, 480.0f};
    e.title = "hello";
    for (float w : {0.5f, 1.0f, 2.0f}) {
        e.weights.push_back(w);
    }
    e.items.push_back({"sword", 3, ThingRef(-12)});
    e.items.push_back({"a much longer item name beyond the inline buffer", -1, ThingRef(0)});
    e.tags = {"a", "", "abcd", "abcde"};
    e.scores = {{"alice", 10}, {"bob", -3}};
    e.target = ThingRef(-14);
    e.children = {ThingRef(-16), ThingRef(-18)};
    e.stream.offset = 4096;
    e.stream.size = 100;
    e.stream.path = "archive:/res";
    for (uint8_t b : {1, 2, 3, 4, 5}) {
        e.blob.push_back(b);
    }
    return e;
}

} // namespace SerializeTest
