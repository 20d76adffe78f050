#include "Runtime/ScriptingApi/ScriptSide/WebRequests.h"

#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Func.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/Vela/Coroutine.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/LoopbackWWW.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

std::string Utf8(System::String* text) {
    return System::String::ToUtf8(text);
}

std::vector<uint8_t> BytesOf(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

System::ArrayOf<uint8_t>* ScriptBytes(std::string_view text) {
    auto* bytes = System::ArrayOf<uint8_t>::New(static_cast<int64_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        (*bytes)[static_cast<int64_t>(i)] = static_cast<uint8_t>(text[i]);
    }
    return bytes;
}

std::string StringOf(System::ArrayOf<uint8_t>* bytes) {
    return bytes == nullptr ? std::string("(null)") : std::string(bytes->Data(), bytes->Data() + bytes->GetLength());
}

// The headers the last download was made with, as the platform download receives them.
WWWHeaders gMadeWith;
WWW* RecordingFactory(const char* url, const void* body, int32_t bodyLength, const WWWHeaders& headers,
                      int32_t cacheFlag, const ::Hash128& versionHash, uint32_t crc) {
    gMadeWith = headers;
    return TestSupport::LoopbackWWW::Make(url, body, bodyLength, headers, cacheFlag, versionHash, crc);
}

// Downloads over a loopback server through the platform download of the tests.
class WebRequestsTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        m_Previous = WWW::SetFactory(&RecordingFactory);
    }
    void TearDown() override {
        m_Server.AllowPieces(static_cast<size_t>(-1));
        for (Api::WWW* request : m_Requests) {
            request->Dispose();
        }
        WWW::SetFactory(m_Previous);
        ScriptingApiFixture::TearDown();
    }

    // A request of `path` served with the header lines ("Name: value\n" each) and body, finished.
    Api::WWW* Request(const char* headerLines, const char* body, bool done = true) {
        const std::string path = "/r" + std::to_string(m_Requests.size());
        TestSupport::LoopbackHttpServer::File file;
        file.body = BytesOf(body);
        std::string lines = headerLines;
        for (size_t at = 0; at < lines.size();) {
            const size_t end = std::min(lines.find('\n', at), lines.size());
            const std::string line = lines.substr(at, end - at);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                file.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
            }
            at = end + 1;
        }
        if (!done) {
            file.pieces = {1};
            m_Server.AllowPieces(0);
        }
        m_Server.Serve(path, file);
        return Start(m_Server.Url(path).c_str(), nullptr, nullptr, done);
    }

    Api::WWW* Start(const char* url, System::ArrayOf<uint8_t>* body, Api::HeaderDictionary* headers, bool wait = true) {
        auto* request = new Api::WWW();
        request->Construct(Text(url), body, headers);
        return Track(request, wait);
    }

    Api::WWW* Track(Api::WWW* request, bool wait = true) {
        m_Requests.push_back(request);
        for (int i = 0; wait && i < 2000 && !request->get_isDone(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return request;
    }

    TestSupport::LoopbackHttpServer m_Server;
    std::vector<Api::WWW*> m_Requests; // the test's stack keeps them alive
    WWW::Factory m_Previous = nullptr;
};

TEST_F(WebRequestsTest, VersionHeaderGoesOnlyToHttpUrlsAndReplacesTheCallersValue) {
    m_Server.Serve("/x", {});
    auto* headers = new Api::HeaderDictionary();
    headers->set_Item(Text("X-Direv-Version"), Text("1.0"));
    Start(m_Server.Url("/x").c_str(), nullptr, headers);
    EXPECT_EQ(m_Server.GetLastRequestHeader("X-Direv-Version"), "5.3.5z8");

    // Names are compared exactly: a caller's header in other letter case stays beside the engine's.
    headers = new Api::HeaderDictionary();
    headers->set_Item(Text("x-direv-version"), Text("mine"));
    Start(m_Server.Url("/x").c_str(), nullptr, headers);
    EXPECT_EQ(gMadeWith.size(), 2u);
    EXPECT_EQ(gMadeWith[EngineString("X-Direv-Version")], EngineString("5.3.5z8"));
    EXPECT_EQ(gMadeWith[EngineString("x-direv-version")], EngineString("mine"));

    std::string upper = m_Server.Url("/x");
    upper.replace(0, 4, "HTTP");
    Start(upper.c_str(), nullptr, nullptr);
    EXPECT_EQ(m_Server.GetRequestCount("/x"), 3);
    EXPECT_EQ(m_Server.GetLastRequestHeader("X-Direv-Version"), "");
}

TEST_F(WebRequestsTest, HeadersThatCouldSplitTheRequestAreRefused) {
    m_Server.Serve("/x", {});
    auto* headers = new Api::HeaderDictionary();
    headers->set_Item(Text("X-Evil"), Text("a\r\nX-Injected: 1"));
    headers->set_Item(Text("Bad Name"), Text("b"));
    headers->set_Item(Text("X-Good"), Text("fine"));
    TestSupport::LogCapture log;
    Start(m_Server.Url("/x").c_str(), nullptr, headers);
    EXPECT_TRUE(log.Has("WWW: the request header 'X-Evil' is not sent"));
    EXPECT_TRUE(log.Has("WWW: the request header 'Bad Name' is not sent"));
    EXPECT_EQ(m_Server.GetLastRequestHeader("X-Good"), "fine");
    EXPECT_EQ(m_Server.GetLastRequestHeader("X-Evil"), "");
    EXPECT_EQ(m_Server.GetLastRequestHeader("X-Injected"), "");
}

TEST_F(WebRequestsTest, BodyAndResponseReachTheScript) {
    TestSupport::LoopbackHttpServer::File file;
    file.body = BytesOf("answer");
    file.headers = {{"X-Reply", "yes"}};
    m_Server.Serve("/post", file);
    Api::WWW* request = Start(m_Server.Url("/post").c_str(), ScriptBytes("q=1"), nullptr);
    EXPECT_EQ(m_Server.GetLastRequestMethod(), "POST");
    EXPECT_EQ(m_Server.GetLastRequestBody(), "q=1");
    EXPECT_EQ(request->get_error(), nullptr);
    EXPECT_FLOAT_EQ(request->get_progress(), 1.0f);
    EXPECT_EQ(StringOf(request->get_bytes()), "answer");
    EXPECT_NE(Utf8(request->get_responseHeadersString()).find("X-Reply: yes"), std::string::npos);
    EXPECT_EQ(Utf8(request->get_ResponseText()), "answer");

    Api::WWW* missing = Start(m_Server.Url("/none").c_str(), nullptr, nullptr);
    EXPECT_NE(missing->get_error(), nullptr);
}

TEST_F(WebRequestsTest, DisposedRequestRaisesOnEveryProperty) {
    m_Server.Serve("/x", {});
    Api::WWW* request = Start(m_Server.Url("/x").c_str(), nullptr, nullptr);
    request->Dispose();
    EXPECT_EQ(request->m_Ptr, nullptr);
    request->Dispose(); // nothing left to release
    const std::string disposed = "System.NullReferenceException: WWW class has already been disposed.";
    EXPECT_EQ(Raised([&] { request->get_isDone(); }), disposed);
    EXPECT_EQ(Raised([&] { request->get_progress(); }), disposed);
    EXPECT_EQ(Raised([&] { request->get_error(); }), disposed);
    EXPECT_EQ(Raised([&] { request->get_bytes(); }), disposed);
    EXPECT_EQ(Raised([&] { request->get_responseHeadersString(); }), disposed);
    EXPECT_EQ(Raised([&] { request->get_ResponseTexture(); }), disposed);
    EXPECT_EQ(Raised([&] { request->get_assetBundle(); }), disposed);
}

TEST_F(WebRequestsTest, CachedDownloadGivesItsDataOnlyAsABundle) {
    m_Server.Serve("/b", {});
    Api::WWW* request = Api::WWW::CachedRequest(Text(m_Server.Url("/b").c_str()), 3, 0);
    Track(request, false);
    TestSupport::LogCapture log;
    EXPECT_EQ(request->get_bytes(), nullptr);
    EXPECT_EQ(request->get_ResponseTexture(), nullptr);
    EXPECT_EQ(log.Count("WWWCached data can only be accessed using the assetBundle property!"), 2u);
}

TEST_F(WebRequestsTest, TextureOfAnImageDownload) {
    TestSupport::RecordingGfxDevice device;
    TestSupport::LoopbackHttpServer::File file;
    file.body = BytesOf("not an image");
    m_Server.Serve("/t", file);
    Api::WWW* request = Start(m_Server.Url("/t").c_str(), nullptr, nullptr);
    Api::Object* texture = request->get_ResponseTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetClass()->GetName(), "Texture2D");
    // Undecodable bytes leave the 8x8 error image.
    auto* native = static_cast<Texture2D*>(texture->m_CachedPtr);
    EXPECT_EQ(native->GetDataWidth(), 8);
    DestroySingleObject(native);
}

TEST_F(WebRequestsTest, FinaliserHandsTheReleaseToTheMainThread) {
    m_Server.Serve("/x", {});
    Api::WWW* request = Start(m_Server.Url("/x").c_str(), nullptr, nullptr);
    auto* download = static_cast<WWW*>(request->m_Ptr);
    download->AddRef();
    std::thread([request] { request->Finalize(); }).join();
    EXPECT_EQ(request->m_Ptr, nullptr);
    EXPECT_EQ(download->GetRefCount(), 2);
    ReleaseQueuedCoroutines(); // the frame's queued releases
    EXPECT_EQ(download->GetRefCount(), 1);
    download->Release();
}

// Forms ---------------------------------------------------------------------------------------------------

Api::RequestForm* FormWithBoundary(const char* boundary) {
    auto* form = new Api::RequestForm();
    form->Construct();
    form->boundary = ScriptBytes(boundary);
    return form;
}

void AddFile(Api::RequestForm* form, const char* field, const char* fileName, const char* type, const char* data) {
    form->fieldNames->Add(Text(field));
    form->fileNames->Add(fileName != nullptr ? Text(fileName) : nullptr);
    form->types->Add(Text(type));
    form->formData->Add(ScriptBytes(data));
    form->containsFiles = true;
}

TEST_F(WebRequestsTest, MultipartFormEncodesNamesThatCouldBreakTheirQuotes) {
    Api::RequestForm* form = FormWithBoundary("B0undary");
    AddFile(form, "\xC3\xA9", "../up/photo.png", "image/png", "PNG");
    EXPECT_EQ(StringOf(Api::WWW::FormBody(form)),
              "\r\n--B0undary\r\n"
              "Content-Type: image/png\r\n"
              "Content-Disposition: form-data; name=\"=?utf-8?Q?=C3=A9?=\"; filename=\"photo.png\"\r\n"
              "\r\nPNG"
              "\r\n--B0undary--\r\n");
    Api::HeaderDictionary* headers = Api::WWW::FormHeaders(form);
    EXPECT_EQ(Utf8(headers->get_Item(Text("Content-Type"))), "multipart/form-data; boundary=\"B0undary\"");

    struct Case {
        const char* name;
        const char* sent;
    };
    const Case cases[] = {
        {"plain name", "name=\"plain name\""},
        {"a\"b", "name=\"=?utf-8?Q?a=22b?=\""},
        {"a\\", "name=\"=?utf-8?Q?a\\?=\""},
        {"=?x", "name=\"=?utf-8?Q?=3D=3Fx?=\""},
    };
    for (const Case& c : cases) {
        form = FormWithBoundary("b");
        AddFile(form, c.name, nullptr, "text/plain", "v");
        EXPECT_NE(StringOf(Api::WWW::FormBody(form)).find(c.sent), std::string::npos) << c.name;
    }
}

TEST_F(WebRequestsTest, FormWithoutFilesIsSentUrlEncoded) {
    m_Server.Serve("/f", {});
    auto* form = new Api::RequestForm();
    form->Construct();
    form->AddTextField(Text("name"), Text("a b&c"));
    form->AddTextField(Text("\xC3\xA9"), Text("1"));
    auto* request = new Api::WWW();
    request->Construct(Text(m_Server.Url("/f").c_str()), form);
    Track(request);
    EXPECT_EQ(m_Server.GetLastRequestHeader("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(m_Server.GetLastRequestBody(), "name=a+b%26c&%c3%a9=1");

    EXPECT_EQ(Raised([] {
                  (new Api::WWW())->Construct(Text("http://127.0.0.1/"), static_cast<Api::RequestForm*>(nullptr));
              }).rfind("System.NullReferenceException", 0),
              0u);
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
