// The engine value objects in script fields: RectOffset and GUIStyle records in every kind, curves and
// gradients through their own transfers, arrays of them, the style's notification and its references.

#include "Runtime/Vela/ScriptFieldValues.h"

#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Tests/Support/ScriptFieldFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace ScriptFieldTest;

namespace {

using Names = std::vector<std::string>;

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// The stored form of a style, written out from the record table: words little-endian, or big-endian as
// the swapped reader takes them.
std::string Word(uint32_t value, bool big) {
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", big ? value : __builtin_bswap32(value));
    return text;
}
std::string Float(float value, bool big) {
    return Word(std::bit_cast<uint32_t>(value), big);
}
std::string StoredStyle(const GUIStyle& style, bool big) {
    std::string text = Word(static_cast<uint32_t>(style.m_Name.size()), big);
    for (char c : style.m_Name.view()) {
        char byte[3];
        std::snprintf(byte, sizeof(byte), "%02x", static_cast<uint8_t>(c));
        text += byte;
    }
    text += Repeat("00", static_cast<int>((4 - style.m_Name.size() % 4) % 4));
    for (const GUIStyleState& state : style.m_States) {
        text += Word(static_cast<uint32_t>(state.m_Background.instanceID), big) + Repeat("00", 8);
        const ColorRGBAf& c = state.m_TextColor;
        text += Float(c.r, big) + Float(c.g, big) + Float(c.b, big) + Float(c.a, big);
    }
    for (const RectOffset& o : style.m_Offsets) {
        for (int32_t v : {o.left, o.right, o.top, o.bottom}) {
            text += Word(static_cast<uint32_t>(v), big);
        }
    }
    text += Word(static_cast<uint32_t>(style.m_Font.instanceID), big) + Repeat("00", 8);
    for (int32_t v : {style.m_FontSize, style.m_FontStyle, style.m_Alignment}) {
        text += Word(static_cast<uint32_t>(v), big);
    }
    text += std::string(style.m_WordWrap ? "01" : "00") + (style.m_RichText ? "01" : "00") + "0000";
    text += Word(static_cast<uint32_t>(style.m_TextClipping), big) +
            Word(static_cast<uint32_t>(style.m_ImagePosition), big);
    for (float v : {style.m_ContentOffset.x, style.m_ContentOffset.y, style.m_FixedWidth, style.m_FixedHeight}) {
        text += Float(v, big);
    }
    return text + (style.m_StretchWidth ? "01" : "00") + (style.m_StretchHeight ? "01" : "00") + "0000";
}

// The default record: empty name, no backgrounds, text colours (0, 0, 0, 1), no font, rich text and
// stretch width on.
const std::string kDefaultStyle = "00000000" +
                                  Repeat("000000000000000000000000"
                                         "0000000000000000000000000000803f",
                                         8) +
                                  Repeat("00000000", 16) + Repeat("00", 12) + Repeat("00000000", 3) + "00010000" +
                                  Repeat("00000000", 6) + "01000000";

GUIStyle SampleStyle() {
    GUIStyle style;
    style.m_Name = "ab";
    for (int i = 0; i < GUIStyle::kStateCount; ++i) {
        style.m_States[i].m_Background.instanceID = i + 1;
    }
    style.m_States[7].m_TextColor = {1, 0.5f, 0, 1};
    style.m_Offsets[2] = {1, -2, 3, 4};
    style.m_Font.instanceID = 9;
    style.m_FontSize = 12;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_ContentOffset = {1.5f, -2};
    style.m_StretchHeight = true;
    return style;
}

class ScriptValueObjectsTest : public ScriptFieldFixture {
protected:
    void SetUp() override {
        ScriptFieldFixture::SetUp();
        SetIMGUIModule(&m_GUI);
    }
    template <class T>
    static T* NewConstructed() {
        return static_cast<T*>(NewConstructedScriptObject(T::StaticClass()));
    }
    static StyleScript* NewStyle(const GUIStyle& record) {
        StyleScript* style = NewConstructed<StyleScript>();
        style->Record() = record;
        return style;
    }
    StyleGUIModule m_GUI;
};

// Records every visit and answers old + 100 (0 stays 0).
class OffsetFunctor : public GenerateIDFunctor {
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override {
        visits.push_back({oldInstanceID, metaFlags});
        return oldInstanceID != 0 ? oldInstanceID + 100 : 0;
    }
    struct Visit {
        int32_t instanceID;
        uint32_t metaFlags;
    };
    std::vector<Visit> visits;
};

TEST_F(ScriptValueObjectsTest, RectOffsetFieldsWriteFreshRecordsForNullAndReadIntoNewObjects) {
    auto* holder = New<OffsetHolder>();
    EXPECT_EQ(Hex(Written(holder)), Repeat("00000000", 4) + "00000000");
    EXPECT_EQ(holder->offset, nullptr) << "writing a null field leaves it null";

    holder->offset = NewConstructed<OffsetScript>();
    holder->offset->Record() = RectOffset{1, -2, 3, 4};
    holder->offsets = MakeArray<OffsetScript*>({nullptr, holder->offset});
    dynamic_array<uint8_t> bytes = Written(holder);
    EXPECT_EQ(Hex(bytes), "01000000feffffff0300000004000000"
                          "02000000"
                          "00000000000000000000000000000000" // a null element: a fresh record
                          "01000000feffffff0300000004000000");

    dynamic_array<uint8_t> swapped = FromHex("00000001fffffffe0000000300000004"
                                             "00000002"
                                             "00000000000000000000000000000000"
                                             "00000001fffffffe0000000300000004");
    TypeTree tree = TreeOf(holder);
    for (int kind = 0; kind < 3; ++kind) {
        auto* copy = New<OffsetHolder>();
        bool read = kind == 0   ? ReadInto(copy, bytes)
                    : kind == 1 ? ReadSwappedInto(copy, swapped)
                                : ReadTolerantInto(copy, tree, bytes);
        ASSERT_TRUE(read) << "kind " << kind;
        ASSERT_NE(copy->offset, nullptr) << "reading into a null field makes a new object";
        EXPECT_EQ(copy->offset->Record(), (RectOffset{1, -2, 3, 4})) << "kind " << kind;
        ASSERT_EQ(System::Array::GetLength(copy->offsets), 2u);
        EXPECT_EQ(At<OffsetScript*>(copy->offsets, 0)->Record(), RectOffset{});
        EXPECT_EQ(At<OffsetScript*>(copy->offsets, 1)->Record(), (RectOffset{1, -2, 3, 4}));
    }
}

TEST_F(ScriptValueObjectsTest, StyleRecordsHaveTheirStoredFormInBothByteOrders) {
    auto* holder = New<StyleHolder>();
    holder->styles = MakeArray<StyleScript*>({nullptr});
    EXPECT_EQ(Hex(Written(holder)), kDefaultStyle + "01000000" + kDefaultStyle)
        << "a null field and a null element are written as the default record";
    EXPECT_EQ(holder->style, nullptr);
    EXPECT_EQ(kDefaultStyle.size() / 2, GUIStyle::kMinStoredSize);
    EXPECT_EQ(StoredStyle(GUIStyle(), false), kDefaultStyle);

    // With transfer flag bit 0 clear the font and backgrounds are identifiers followed by eight zeros.
    const GUIStyle sample = SampleStyle();
    holder->style = NewStyle(sample);
    holder->styles = nullptr;
    dynamic_array<uint8_t> bytes = Written(holder);
    EXPECT_EQ(Hex(bytes), StoredStyle(sample, false) + "00000000");

    auto* plain = New<StyleHolder>();
    ASSERT_TRUE(ReadInto(plain, bytes));
    EXPECT_EQ(StoredStyle(plain->style->Record(), false), StoredStyle(sample, false));
    dynamic_array<uint8_t> swapped = FromHex(StoredStyle(sample, true) + "00000000");
    auto* reversed = New<StyleHolder>();
    ASSERT_TRUE(ReadSwappedInto(reversed, swapped));
    EXPECT_EQ(StoredStyle(reversed->style->Record(), false), StoredStyle(sample, false));
    auto* tolerant = New<StyleHolder>();
    ASSERT_TRUE(ReadTolerantInto(tolerant, TreeOf(holder), bytes));
    EXPECT_EQ(StoredStyle(tolerant->style->Record(), false), StoredStyle(sample, false));
}

TEST_F(ScriptValueObjectsTest, EveryReadStyleIsNotifiedOnce) {
    auto* holder = New<StyleHolder>();
    holder->style = NewStyle(SampleStyle());
    holder->styles = MakeArray<StyleScript*>({NewStyle(GUIStyle()), nullptr, NewStyle(SampleStyle())});
    dynamic_array<uint8_t> bytes = Written(holder);
    TypeTree tree = TreeOf(holder);
    for (bool tolerant : {false, true}) {
        auto* copy = New<StyleHolder>();
        ASSERT_TRUE(tolerant ? ReadTolerantInto(copy, tree, bytes) : ReadInto(copy, bytes));
        EXPECT_EQ(copy->style->afterDeserialize, 1) << "tolerant " << tolerant;
        ASSERT_EQ(System::Array::GetLength(copy->styles), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(At<StyleScript*>(copy->styles, i)->afterDeserialize, 1) << "element " << i;
        }
    }
    dynamic_array<uint8_t> swapped = FromHex(StoredStyle(GUIStyle(), true) + "00000002" +
                                             StoredStyle(GUIStyle(), true) + StoredStyle(GUIStyle(), true));
    auto* copy = New<StyleHolder>();
    ASSERT_TRUE(ReadSwappedInto(copy, swapped));
    EXPECT_EQ(copy->style->afterDeserialize, 1);
    EXPECT_EQ(At<StyleScript*>(copy->styles, 1)->afterDeserialize, 1);

    // Without the GUI module no field is a style: none is stored and none notified.
    SetIMGUIModule(nullptr);
    auto* unknown = New<StyleHolder>();
    unknown->style = NewStyle(SampleStyle());
    EXPECT_EQ(Hex(Written(unknown)), "");
    EXPECT_EQ(Build(StyleHolder::StaticClass(), {kSerializeRemap, 1}).Size(), 0u);
}

TEST_F(ScriptValueObjectsTest, TheStyleTypeTreeMarksItsAlignmentAndTypesItsBooleans) {
    TypeTree tree = TreeOf(New<StyleHolder>());
    TypeTreeIterator style = FindChild(tree.Root(), "style");
    EXPECT_STREQ(style.TypeName(), "GUIStyle");
    EXPECT_EQ(ChildNames(style), (Names{"m_Name:string",
                                        "m_Normal:GUIStyleState",
                                        "m_Hover:GUIStyleState",
                                        "m_Active:GUIStyleState",
                                        "m_Focused:GUIStyleState",
                                        "m_OnNormal:GUIStyleState",
                                        "m_OnHover:GUIStyleState",
                                        "m_OnActive:GUIStyleState",
                                        "m_OnFocused:GUIStyleState",
                                        "m_Border:RectOffset",
                                        "m_Margin:RectOffset",
                                        "m_Padding:RectOffset",
                                        "m_Overflow:RectOffset",
                                        "m_Font:PPtr<Font>",
                                        "m_FontSize:int",
                                        "m_FontStyle:int",
                                        "m_Alignment:int",
                                        "m_WordWrap:bool",
                                        "m_RichText:bool",
                                        "m_TextClipping:int",
                                        "m_ImagePosition:int",
                                        "m_ContentOffset:Vector2f",
                                        "m_FixedWidth:float",
                                        "m_FixedHeight:float",
                                        "m_StretchWidth:bool",
                                        "m_StretchHeight:bool"}));
    auto aligned = [](const TypeTreeIterator& node) { return (node.Node().metaFlags & MetaFlags::AlignAfter) != 0; };
    for (const char* name : {"m_Name", "m_RichText", "m_StretchHeight"}) {
        EXPECT_TRUE(aligned(FindChild(style, name))) << name;
    }
    EXPECT_TRUE(aligned(FindChild(FindChild(style, "m_Name"), "Array")));
    EXPECT_FALSE(aligned(FindChild(style, "m_WordWrap")));
    TypeTreeIterator normal = FindChild(style, "m_Normal");
    EXPECT_EQ(ChildNames(normal), (Names{"m_Background:PPtr<Texture2D>", "m_TextColor:ColorRGBA"}));
    EXPECT_NE(FindChild(normal, "m_TextColor").Node().metaFlags & 0x200000u, 0u);
    EXPECT_EQ(FindChild(FindChild(normal, "m_Background"), "m_PathID").Node().metaFlags & 1u, 1u);
    EXPECT_EQ(ChildNames(FindChild(style, "m_Border")),
              (Names{"m_Left:int", "m_Right:int", "m_Top:int", "m_Bottom:int"}));
    EXPECT_NE(FindChild(style, "m_ContentOffset").Node().metaFlags & 0x200000u, 0u);

    TypeTreeIterator styles = FindChild(tree.Root(), "styles");
    EXPECT_STREQ(styles.TypeName(), "vector");
    EXPECT_STREQ(FindChild(FindChild(styles, "Array"), "data").TypeName(), "GUIStyle");
}

TEST_F(ScriptValueObjectsTest, TheRemapperVisitsTheFontAndBackgroundsOfStylesUnderTheFieldFlags) {
    auto* holder = New<StyleHolder>();
    holder->style = NewStyle(SampleStyle());
    holder->styles = MakeArray<StyleScript*>({NewStyle(SampleStyle())});
    EXPECT_EQ(CommandNames(Build(StyleHolder::StaticClass(), {kSerializeRemap, 1})), (Names{"style", "styles"}));

    for (bool writeBack : {false, true}) {
        OffsetFunctor functor;
        ReferenceRemapper remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        remapper.PushMetaFlag(0x4);
        ScriptInstance instance = Instance(holder);
        instance.Transfer(remapper);
        ASSERT_EQ(functor.visits.size(), 18u);
        for (const OffsetFunctor::Visit& visit : functor.visits) {
            EXPECT_EQ(visit.metaFlags & (kScriptFieldMetaFlags | 0x4), kScriptFieldMetaFlags | 0x4);
        }
        EXPECT_EQ(remapper.GetCurrentMetaFlags(), 0x4u);
        int32_t shift = writeBack ? 100 : 0;
        for (GUIStyle* record : {&holder->style->Record(), &At<StyleScript*>(holder->styles, 0)->Record()}) {
            EXPECT_EQ(record->m_Font.instanceID, 9 + shift);
            for (int i = 0; i < GUIStyle::kStateCount; ++i) {
                EXPECT_EQ(record->m_States[i].m_Background.instanceID, i + 1 + shift);
            }
        }
    }
    EXPECT_EQ(holder->style->afterDeserialize, 2) << "a remapped style is notified";
}

TEST_F(ScriptValueObjectsTest, CurvesAndGradientsGoThroughTheirOwnTransfersInEveryKind) {
    auto* values = New<ValueObjects>();
    values->curve = NewConstructed<CurveScript>();
    values->curve->Record().AddKey(AnimationCurve::Keyframe(0.5f, 2.0f));
    values->curve->Record().AddKey(AnimationCurve::Keyframe(1.0f, 3.0f));
    values->gradient = NewConstructed<GradientScript>();
    values->gradient->Record().m_Keys[0] = {10, 20, 30, 40};
    values->curves = MakeArray<CurveScript*>({values->curve, nullptr});
    dynamic_array<uint8_t> bytes = Written(values);
    TypeTree tree = TreeOf(values);
    EXPECT_EQ(ChildNames(tree.Root()), (Names{"offset:RectOffset", "curve:AnimationCurve", "gradient:GradientNEW",
                                              "style:GUIStyle", "offsets:vector", "curves:vector", "styles:vector"}));
    EXPECT_STREQ(FindChild(FindChild(FindChild(tree.Root(), "curves"), "Array"), "data").TypeName(), "AnimationCurve");

    for (bool tolerant : {false, true}) {
        auto* copy = New<ValueObjects>();
        ASSERT_TRUE(tolerant ? ReadTolerantInto(copy, tree, bytes) : ReadInto(copy, bytes));
        ASSERT_EQ(copy->curve->Record().GetKeyCount(), 2);
        EXPECT_EQ(copy->curve->Record().GetKeys()[1].value, 3.0f);
        EXPECT_EQ(copy->gradient->Record().m_Keys[0], (ColorRGBA32{10, 20, 30, 40}));
        ASSERT_EQ(System::Array::GetLength(copy->curves), 2u);
        EXPECT_EQ(At<CurveScript*>(copy->curves, 0)->Record().GetKeyCount(), 2);
        EXPECT_EQ(At<CurveScript*>(copy->curves, 1)->Record().GetKeyCount(), 0);
    }

    // Stored data without the fields leaves the script objects as they were; none is made.
    auto* empty = New<Empty>();
    TypeTree emptyTree = TreeOf(empty);
    dynamic_array<uint8_t> nothing = Written(empty);
    auto* kept = New<ValueObjects>();
    kept->curve = values->curve;
    ASSERT_TRUE(ReadTolerantInto(kept, emptyTree, nothing));
    EXPECT_EQ(kept->curve, values->curve);
    EXPECT_EQ(kept->curve->Record().GetKeyCount(), 2);
    EXPECT_EQ(kept->offset, nullptr);
    EXPECT_EQ(kept->style, nullptr);
    EXPECT_EQ(kept->curves, nullptr);
}

} // namespace

namespace {

// Damaged stored data of classes with references, value objects and nested-class arrays: a stored tree
// or bytes changed at random, read tolerantly and byte-swapped. Every read ends with errors and defaults,
// and nothing it makes is larger than the bytes could describe.
TEST_F(ScriptValueObjectsTest, DamagedTreesAndBytesGiveErrorsAndDefaultsWithinTheirSize) {
    auto* values = New<ValueObjects>();
    values->offset = NewConstructed<OffsetScript>();
    values->curve = NewConstructed<CurveScript>();
    values->curve->Record().AddKey(AnimationCurve::Keyframe(1.0f, 2.0f));
    values->style = NewStyle(SampleStyle());
    values->offsets = MakeArray<OffsetScript*>({values->offset, nullptr});
    values->curves = MakeArray<CurveScript*>({values->curve});
    values->styles = MakeArray<StyleScript*>({nullptr, values->style});
    auto* shapes = New<Shapes>();
    shapes->items = MakeList<Entry*>({New<Entry>(), New<Entry>(), New<Entry>()});
    shapes->transforms = MakeArray<TransformScript*>({nullptr, nullptr});
    auto* outer = New<Outer>();
    outer->inners = MakeArray<Inner*>({New<Inner>(), New<Inner>()});
    At<Inner*>(outer->inners, 0)->name = System::String::NewUtf8("name");
    outer->pairs = System::Array::New(ScriptClassOfValue<Pair>(), 2);
    outer->targets = MakeArray<Target*>({nullptr});
    struct Sample {
        TypeTree tree;
        dynamic_array<uint8_t> bytes;
    };
    const Sample samples[] = {
        {TreeOf(values), Written(values)}, {TreeOf(shapes), Written(shapes)}, {TreeOf(outer), Written(outer)}};
    auto within = [](System::Array* array, size_t bound) { return System::Array::GetLength(array) <= bound; };

    std::mt19937 random(4321);
    for (int round = 0; round < 10000; ++round) {
        const Sample& sample = samples[round % 3];
        TypeTree tree = sample.tree;
        dynamic_array<uint8_t> bytes = sample.bytes;
        switch (random() % 5) {
            case 0: // a damaged count, length or identifier
                if (bytes.size() >= 4) {
                    size_t at = (random() % (bytes.size() / 4)) * 4;
                    uint32_t value = random() % 2 == 0 ? static_cast<uint32_t>(random()) : 0x7FFFFFF0u + random() % 32;
                    std::memcpy(bytes.data() + at, &value, 4);
                }
                break;
            case 1: // truncated
                bytes.resize_uninitialized(random() % (bytes.size() + 1));
                break;
            case 2: // any byte
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
                break;
            default: { // a stored node's size, array mark or alignment marks
                TypeTreeNode& node = tree.NodeAt(1 + random() % (tree.NodeCount() - 1));
                switch (random() % 3) {
                    case 0:
                        node.byteSize = static_cast<int32_t>(random() % 64) - 2;
                        break;
                    case 1:
                        node.isArray ^= 1;
                        break;
                    default:
                        node.metaFlags ^= random() % 2 == 0 ? MetaFlags::AlignAfter : MetaFlags::ChildAligned;
                        break;
                }
                break;
            }
        }
        bool swapped = (round / 3) % 2 == 0;
        size_t bound = bytes.size();
        auto read = [&](auto* copy) {
            if (swapped) {
                ReadSwappedInto(copy, bytes);
            } else {
                ReadTolerantInto(copy, tree, bytes, (round & 4) != 0 ? uint32_t(TransferFlags::SwapByteOrder) : 0u);
            }
        };
        if (round % 3 == 0) {
            auto* copy = New<ValueObjects>();
            read(copy);
            EXPECT_TRUE(within(copy->offsets, bound) && within(copy->curves, bound) && within(copy->styles, bound));
            if (copy->curve != nullptr) {
                EXPECT_LE(static_cast<size_t>(copy->curve->Record().GetKeyCount()), bound);
            }
        } else if (round % 3 == 1) {
            auto* copy = New<Shapes>();
            read(copy);
            EXPECT_TRUE(within(copy->transforms, bound));
            if (copy->items != nullptr) {
                EXPECT_TRUE(within(ListItems(copy->items), bound));
                EXPECT_LE(static_cast<size_t>(copy->items->m_Size), System::Array::GetLength(ListItems(copy->items)));
            }
        } else {
            auto* copy = New<Outer>();
            read(copy);
            EXPECT_TRUE(within(copy->inners, bound) && within(copy->pairs, bound) && within(copy->targets, bound));
        }
        if (HasFailure()) {
            FAIL() << "round " << round;
        }
    }
}

} // namespace
