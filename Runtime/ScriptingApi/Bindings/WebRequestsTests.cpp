#include "Runtime/ScriptingApi/ScriptSide/WebRequests.h"

#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Func.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <string>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

std::string Utf8(System::String* text) {
    return System::String::ToUtf8(text);
}

// A stand-in for the engine's download behind the "RododOzavud.WWW::" calls (the web bindings bring the
// real ones; where those are registered the stand-ins stay out of the way).
struct FakeDownload {
    std::string url;
    std::string headers;
    int bodyLength = -1;
    bool done = false;
    const char* responseHeaders = "";
    const char* body = "";
};
FakeDownload* gLast = nullptr;
std::string gDestroyed;

FakeDownload* Download(Api::WWW* self) {
    return static_cast<FakeDownload*>(self->m_Ptr);
}

void FakeInit(Api::WWW* self, System::String* url, System::ArrayOf<uint8_t>* body,
              System::ArrayOf<System::String*>* headers) {
    auto* download = new FakeDownload();
    download->url = Utf8(url);
    download->bodyLength = body ? static_cast<int>(body->GetLength()) : -1;
    for (size_t i = 0; headers != nullptr && i < headers->GetLength(); ++i) {
        download->headers += Utf8((*headers)[static_cast<int64_t>(i)]) + "|";
    }
    self->m_Ptr = download;
    gLast = download;
}
void FakeDestroy(Api::WWW* self, ScriptBool abort) {
    gDestroyed += abort ? "abort " : "release ";
    delete Download(self);
    self->m_Ptr = nullptr;
    if (!abort) {
        ScriptThrow<System::InvalidOperationException>("release failed");
    }
}
ScriptBool FakeIsDone(Api::WWW* self) {
    return ToScriptBool(Download(self)->done);
}
System::String* FakeHeaders(Api::WWW* self) {
    return System::String::NewUtf8(Download(self)->responseHeaders);
}
System::ArrayOf<uint8_t>* FakeBytes(Api::WWW* self) {
    const std::string body = Download(self)->body;
    auto* bytes = System::ArrayOf<uint8_t>::New(static_cast<int64_t>(body.size()));
    for (size_t i = 0; i < body.size(); ++i) {
        (*bytes)[static_cast<int64_t>(i)] = static_cast<uint8_t>(body[i]);
    }
    return bytes;
}

template <class F>
void StandIn(const char* name, F* function) {
    if (ScriptResolveInternalCall(name) == nullptr) {
        ScriptRegisterInternalCall(name, function);
    }
}

class WebRequestsTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        StandIn("RododOzavud.WWW::InitWWW", &FakeInit);
        StandIn("RododOzavud.WWW::DestroyWWW", &FakeDestroy);
        StandIn("RododOzavud.WWW::get_isDone", &FakeIsDone);
        StandIn("RododOzavud.WWW::get_responseHeadersString", &FakeHeaders);
        StandIn("RododOzavud.WWW::get_bytes", &FakeBytes);
        gDestroyed.clear();
    }

    Api::WWW* Request(const char* responseHeaders, const char* body, bool done = true) {
        auto* request = new Api::WWW();
        request->Construct(Text("http://127.0.0.1/"), nullptr, nullptr);
        gLast->done = done;
        gLast->responseHeaders = responseHeaders;
        gLast->body = body;
        return request;
    }
};

TEST_F(WebRequestsTest, CallsWithoutTheirEngineHalfRaiseTheMissingMethodError) {
    EXPECT_EQ(Raised([] { Api::WWW::CachedRequest(Text("http://127.0.0.1/b"), 3, 0); }),
              "System.MissingMethodException: RododOzavud.WWW::INTERNAL_CALL_WWW(RododOzavud.WWW,System.String,"
              "RododOzavud.Hash128&,System.UInt32)");
}

TEST_F(WebRequestsTest, ConstructorPassesTheBodyAndFlattenedHeaders) {
    auto* headers = new Api::HeaderDictionary();
    headers->set_Item(Text("Accept"), Text("text/plain"));
    headers->set_Item(Text("X-One"), Text("1"));
    auto* request = new Api::WWW();
    request->Construct(Text("http://127.0.0.1/p"), System::ArrayOf<uint8_t>::New(3), headers);
    ASSERT_EQ(Download(request), gLast);
    EXPECT_EQ(gLast->url, "http://127.0.0.1/p");
    EXPECT_EQ(gLast->bodyLength, 3);
    EXPECT_EQ(gLast->headers, "Accept|text/plain|X-One|1|");
    EXPECT_EQ(Api::WWW::FlattenedHeadersFrom(nullptr), nullptr);

    request->Dispose();
    EXPECT_EQ(gDestroyed, "abort ");
    EXPECT_EQ(request->m_Ptr, nullptr);
}

TEST_F(WebRequestsTest, FinaliserRunsTheBaseFinaliserThenRaisesAgain) {
    Api::WWW* request = Request("", "");
    EXPECT_EQ(Raised([&] { request->Finalize(); }), "System.InvalidOperationException: release failed");
    EXPECT_EQ(gDestroyed, "release ");
}

TEST_F(WebRequestsTest, HeadersAndTextWaitUntilTheRequestIsDone) {
    Api::WWW* request = Request("Content-Type: text/plain\n", "x", false);
    for (auto read :
         {+[](Api::WWW* r) { r->get_ResponseHeaderDictionary(); }, +[](Api::WWW* r) { r->get_ResponseText(); }}) {
        try {
            read(request);
            ADD_FAILURE() << "no exception";
        } catch (const ScriptException& error) {
            EXPECT_EQ(error.GetException()->GetClass()->GetFullName(), "RododOzavud.DirevException");
            EXPECT_EQ(Utf8(error.GetException()->get_Message()), "WWW is not finished downloading yet");
            EXPECT_EQ(error.GetException()->get_HResult(), static_cast<int32_t>(0x80004003));
        }
    }
}

TEST_F(WebRequestsTest, HeaderTextParsesIntoUpperCaseNames) {
    Api::HeaderDictionary* headers = Api::WWW::ParseHttpHeaderString(
        Text("HTTP/1.1 404 Not Found\r\ncontent-type: text/html\rNo separator here\nX-Twice: a\r\n\r\nx-twice: b"));
    EXPECT_EQ(headers->get_Count(), 3);
    EXPECT_EQ(Utf8(headers->get_Item(Text("STATUS"))), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Utf8(headers->get_Item(Text("Content-Type"))), "text/html");
    EXPECT_EQ(Utf8(headers->get_Item(Text("X-TWICE"))), "b");
    EXPECT_EQ(Utf8(headers->get_Keys()->get_Item(1)), "CONTENT-TYPE");

    // The engine's own text starts with a "Status" entry, which splits like every other line.
    headers = Api::WWW::ParseHttpHeaderString(Text("Status: HTTP/1.1 200 OK\nSet-Cookie: a: b\n"));
    EXPECT_EQ(Utf8(headers->get_Item(Text("STATUS"))), "HTTP/1.1 200 OK");
    EXPECT_EQ(Utf8(headers->get_Item(Text("SET-COOKIE"))), "a: b");

    EXPECT_EQ(Raised([] { Api::WWW::ParseHttpHeaderString(nullptr); }).rfind("System.ArgumentException", 0), 0u);
}

TEST_F(WebRequestsTest, ResponseTextDecodesInTheCharsetOfTheContentType) {
    struct Case {
        const char* headers;
        const char* body;
        const char* text;
    };
    const Case cases[] = {
        {"Content-Type: text/html; charset=\"iso-8859-1\"; x=1\n", "caf\xE9", "caf\xC3\xA9"},
        {"content-type: text/html; CHARSET = 'ISO-8859-1' \n", "\xE9", "\xC3\xA9"},
        {"Content-Type: text/plain\n", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"", "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(Request(c.headers, c.body)->get_ResponseText()), c.text) << c.headers;
    }

    TestSupport::LogCapture log;
    EXPECT_EQ(Utf8(Request("Content-Type: text/plain; charset=klingon\n", "caf\xC3\xA9")->get_ResponseText()),
              "caf\xC3\xA9");
    EXPECT_TRUE(log.Has("Unsupported character set 'klingon', using UTF-8"));
}

TEST_F(WebRequestsTest, FormBoundaryIsLettersAndDigitsAndTextFieldsNameTheirCharset) {
    for (int i = 0; i < 50; ++i) {
        auto* form = new Api::RequestForm();
        form->Construct();
        ASSERT_EQ(form->boundary->GetLength(), 40u);
        for (uint8_t byte : *form->boundary) {
            EXPECT_TRUE(std::isalnum(byte)) << int(byte);
        }
    }
    auto* form = new Api::RequestForm();
    form->Construct();
    form->AddTextField(Text("name"), Text("\xC3\xA9"));
    form->AddTextField(Text("plain"), Text("a"), System::Text::Encoding::get_ASCII());
    EXPECT_FALSE(form->containsFiles);
    EXPECT_EQ(form->fileNames->get_Item(0), nullptr);
    EXPECT_EQ(form->formData->get_Item(0)->GetLength(), 2u);
    EXPECT_EQ(Utf8(form->types->get_Item(0)), "text/plain; charset=\"utf-8\"");
    EXPECT_EQ(Utf8(form->types->get_Item(1)), "text/plain; charset=\"us-ascii\"");
}

enum class TestRule : int32_t { Optional, Required };

TEST_F(WebRequestsTest, RuleTextAndFloatLimits) {
    auto* rule = new Api::RuleTextAttribute();
    rule->Construct(Text("Required"));
    EXPECT_EQ(Utf8(rule->ToString()), "Required");
    static ScriptClass* rules =
        ScriptClassBuilder<TestRule>(GameImage(), "Game", "TestRule").EnumValue("Required", TestRule::Required).Get();
    ASSERT_TRUE(rules->IsEnum());
    rule->Construct(static_cast<System::Object*>(System::Box<TestRule>::New(TestRule::Required)));
    EXPECT_EQ(Utf8(rule->ToString()), "Required");

    EXPECT_EQ(std::bit_cast<uint32_t>(Api::FloatLimits::FloatMinNormal), 0x00800000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(Api::FloatLimits::FloatMinDenormal), 0x00000001u);
    EXPECT_TRUE(Api::FloatLimits::IsFlushToZeroEnabled);
}

} // namespace

namespace {

TEST_F(WebRequestsTest, DelegateHelpersGoThroughTheRuntimesDelegateCreation) {
    using Handler = System::Action<System::String*>;
    ScriptClass* klass = Api::WWW::StaticClass();
    System::Reflection::MethodInfo* escape = klass->GetTypeObject()->GetMethod(Text("EscapeUrlText"));
    ASSERT_NE(escape, nullptr);
    // EscapeUrlText gives a text back, so it does not fit a delegate that returns nothing.
    EXPECT_EQ(Raised([&] {
                  Api::DelegateUtility::CreateDelegateForMethod(escape, Handler::StaticClass()->GetTypeObject(),
                                                                nullptr);
              }).rfind("System.ArgumentException", 0),
              0u);
    using Escaper = System::Func<System::String*, System::String*>;
    auto* made = static_cast<Escaper*>(
        Api::DelegateUtility::CreateDelegateForMethod(escape, Escaper::StaticClass()->GetTypeObject(), nullptr));
    EXPECT_EQ(Utf8(made->Invoke(Text("a b"))), "a+b");
    EXPECT_TRUE(Api::DelegateUtility::GetDelegateMethod(made)->Equals(escape));
    EXPECT_EQ(
        Raised([] { Api::DelegateUtility::GetDelegateMethod(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
}

} // namespace
