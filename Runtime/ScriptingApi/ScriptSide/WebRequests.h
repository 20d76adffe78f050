#pragma once

// The script side of web requests: the script class WWW over the engine's download (reached through the
// "RododOzavud.WWW::" internal calls), its header-text parser and text decoding, the form class
// RequestForm, and the small utility members that live beside them (the delegate helpers,
// RuleTextAttribute, FloatLimits).

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Attribute.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/Dictionary.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/Reflection/MethodInfo.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Text/Encoding.h"
#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

class Object;
class RequestForm;

using HeaderDictionary = System::Collections::Generic::Dictionary<System::String*, System::String*>;

// Header names compared ignoring case.
class HeaderNameComparer final : public System::Object,
                                 public System::Collections::Generic::IEqualityComparer<System::String*> {
    SCRIPT_OBJECT(HeaderNameComparer, System::Object)

public:
    using System::Object::Equals;
    using System::Object::GetHashCode;
    bool Equals(System::String* a, System::String* b) override;
    int32_t GetHashCode(System::String* value) override;
};

// Not a C++ System::IDisposable: a second base would move the engine download off the byte the
// coroutine step reads.
class WWW final : public System::Object {
    SCRIPT_OBJECT(WWW, System::Object)
    SCRIPT_FINALIZABLE

public:
    // The engine download; the internal calls keep and release it. Null once disposed.
    void* m_Ptr = nullptr;

    // Starts a request: the body (null for none) and the headers flattened into name, value pairs.
    void Construct(System::String* url, System::ArrayOf<uint8_t>* postData, HeaderDictionary* headers);
    // Posts the form: multipart with its boundary when it holds files, else URL-encoded. A null form raises
    // the runtime's null-reference error.
    void Construct(System::String* url, RequestForm* form);
    // Starts a request served from the downloaded-bundle cache when it holds that version.
    void Construct(System::String* url, Hash128 hash, uint32_t crc);
    static WWW* CachedRequest(System::String* url, int32_t version, uint32_t crc);
    static WWW* CachedRequest(System::String* url, Hash128 hash, uint32_t crc);

    // Aborts the request and releases the engine download.
    void Dispose();
    // Releases without aborting; an exception from that is raised again after the base finaliser.
    void Finalize() override;

    bool get_isDone();
    float get_progress();
    System::String* get_error();
    System::ArrayOf<uint8_t>* get_bytes();
    System::String* get_responseHeadersString();
    RododOzavud::Object* get_assetBundle();
    RododOzavud::Object* get_ResponseTexture();
    // Upper-case header names to values; the status line under "STATUS". Raises DirevException before
    // isDone.
    HeaderDictionary* get_ResponseHeaderDictionary();
    // The body in the Content-Type's charset (UTF-8 when it names none or an unknown one). Raises
    // DirevException before isDone.
    System::String* get_ResponseText();

    // The header text parsed as get_ResponseHeaderDictionary does; null raises ArgumentException.
    static HeaderDictionary* ParseHttpHeaderString(System::String* input);
    // The encoding named by a Content-Type value's charset parameter; null when it names none.
    static System::Text::Encoding* CharsetOf(System::String* contentType);
    // Name, value, name, value, ... in the dictionary's order; null for null.
    static System::ArrayOf<System::String*>* FlattenedHeadersFrom(HeaderDictionary* headers);

    // The form's request headers and body, as the form constructor sends them.
    static HeaderDictionary* FormHeaders(RequestForm* form);
    static System::ArrayOf<uint8_t>* FormBody(RequestForm* form);

    static System::String* EscapeUrlText(System::String* text);
    static System::String* EscapeUrlText(System::String* text, System::Text::Encoding* encoding);
    static System::String* UnescapeUrlText(System::String* text);
    static System::String* UnescapeUrlText(System::String* text, System::Text::Encoding* encoding);
};

class RequestForm final : public System::Object {
    SCRIPT_OBJECT(RequestForm, System::Object)

public:
    using ByteList = System::Collections::Generic::List<System::ArrayOf<uint8_t>*>;
    using TextList = System::Collections::Generic::List<System::String*>;

    ByteList* formData = nullptr;
    TextList* fieldNames = nullptr;
    // Null entries for text fields.
    TextList* fileNames = nullptr;
    TextList* types = nullptr;
    // 40 ASCII letters and digits.
    System::ArrayOf<uint8_t>* boundary = nullptr;
    bool containsFiles = false;

    void Construct();
    void AddTextField(System::String* fieldName, System::String* value);
    void AddTextField(System::String* fieldName, System::String* value, System::Text::Encoding* encoding);
};

class RuleTextAttribute final : public System::Attribute {
    SCRIPT_OBJECT(RuleTextAttribute, System::Attribute)

public:
    System::String* m_Text = nullptr;

    // From a value of the rule enumeration: its text form.
    void Construct(System::Object* rule);
    void Construct(System::String* text) { m_Text = text; }
    System::String* ToString() override { return m_Text; }
};

// The float constants of the script library, set when the class is first used.
class FloatLimits final : public System::Object {
    SCRIPT_OBJECT(FloatLimits, System::Object)

public:
    static float FloatMinNormal;
    static float FloatMinDenormal;
    static bool IsFlushToZeroEnabled;
};

// The delegate helpers the engine UI library's event bindings use.
class DelegateUtility final : public System::Object {
    SCRIPT_OBJECT(DelegateUtility, System::Object)

public:
    // The runtime's delegate creation; a mismatch of type, target or signature raises ArgumentException.
    static System::Delegate* CreateDelegateForMethod(System::Reflection::MethodInfo* method, System::Type* delegateType,
                                                     System::Object* target);
    // The method of the delegate (of its last part); a null delegate raises NullReferenceException.
    static System::Reflection::MethodInfo* GetDelegateMethod(System::Delegate* callback);
};

void RegisterWebRequestClasses(ScriptImage* engine);

} // namespace RododOzavud
