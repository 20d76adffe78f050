#pragma once

// The native records behind the script classes RectOffset and GUIStyle, as script fields store them.
// They live with the scripting glue until the immediate-mode GUI module takes them over; its script-side
// style keeps the eight states and four offsets inside this record, so pointers to them stay valid for the
// record's lifetime.
//
// One transfer routine per record serves every kind: the field order, type names, alignment marks and
// reference forms are those every kind needs ("m_Name" aligned after its characters and again as a
// node, the two boolean pairs followed by alignment).

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

// A stored reference kept as its instance identifier (0 for none); its type name is "PPtr<" + class + ">".
template <const char* kTypeName>
struct StoredObjectReference {
    int32_t instanceID = 0;

    static constexpr uint64_t kMinStoredSize = 12;
    static const char* GetTypeString() { return kTypeName; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.TransferPPtr(instanceID);
    }
    friend constexpr bool operator==(const StoredObjectReference&, const StoredObjectReference&) = default;
};
inline constexpr char kTexture2DReferenceType[] = "PPtr<Texture2D>";
inline constexpr char kFontReferenceType[] = "PPtr<Font>";

// "m_Left", "m_Right", "m_Top", "m_Bottom": four signed 32-bit values.
struct RectOffset {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
    friend constexpr bool operator==(const RectOffset&, const RectOffset&) = default;
};

// One visual state: a background texture and an opaque black text colour by default.
struct GUIStyleState {
    StoredObjectReference<kTexture2DReferenceType> m_Background;
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};

    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor", 0x200000);
    }
    friend bool operator==(const GUIStyleState&, const GUIStyleState&) = default;
};

class GUIStyle {
public:
    enum { kStateCount = 8, kOffsetCount = 4 };
    // States in stored order: normal, hover, active, focused, then the four "on" states.
    static constexpr const char* kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    // Offsets in stored order: border, margin, padding, overflow.
    static constexpr const char* kOffsetNames[kOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    // The bytes the shortest stored record takes (an empty name), which bounds a stored count of styles.
    static constexpr uint64_t kMinStoredSize = 348;

    EngineString m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Offsets[kOffsetCount];
    StoredObjectReference<kFontReferenceType> m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        for (int i = 0; i < kStateCount; ++i) {
            transfer.Transfer(m_States[i], kStateNames[i]);
        }
        for (int i = 0; i < kOffsetCount; ++i) {
            transfer.Transfer(m_Offsets[i], kOffsetNames[i]);
        }
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset", 0x200000);
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
