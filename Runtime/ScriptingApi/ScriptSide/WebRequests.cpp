#include "Runtime/ScriptingApi/ScriptSide/WebRequests.h"

#include "Platform/ScriptRuntime/RododOzavud/DirevException.h"
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Runtime/ScriptingApi/ScriptSide/UrlTranscoder.h"
#include "Runtime/Vela/Coroutine.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace RododOzavud {

// The coroutine step reads the engine download straight from this field.
static_assert(offsetof(WWW, m_Ptr) == kWWWNativeOffset);

namespace {

using Bytes = System::ArrayOf<uint8_t>;
using Texts = System::ArrayOf<System::String*>;

constexpr std::u16string_view kStatusPrefix = u"HTTP/";
constexpr std::u16string_view kStatusKey = u"STATUS";
constexpr std::u16string_view kSeparator = u": ";
constexpr const char* kNotDone = "WWW is not finished downloading yet";

System::String* NewText(std::u16string_view units) {
    return System::String::New(units);
}

char16_t FoldCase(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& unit : upper) {
        unit = FoldCase(unit);
    }
    return upper;
}

size_t FindIgnoringCase(std::u16string_view text, std::u16string_view wanted) {
    for (size_t at = 0; at + wanted.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < wanted.size() && FoldCase(text[at + i]) == FoldCase(wanted[i])) {
            ++i;
        }
        if (i == wanted.size()) {
            return at;
        }
    }
    return std::u16string_view::npos;
}

bool IsWhiteSpace(char16_t unit) {
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == 0x85 || unit == 0xA0;
}

std::u16string_view Trim(std::u16string_view text, bool (*drop)(char16_t)) {
    while (!text.empty() && drop(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && drop(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

[[noreturn]] void RaiseNotDone() {
    ScriptRaise(new DirevException(System::String::NewUtf8(kNotDone)));
}

} // namespace

// HeaderNameComparer --------------------------------------------------------------------------------------

bool HeaderNameComparer::Equals(System::String* a, System::String* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    std::u16string_view left = a->View();
    std::u16string_view right = b->View();
    return left.size() == right.size() && FindIgnoringCase(left, right) == 0;
}

int32_t HeaderNameComparer::GetHashCode(System::String* value) {
    if (value == nullptr) {
        return 0;
    }
    uint32_t hash = 2166136261u;
    for (char16_t unit : value->View()) {
        hash = (hash ^ FoldCase(unit)) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

// WWW -----------------------------------------------------------------------------------------------------

void WWW::Construct(System::String* url, Bytes* postData, HeaderDictionary* headers) {
    SCRIPT_INTERNAL_CALL(WWW, InitWWW)(this, url, postData, FlattenedHeadersFrom(headers));
}

namespace {

constexpr const char* kContentTypeHeader = "Content-Type";
constexpr const char* kMultipartType = "multipart/form-data; boundary=\"";
constexpr const char* kUrlEncodedType = "application/x-www-form-urlencoded";
constexpr std::string_view kDelimiter = "--";
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kTypeOpening = "Content-Type: ";
constexpr std::string_view kNameOpening = "Content-Disposition: form-data; name=\"";
constexpr std::string_view kQuote = "\"";
constexpr std::string_view kFileNameOpening = "; filename=\"";
constexpr const char* kWordOpener = "=?";
constexpr const char* kWordCharset = "utf-8";
constexpr const char* kWordMarker = "?Q?";
constexpr const char* kWordCloser = "?=";

// The body as it grows; its bytes become one script array at the end.
class BodyBuffer {
public:
    BodyBuffer() { m_Bytes.reserve(1024); }
    void Add(std::string_view text) { m_Bytes.insert(m_Bytes.end(), text.begin(), text.end()); }
    void Add(Bytes* bytes) {
        const size_t length = System::Array::GetLength(bytes);
        if (length != 0) {
            m_Bytes.insert(m_Bytes.end(), bytes->Data(), bytes->Data() + length);
        }
    }
    Bytes* ToArray() const {
        Bytes* array = Bytes::New(static_cast<int64_t>(m_Bytes.size()));
        if (!m_Bytes.empty()) {
            std::memcpy(array->Data(), m_Bytes.data(), m_Bytes.size());
        }
        return array;
    }

private:
    std::string m_Bytes;
};

std::string Utf8Of(System::String* text) {
    return text != nullptr ? System::String::ToUtf8(text) : std::string();
}

// A name inside a quoted parameter. One that is not 7-bit clean, or that holds the encoded-word opener, a
// double quote or a backslash (either would end or escape the quotes), goes as an encoded word, whose
// quoted-printable form escapes the quote.
std::string EncodedName(System::String* name) {
    const std::string plain = Utf8Of(name);
    System::Text::Encoding* utf8 = System::Text::Encoding::get_UTF8();
    const bool quotable =
        plain.find(kWordOpener) == std::string::npos && plain.find_first_of("\"\\") == std::string::npos;
    if (quotable && UrlTranscoder::IsSevenBitClean(name != nullptr ? name : System::String::NewUtf8(""), utf8)) {
        return plain;
    }
    return std::string(kWordOpener) + kWordCharset + kWordMarker +
           Utf8Of(UrlTranscoder::QuotedPrintableEncode(name, utf8)) + kWordCloser;
}

// A file name without the folders before it: a sent path would tell the server about the sender's files.
System::String* BareFileName(System::String* fileName) {
    std::string name = Utf8Of(fileName);
    const size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? fileName : System::String::NewUtf8(name.substr(separator + 1));
}

template <class L>
auto* ItemOf(L* list, int32_t index) {
    return ScriptNullCheck(list)->get_Item(index);
}

} // namespace

void WWW::Construct(System::String* url, RequestForm* form) {
    ScriptNullCheck(form);
    System::ArrayOf<System::String*>* headers = FlattenedHeadersFrom(FormHeaders(form));
    SCRIPT_INTERNAL_CALL(WWW, InitWWW)(this, url, FormBody(form), headers);
}

HeaderDictionary* WWW::FormHeaders(RequestForm* form) {
    auto* headers = new HeaderDictionary();
    if (ScriptNullCheck(form)->containsFiles) {
        const std::string type =
            kMultipartType + Utf8Of(System::Text::Encoding::get_UTF8()->GetString(form->boundary)) + "\"";
        headers->set_Item(System::String::NewUtf8(kContentTypeHeader), System::String::NewUtf8(type));
    } else {
        headers->set_Item(System::String::NewUtf8(kContentTypeHeader), System::String::NewUtf8(kUrlEncodedType));
    }
    return headers;
}

Bytes* WWW::FormBody(RequestForm* form) {
    BodyBuffer body;
    const int32_t count = ScriptNullCheck(form->formData)->get_Count();
    if (form->containsFiles) {
        for (int32_t i = 0; i < count; ++i) {
            body.Add(kLineBreak);
            body.Add(kDelimiter);
            body.Add(form->boundary);
            body.Add(kLineBreak);
            body.Add(kTypeOpening);
            body.Add(Utf8Of(ItemOf(form->types, i)));
            body.Add(kLineBreak);
            body.Add(kNameOpening);
            body.Add(EncodedName(ItemOf(form->fieldNames, i)));
            body.Add(kQuote);
            if (System::String* fileName = ItemOf(form->fileNames, i)) {
                body.Add(kFileNameOpening);
                body.Add(EncodedName(BareFileName(fileName)));
                body.Add(kQuote);
            }
            body.Add(kLineBreak);
            body.Add(kLineBreak);
            body.Add(ItemOf(form->formData, i));
        }
        body.Add(kLineBreak);
        body.Add(kDelimiter);
        body.Add(form->boundary);
        body.Add(kDelimiter);
        body.Add(kLineBreak);
        return body.ToArray();
    }
    System::Text::Encoding* utf8 = System::Text::Encoding::get_UTF8();
    for (int32_t i = 0; i < count; ++i) {
        if (i != 0) {
            body.Add("&");
        }
        body.Add(UrlTranscoder::UrlEncodeBytes(utf8->GetBytes(ItemOf(form->fieldNames, i))));
        body.Add("=");
        body.Add(UrlTranscoder::UrlEncodeBytes(ItemOf(form->formData, i)));
    }
    return body.ToArray();
}

void WWW::Construct(System::String* url, Hash128 hash, uint32_t crc) {
    SCRIPT_INTERNAL_CALL(WWW, INTERNAL_CALL_WWW)(this, url, hash, crc);
}

WWW* WWW::CachedRequest(System::String* url, int32_t version, uint32_t crc) {
    return CachedRequest(url, Hash128{0, 0, 0, static_cast<uint32_t>(version)}, crc);
}

WWW* WWW::CachedRequest(System::String* url, Hash128 hash, uint32_t crc) {
    auto* request = new WWW();
    request->Construct(url, hash, crc);
    return request;
}

void WWW::Dispose() {
    SCRIPT_INTERNAL_CALL(WWW, DestroyWWW)(this, kScriptTrue);
}

void WWW::Finalize() {
    FinalizeAfterRelease(this, [this] { SCRIPT_INTERNAL_CALL(WWW, DestroyWWW)(this, kScriptFalse); });
}

bool WWW::get_isDone() {
    return SCRIPT_INTERNAL_CALL(WWW, get_isDone)(this) != kScriptFalse;
}

float WWW::get_progress() {
    return SCRIPT_INTERNAL_CALL(WWW, get_progress)(this);
}

System::String* WWW::get_error() {
    return SCRIPT_INTERNAL_CALL(WWW, get_error)(this);
}

Bytes* WWW::get_bytes() {
    return SCRIPT_INTERNAL_CALL(WWW, get_bytes)(this);
}

System::String* WWW::get_responseHeadersString() {
    return SCRIPT_INTERNAL_CALL(WWW, get_responseHeadersString)(this);
}

Object* WWW::get_assetBundle() {
    return SCRIPT_INTERNAL_CALL(WWW, get_assetBundle)(this);
}

Object* WWW::get_ResponseTexture() {
    return SCRIPT_INTERNAL_CALL(WWW, GetTexture)(this, kScriptFalse);
}

HeaderDictionary* WWW::get_ResponseHeaderDictionary() {
    if (!get_isDone()) {
        RaiseNotDone();
    }
    return ParseHttpHeaderString(get_responseHeadersString());
}

System::String* WWW::get_ResponseText() {
    if (!get_isDone()) {
        RaiseNotDone();
    }
    System::Text::Encoding* encoding = nullptr;
    System::String* contentType = nullptr;
    if (get_ResponseHeaderDictionary()->TryGetValue(System::String::NewUtf8("CONTENT-TYPE"), contentType)) {
        encoding = CharsetOf(contentType);
    }
    if (encoding == nullptr) {
        encoding = System::Text::Encoding::get_UTF8();
    }
    return encoding->GetString(get_bytes());
}

HeaderDictionary* WWW::ParseHttpHeaderString(System::String* input) {
    if (input == nullptr) {
        ScriptThrow<System::ArgumentException>("input was null to ParseHttpHeaderString");
    }
    auto* headers = new HeaderDictionary(new HeaderNameComparer());
    std::u16string_view rest = input->View();
    bool first = true;
    while (!rest.empty()) {
        const size_t end = rest.find_first_of(u"\r\n");
        const std::u16string_view line = rest.substr(0, end);
        if (end == std::u16string_view::npos) {
            rest = {};
        } else {
            const size_t skip = rest.substr(end, 2) == u"\r\n" ? 2 : 1;
            rest.remove_prefix(end + skip);
        }
        const bool statusLine = first && line.starts_with(kStatusPrefix);
        first = false;
        if (statusLine) {
            headers->set_Item(NewText(kStatusKey), NewText(line));
            continue;
        }
        const size_t separator = line.find(kSeparator);
        if (separator == std::u16string_view::npos) {
            continue;
        }
        headers->set_Item(NewText(UpperCase(line.substr(0, separator))),
                          NewText(line.substr(separator + kSeparator.size())));
    }
    return headers;
}

// The charset value is cut at the next parameter before its quotes and blanks are trimmed, so that a
// quoted name followed by further parameters is read as the bare name.
System::Text::Encoding* WWW::CharsetOf(System::String* contentType) {
    if (contentType == nullptr) {
        return nullptr;
    }
    std::u16string_view text = contentType->View();
    const size_t charset = FindIgnoringCase(text, u"charset");
    if (charset == std::u16string_view::npos) {
        return nullptr;
    }
    const size_t equals = text.find(u'=', charset);
    if (equals == std::u16string_view::npos) {
        return nullptr;
    }
    std::u16string_view name = text.substr(equals + 1);
    name = name.substr(0, name.find(u';'));
    name = Trim(name, &IsWhiteSpace);
    name = Trim(name, [](char16_t unit) { return unit == u'\'' || unit == u'"'; });
    name = Trim(name, &IsWhiteSpace);
    System::String* encodingName = NewText(name);
    try {
        return System::Text::Encoding::GetEncoding(encodingName);
    } catch (const ScriptException& error) {
        if (!error.GetException()->GetClass()->IsSubclassOf(System::ArgumentException::StaticClass())) {
            throw;
        }
    }
    const std::string message = "Unsupported character set '" + encodingName->ToUtf8() + "', using UTF-8";
    Debug::Log(System::String::NewUtf8(message));
    return nullptr;
}

Texts* WWW::FlattenedHeadersFrom(HeaderDictionary* headers) {
    if (headers == nullptr) {
        return nullptr;
    }
    auto* names = headers->get_Keys();
    auto* values = headers->get_Values();
    auto* flat = Texts::New(static_cast<int64_t>(names->get_Count()) * 2);
    for (int32_t i = 0; i < names->get_Count(); ++i) {
        (*flat)[2 * i] = names->get_Item(i);
        (*flat)[2 * i + 1] = values->get_Item(i);
    }
    return flat;
}

System::String* WWW::EscapeUrlText(System::String* text) {
    return RododOzavud::EscapeUrlText(text);
}

System::String* WWW::EscapeUrlText(System::String* text, System::Text::Encoding* encoding) {
    return RododOzavud::EscapeUrlText(text, encoding);
}

System::String* WWW::UnescapeUrlText(System::String* text) {
    return RododOzavud::UnescapeUrlText(text);
}

System::String* WWW::UnescapeUrlText(System::String* text, System::Text::Encoding* encoding) {
    return RododOzavud::UnescapeUrlText(text, encoding);
}

// RequestForm ---------------------------------------------------------------------------------------------

void RequestForm::Construct() {
    formData = new ByteList();
    fieldNames = new TextList();
    fileNames = new TextList();
    types = new TextList();
    boundary = Bytes::New(40);
    for (int64_t i = 0; i < 40; ++i) {
        int32_t r = Random::Range(48, 110);
        if (r > 57) {
            r += 7;
        }
        if (r > 90) {
            r += 6;
        }
        (*boundary)[i] = static_cast<uint8_t>(r);
    }
}

void RequestForm::AddTextField(System::String* fieldName, System::String* value) {
    AddTextField(fieldName, value, System::Text::Encoding::get_UTF8());
}

void RequestForm::AddTextField(System::String* fieldName, System::String* value, System::Text::Encoding* encoding) {
    fieldNames->Add(fieldName);
    fileNames->Add(nullptr);
    formData->Add(ScriptNullCheck(encoding)->GetBytes(value));
    const std::string type = "text/plain; charset=\"" + System::String::ToUtf8(encoding->get_WebName()) + "\"";
    types->Add(System::String::NewUtf8(type));
}

// DelegateUtility -----------------------------------------------------------------------------------------

System::Delegate* DelegateUtility::CreateDelegateForMethod(System::Reflection::MethodInfo* method,
                                                           System::Type* delegateType, System::Object* target) {
    return System::Delegate::CreateDelegate(delegateType, target, method);
}

System::Reflection::MethodInfo* DelegateUtility::GetDelegateMethod(System::Delegate* callback) {
    return ScriptNullCheck(callback)->get_Method();
}

// RuleTextAttribute, FloatLimits --------------------------------------------------------------------------

void RuleTextAttribute::Construct(System::Object* rule) {
    m_Text = ScriptNullCheck(rule)->ToString();
}

float FloatLimits::FloatMinNormal = std::bit_cast<float>(0x00800000u);
float FloatLimits::FloatMinDenormal = std::bit_cast<float>(0x00000001u);
bool FloatLimits::IsFlushToZeroEnabled = true;

// Registration --------------------------------------------------------------------------------------------

namespace {
constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
constexpr uint16_t kOverride = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;
} // namespace

void RegisterWebRequestClasses(ScriptImage* engine) {
    using Escape = System::String* (*)(System::String*);
    using EscapeWith = System::String* (*)(System::String*, System::Text::Encoding*);
    ScriptClass* www =
        ScriptClassBuilder<WWW>(engine, "RododOzavud", "WWW")
            .Flags(ScriptClassFlags::kSealed)
            .Field("m_Ptr", SCRIPT_FIELD(WWW, m_Ptr), ScriptFieldFlags::kPrivate)
            .Method<static_cast<void (WWW::*)(System::String*, Bytes*, HeaderDictionary*)>(&WWW::Construct)>(".ctor")
            .Method<static_cast<void (WWW::*)(System::String*, Hash128, uint32_t)>(&WWW::Construct)>(".ctor")
            .Method<static_cast<void (WWW::*)(System::String*, RequestForm*)>(&WWW::Construct)>(".ctor")
            .Method<static_cast<WWW* (*)(System::String*, int32_t, uint32_t)>(&WWW::CachedRequest)>("CachedRequest",
                                                                                                    kStatic)
            .Method<static_cast<WWW* (*)(System::String*, Hash128, uint32_t)>(&WWW::CachedRequest)>("CachedRequest",
                                                                                                    kStatic)
            .Method<&WWW::Dispose>("Dispose")
            .Method<&WWW::get_isDone>("get_isDone")
            .Method<&WWW::get_progress>("get_progress")
            .Method<&WWW::get_error>("get_error")
            .Method<&WWW::get_bytes>("get_bytes")
            .Method<&WWW::get_responseHeadersString>("get_responseHeadersString")
            .Method<&WWW::get_assetBundle>("get_assetBundle")
            .Method<&WWW::get_ResponseTexture>("get_ResponseTexture")
            .Method<&WWW::get_ResponseHeaderDictionary>("get_ResponseHeaderDictionary")
            .Method<&WWW::get_ResponseText>("get_ResponseText")
            .Method<static_cast<Escape>(&WWW::EscapeUrlText)>("EscapeUrlText", kStatic)
            .Method<static_cast<EscapeWith>(&WWW::EscapeUrlText)>("EscapeUrlText", kStatic)
            .Method<static_cast<Escape>(&WWW::UnescapeUrlText)>("UnescapeUrlText", kStatic)
            .Method<static_cast<EscapeWith>(&WWW::UnescapeUrlText)>("UnescapeUrlText", kStatic)
            .Get();
    ScriptClassBuilder<HeaderNameComparer>(engine, "RododOzavud", "HeaderNameComparer")
        .DeclaredIn(www)
        .Flags(ScriptClassFlags::kSealed);
    using AddText = void (RequestForm::*)(System::String*, System::String*);
    using AddTextWith = void (RequestForm::*)(System::String*, System::String*, System::Text::Encoding*);
    ScriptClassBuilder<RequestForm>(engine, "RododOzavud", "RequestForm")
        .Flags(ScriptClassFlags::kSealed)
        .Field("formData", SCRIPT_FIELD(RequestForm, formData), ScriptFieldFlags::kPrivate)
        .Field("fieldNames", SCRIPT_FIELD(RequestForm, fieldNames), ScriptFieldFlags::kPrivate)
        .Field("fileNames", SCRIPT_FIELD(RequestForm, fileNames), ScriptFieldFlags::kPrivate)
        .Field("types", SCRIPT_FIELD(RequestForm, types), ScriptFieldFlags::kPrivate)
        .Field("boundary", SCRIPT_FIELD(RequestForm, boundary), ScriptFieldFlags::kPrivate)
        .Field("containsFiles", SCRIPT_FIELD(RequestForm, containsFiles), ScriptFieldFlags::kPrivate)
        .Method<&RequestForm::Construct>(".ctor")
        .Method<static_cast<AddText>(&RequestForm::AddTextField)>("AddTextField")
        .Method<static_cast<AddTextWith>(&RequestForm::AddTextField)>("AddTextField");
    ScriptClassBuilder<DelegateUtility>(engine, "RododOzavud", "DelegateUtility")
        .Flags(ScriptClassFlags::kSealed | ScriptClassFlags::kAbstract)
        .Method<&DelegateUtility::CreateDelegateForMethod>("CreateDelegateForMethod", kStatic)
        .Method<&DelegateUtility::GetDelegateMethod>("GetDelegateMethod", kStatic);
    ScriptClassBuilder<RuleTextAttribute>(engine, "RododOzavud", "RuleTextAttribute")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Text", SCRIPT_FIELD(RuleTextAttribute, m_Text), ScriptFieldFlags::kPrivate)
        .Method<static_cast<void (RuleTextAttribute::*)(System::Object*)>(&RuleTextAttribute::Construct)>(".ctor")
        .Method<static_cast<void (RuleTextAttribute::*)(System::String*)>(&RuleTextAttribute::Construct)>(".ctor")
        .Method<&RuleTextAttribute::ToString>("ToString", kOverride);
    ScriptClassBuilder<FloatLimits>(engine, "RododOzavud", "FloatLimits")
        .Flags(ScriptClassFlags::kSealed | ScriptClassFlags::kAbstract)
        .StaticField("FloatMinNormal", &FloatLimits::FloatMinNormal)
        .StaticField("FloatMinDenormal", &FloatLimits::FloatMinDenormal)
        .StaticField("IsFlushToZeroEnabled", &FloatLimits::IsFlushToZeroEnabled);
}

} // namespace RododOzavud
