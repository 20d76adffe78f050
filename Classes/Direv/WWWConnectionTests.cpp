#include "Classes/Direv/WWWConnection.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/ScriptedHttpServer.h"
#include "Tests/Support/TempFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::LoopbackHttpServer;
using TestSupport::ScriptedHttpServer;

// What the transport reported for one request, in order.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events; // "error", "response", "data", "complete", "sent"
    int64_t status = 0;
    uint64_t expectedLength = 99;
    bool hasHeaderText = false;
    std::string headerText;
    std::string body;
    int32_t errorCode = 0;
    std::string errorText;
    int errors = 0;
    std::string queueName;
    int64_t lastSent = 0;
    bool complete = false;

    bool WaitComplete(int seconds = 20) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return complete; });
    }
    size_t BodySize() {
        std::lock_guard<std::mutex> lock(mutex);
        return body.size();
    }
};

Recorder& Of(void* udata) {
    return *static_cast<Recorder*>(udata);
}

const WWWConnectionReports kRecordingReports{
    [](void* udata, int64_t status, uint64_t expected, const char* headerText) {
        Recorder& r = Of(udata);
        std::lock_guard<std::mutex> lock(r.mutex);
        r.events.push_back("response");
        r.status = status;
        r.expectedLength = expected;
        r.hasHeaderText = headerText != nullptr;
        r.headerText = headerText != nullptr ? headerText : "";
        r.queueName = WWWCurrentOperationQueueName() != nullptr ? WWWCurrentOperationQueueName() : "";
    },
    [](void* udata, const void* bytes, size_t length, uint32_t) {
        Recorder& r = Of(udata);
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.events.empty() || r.events.back() != "data") {
            r.events.push_back("data");
        }
        r.body.append(static_cast<const char*>(bytes), length);
    },
    [](void* udata, int32_t code, const char* text) {
        Recorder& r = Of(udata);
        std::lock_guard<std::mutex> lock(r.mutex);
        r.events.push_back("error");
        r.errorCode = code;
        r.errorText = text;
        ++r.errors;
    },
    [](void* udata) {
        Recorder& r = Of(udata);
        // Notified under the lock: a waiter that sees completion may free the recorder.
        std::lock_guard<std::mutex> lock(r.mutex);
        r.events.push_back("complete");
        r.complete = true;
        r.changed.notify_all();
    },
    [](void* udata, int64_t written, int64_t) {
        Recorder& r = Of(udata);
        std::lock_guard<std::mutex> lock(r.mutex);
        r.lastSent = written;
    },
};

std::vector<uint8_t> Bytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    return bytes;
}

std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class WWWConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { m_Previous = SetWWWConnectionReports(kRecordingReports); }
    void TearDown() override {
        for (void* delegate : m_Delegates) {
            WWWConnectionDestroy(delegate);
        }
        SetWWWConnectionReports(m_Previous);
    }

    void* Create(Recorder& recorder, const std::string& url, const char* method = "GET",
                 const WWWHeaderDictionary* headers = nullptr) {
        void* delegate = WWWConnectionCreate(&recorder, method, headers, url.c_str());
        m_Delegates.push_back(delegate);
        return delegate;
    }
    // Runs a request to its end.
    void Fetch(Recorder& recorder, const std::string& url, const void* body = nullptr, uint64_t length = 0,
               const WWWHeaderDictionary* headers = nullptr) {
        void* delegate = Create(recorder, url, body != nullptr && length != 0 ? "POST" : "GET", headers);
        WWWConnectionStart(delegate, body, length);
        WWWConnectionWait(delegate);
        ASSERT_TRUE(WWWConnectionIsFinished(delegate));
        ASSERT_TRUE(recorder.WaitComplete());
    }

    TestSupport::LogCapture m_Log;
    LoopbackHttpServer m_Server{64};
    std::vector<void*> m_Delegates;
    WWWConnectionReports m_Previous{};
};

TEST_F(WWWConnectionTest, OkBodyArrivesInOrderWithItsLength) {
    LoopbackHttpServer::File file;
    file.body = Bytes(300 * 1024);
    file.pieces = {1000, 70000};
    m_Server.Serve("/ok", file);
    Recorder r;
    Fetch(r, m_Server.Url("/ok"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"response", "data", "complete"}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.expectedLength, file.body.size());
    EXPECT_EQ(r.body, AsText(file.body));
    EXPECT_EQ(r.queueName, kWWWWebOperationQueueName);
    EXPECT_EQ(m_Server.GetLastRequestMethod(), "GET");
    EXPECT_EQ(m_Server.GetLastRequestHeader("Content-Length"), "");
    EXPECT_EQ(m_Log.Count("You are using download over http. Currently direv adds NSAllowsArbitraryLoads"), 1u);
}

TEST_F(WWWConnectionTest, ErrorStatusReportsErrorThenResponseThenBody) {
    LoopbackHttpServer::File file;
    file.status = 404;
    file.body = Bytes(10);
    m_Server.Serve("/missing", file);
    Recorder r;
    Fetch(r, m_Server.Url("/missing"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"error", "response", "data", "complete"}));
    EXPECT_EQ(r.errorCode, 404);
    EXPECT_EQ(r.errorText, "Not Found");
    EXPECT_EQ(r.headerText.rfind("Status: HTTP/1.1 404 Not Found\n", 0), 0u) << r.headerText;
    EXPECT_NE(r.headerText.find("Content-Length: 10\n"), std::string::npos);
    EXPECT_EQ(r.body, AsText(file.body));
}

TEST_F(WWWConnectionTest, RedirectIsFollowedAndOnlyTheFinalResponseReported) {
    LoopbackHttpServer::File moved;
    moved.status = 302;
    moved.body = Bytes(5);
    moved.headers = {{"Location", "/final"}};
    m_Server.Serve("/moved", moved);
    LoopbackHttpServer::File final;
    final.body = Bytes(20);
    m_Server.Serve("/final", final);
    Recorder r;
    Fetch(r, m_Server.Url("/moved"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"response", "data", "complete"}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, AsText(final.body));
    EXPECT_EQ(m_Server.GetRequestCount("/final"), 1);
}

TEST_F(WWWConnectionTest, EndlessRedirectsFailAfterSixteen) {
    LoopbackHttpServer::File loop;
    loop.status = 302;
    loop.headers = {{"Location", "/loop"}};
    m_Server.Serve("/loop", loop);
    Recorder r;
    Fetch(r, m_Server.Url("/loop"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(r.errorCode, kWWWErrorHTTPTooManyRedirects);
    EXPECT_EQ(r.errorText, "too many HTTP redirects");
    EXPECT_EQ(m_Server.GetRequestCount("/loop"), 17);
}

TEST_F(WWWConnectionTest, RedirectStatusesReachingTheDelegateReportNoLength) {
    struct Case {
        int status;
        bool sendBody;
    };
    for (Case c : {Case{302, true}, Case{304, false}}) {
        SCOPED_TRACE(c.status);
        LoopbackHttpServer::File file;
        file.status = c.status;
        file.body = Bytes(5);
        file.sendBody = c.sendBody;
        std::string path = "/s" + std::to_string(c.status);
        m_Server.Serve(path, file);
        Recorder r;
        Fetch(r, m_Server.Url(path));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.expectedLength, 0u);
        EXPECT_EQ(r.errors, 0);
    }
}

TEST_F(WWWConnectionTest, FileUrlRunsOnTheFileQueue) {
    TestSupport::TempFolder folder;
    std::string path = (folder / "body.bin").string();
    std::vector<uint8_t> bytes = Bytes(200 * 1024);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    Recorder r;
    Fetch(r, "file://" + path);
    EXPECT_EQ(r.events, (std::vector<std::string>{"response", "data", "complete"}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.expectedLength, 0u);
    EXPECT_FALSE(r.hasHeaderText);
    EXPECT_EQ(r.body, AsText(bytes));
    EXPECT_EQ(r.queueName, kWWWFileOperationQueueName);

    Recorder missing;
    Fetch(missing, "file://" + path + ".none");
    EXPECT_EQ(missing.events, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(missing.errorCode, kWWWErrorFileDoesNotExist);
    EXPECT_EQ(missing.errorText, "The requested URL was not found on this server.");
}

TEST_F(WWWConnectionTest, StoppedServerGivesOneErrorThenCompletion) {
    std::string url;
    {
        LoopbackHttpServer gone;
        url = gone.Url("/x");
    }
    Recorder r;
    Fetch(r, url);
    EXPECT_EQ(r.events, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(r.errorCode, kWWWErrorCannotConnectToHost);
    EXPECT_EQ(r.errorText, "Could not connect to the server.");
}

TEST_F(WWWConnectionTest, BodyDecidesContentLength) {
    LoopbackHttpServer::File file;
    file.body = Bytes(1);
    m_Server.Serve("/post", file);
    const char one = 'x';
    Recorder posted;
    Fetch(posted, m_Server.Url("/post"), &one, 1);
    EXPECT_EQ(m_Server.GetLastRequestMethod(), "POST");
    EXPECT_EQ(m_Server.GetLastRequestHeader("Content-Length"), "1");
    EXPECT_EQ(m_Server.GetLastRequestBody(), "x");
    EXPECT_EQ(posted.lastSent, 1);

    Recorder empty;
    Fetch(empty, m_Server.Url("/post"), &one, 0);
    EXPECT_EQ(m_Server.GetLastRequestMethod(), "GET");
    EXPECT_EQ(m_Server.GetLastRequestHeader("Content-Length"), "");
    EXPECT_EQ(m_Server.GetLastRequestBody(), "");
}

TEST_F(WWWConnectionTest, HeaderNamesDifferingInCaseKeepTheFirst) {
    m_Server.Serve("/h", LoopbackHttpServer::File{});
    WWWHeaderDictionary* headers = CreateHeaderDictionary(2);
    SetHeaderDictionaryValue(headers, "X-Thing", "first");
    SetHeaderDictionaryValue(headers, "x-thing", "second");
    SetHeaderDictionaryValue(headers, "X-Thing", "first again");
    EXPECT_EQ(headers->entries.size(), 2u);
    Recorder r;
    Fetch(r, m_Server.Url("/h"), nullptr, 0, headers);
    DestroyHeaderDictionary(headers);
    int seen = 0;
    for (const auto& [name, value] : m_Server.GetLastRequestHeaderLines()) {
        if (name == "X-Thing" || name == "x-thing") {
            ++seen;
            EXPECT_EQ(name, "X-Thing");
            EXPECT_EQ(value, "first again");
        }
    }
    EXPECT_EQ(seen, 1);
}

TEST_F(WWWConnectionTest, UserInformationLeavesTheUrl) {
    Recorder r;
    void* delegate = Create(r, "https://user:pw@127.0.0.1:8443/p/a%20b?q=1#f");
    auto* self = static_cast<DirevWWWConnectionDelegate*>(delegate);
    EXPECT_EQ(self->Url(), "https://127.0.0.1:8443/p/a%20b?q=1#f");
    EXPECT_EQ(self->User(), "user");
    void* plain = Create(r, "https://127.0.0.1/p");
    EXPECT_EQ(static_cast<DirevWWWConnectionDelegate*>(plain)->Url(), "https://127.0.0.1/p");
    EXPECT_FALSE(static_cast<DirevWWWConnectionDelegate*>(plain)->HasUser());
    EXPECT_FALSE(m_Log.Has("You are using download over http."));
}

TEST_F(WWWConnectionTest, PlainHttpNeverSendsCredentials) {
    LoopbackHttpServer::File file;
    file.basicCredentials = "user:pw";
    file.body = Bytes(3);
    m_Server.Serve("/auth", file);
    std::string url = "http://user:pw@127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/auth";
    Recorder r;
    Fetch(r, url);
    EXPECT_EQ(r.events, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(r.errorCode, kWWWErrorUserCancelledAuthentication);
    EXPECT_EQ(r.errorText, "The operation couldn't be completed. (user cancelled authentication)");
    EXPECT_EQ(m_Server.GetAuthorizedRequestCount(), 0);
    EXPECT_EQ(m_Server.GetRequestCount("/auth"), 1);
}

TEST_F(WWWConnectionTest, AbortBeforeTheQueueStartedLeavesItFinished) {
    Recorder r;
    void* delegate = Create(r, m_Server.Url("/never"));
    EXPECT_FALSE(WWWConnectionIsFinished(delegate));
    WWWConnectionAbort(delegate);
    EXPECT_TRUE(WWWConnectionIsFinished(delegate));
    WWWConnectionStart(delegate, nullptr, 0);
    WWWConnectionWait(delegate);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_Server.GetRequestCount(), 0);
    std::lock_guard<std::mutex> lock(r.mutex);
    EXPECT_TRUE(r.events.empty());
}

TEST_F(WWWConnectionTest, AbortInTheMiddleOfABodyStopsTheReports) {
    LoopbackHttpServer::File file;
    file.body = Bytes(64 * 1024);
    file.pieces = {1024};
    m_Server.Serve("/slow", file);
    m_Server.AllowPieces(2);
    Recorder r;
    void* delegate = Create(r, m_Server.Url("/slow"));
    WWWConnectionStart(delegate, nullptr, 0);
    for (int i = 0; i < 2000 && r.BodySize() < 2048; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(r.BodySize(), 2048u);
    WWWConnectionAbort(delegate);
    EXPECT_TRUE(WWWConnectionIsFinished(delegate));
    WWWConnectionWait(delegate);
    m_Server.AllowPieces(1000);
    m_Delegates.clear();
    WWWConnectionDestroy(delegate); // waits for the queue operation to end
    std::lock_guard<std::mutex> lock(r.mutex);
    EXPECT_EQ(r.body.size(), 2048u);
    EXPECT_EQ(r.errors, 0);
    EXPECT_FALSE(r.complete);
}

TEST_F(WWWConnectionTest, WebQueueRunsFiveRequestsPerProcessorAtOnce) {
    const int limit = WWWWebQueueMaxConcurrent();
    if (limit + 1 > 60) {
        GTEST_SKIP() << "the loopback server serves at most 64 at once";
    }
    LoopbackHttpServer::File file;
    file.body = Bytes(16);
    m_Server.Serve("/held", file);
    m_Server.AllowPieces(0);
    std::vector<Recorder> recorders(static_cast<size_t>(limit + 1));
    std::vector<void*> delegates;
    for (Recorder& r : recorders) {
        delegates.push_back(Create(r, m_Server.Url("/held")));
        WWWConnectionStart(delegates.back(), nullptr, 0);
    }
    for (int i = 0; i < 2000 && m_Server.GetOpenCount() < limit; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_Server.GetOpenCount(), limit);
    EXPECT_EQ(m_Server.GetRequestCount("/held"), limit);
    m_Server.AllowPieces(1000);
    for (Recorder& r : recorders) {
        EXPECT_TRUE(r.WaitComplete());
    }
    EXPECT_EQ(m_Server.GetRequestCount("/held"), limit + 1);
    EXPECT_EQ(m_Server.GetMaxOpenCount(), limit);
}

// Answers a well-behaved server never gives: each ends in an error of its own, never in a complete body.
TEST_F(WWWConnectionTest, MisbehavingServersEndInTheirOwnErrors) {
    ScriptedHttpServer server;
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    using Step = ScriptedHttpServer::Step;
    struct Case {
        const char* path;
        ScriptedHttpServer::Script script;
        int32_t error; // 0: completes
        std::string body;
    };
    const Case cases[] = {
        {"/chunked", ScriptedHttpServer::Answer(chunked + "5\r\nhello\r\n6;x=1\r\n world\r\n0\r\n\r\n"), 0,
         "hello world"},
        {"/untilclose", ScriptedHttpServer::Answer(ok + "\r\nall of it"), 0, "all of it"},
        {"/bad-size", ScriptedHttpServer::Answer(chunked + "zz\r\nhello\r\n0\r\n\r\n"), kWWWErrorNetworkConnectionLost,
         ""},
        {"/negative-size", ScriptedHttpServer::Answer(chunked + "-5\r\nhello\r\n0\r\n\r\n"),
         kWWWErrorNetworkConnectionLost, ""},
        {"/size-2-31-cut", ScriptedHttpServer::Answer(chunked + "80000000\r\nabc"), kWWWErrorNetworkConnectionLost,
         "abc"},
        {"/size-2-64", ScriptedHttpServer::Answer(chunked + "10000000000000000\r\nabc"), kWWWErrorNetworkConnectionLost,
         ""},
        {"/no-last-chunk", ScriptedHttpServer::Answer(chunked + "5\r\nhello\r\n"), kWWWErrorNetworkConnectionLost,
         "hello"},
        {"/no-chunk-end", ScriptedHttpServer::Answer(chunked + "5\r\nhelloXY3\r\nabc\r\n0\r\n\r\n"),
         kWWWErrorNetworkConnectionLost, "hello"},
        {"/short-length", ScriptedHttpServer::Answer(ok + "Content-Length: 10\r\n\r\nabc"),
         kWWWErrorNetworkConnectionLost, "abc"},
        {"/negative-length", ScriptedHttpServer::Answer(ok + "Content-Length: -5\r\n\r\nabc"),
         kWWWErrorNetworkConnectionLost, ""},
        {"/stalled-body", ScriptedHttpServer::Script{{Step{ok + "Content-Length: 10\r\n\r\nab", 0}}, /*holdOpen=*/true},
         kWWWErrorTimedOut, "ab"},
        {"/trickle",
         ScriptedHttpServer::Script{{Step{ok + "Content-Length: 100\r\n\r\n", 0}, Step{"a", 300}, Step{"b", 300},
                                     Step{"c", 300}, Step{"d", 300}, Step{"e", 300}, Step{"f", 300}},
                                    true},
         kWWWErrorTransferDeadline, ""},
        {"/to-file",
         ScriptedHttpServer::Answer("HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n"
                                    "Content-Length: 0\r\n\r\n"),
         kWWWErrorRedirectToUnsupportedURL, ""},
    };
    for (const Case& c : cases) {
        server.Serve(c.path, c.script);
    }
    // Each wait on the server ends after 0.5 s, a whole transfer after 1.2 s.
    WWWConnectionSetTimeLimits(0.5, 1.2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Recorder r;
        Fetch(r, server.Url(c.path));
        std::lock_guard<std::mutex> lock(r.mutex);
        EXPECT_EQ(r.errorCode, c.error) << r.errorText;
        EXPECT_EQ(r.errorText, c.error != 0 ? WWWConnectionErrorText(c.error) : "");
        EXPECT_EQ(r.events.back(), "complete");
        if (c.path != std::string("/trickle")) {
            EXPECT_EQ(r.body, c.body);
        }
    }
    WWWConnectionSetTimeLimits(60, 1800);
    EXPECT_STRNE(WWWConnectionErrorText(kWWWErrorTimedOut), WWWConnectionErrorText(kWWWErrorTransferDeadline));
}

TEST_F(WWWConnectionTest, AFileUrlOpensOnlyARegularFileWithoutBlocking) {
    TestSupport::TempFolder folder("www-file");
    const std::string fifo = (folder.Path() / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Recorder pipe;
    Fetch(pipe, "file://" + fifo);
    EXPECT_EQ(pipe.errorCode, kWWWErrorFileIsNotRegular);
    Recorder directory;
    Fetch(directory, "file://" + folder.Path().string());
    EXPECT_EQ(directory.errorCode, kWWWErrorFileIsNotRegular);
}

// Over TLS to a loopback server whose self-signed certificate the test trusts.
class WWWConnectionHttpsTest : public WWWConnectionTest {
protected:
    void SetUp() override {
        WWWConnectionTest::SetUp();
        WWWConnectionSetPinnedCAFile(m_Secure.CertificateFile());
    }
    void TearDown() override {
        WWWConnectionSetPinnedCAFile("");
        WWWConnectionTest::TearDown();
    }
    std::string WithUser(const std::string& userInfo, uint16_t port, const std::string& path) const {
        return "https://" + userInfo + "@127.0.0.1:" + std::to_string(port) + path;
    }

    LoopbackHttpServer m_Secure{8, true};
};

TEST_F(WWWConnectionHttpsTest, TrustedCertificateCarriesTheBody) {
    LoopbackHttpServer::File file;
    file.body = Bytes(100 * 1024);
    m_Secure.Serve("/s", file);
    Recorder r;
    Fetch(r, m_Secure.Url("/s"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"response", "data", "complete"}));
    EXPECT_EQ(r.body, AsText(file.body));
    EXPECT_FALSE(m_Log.Has("You are using download over http."));

    WWWConnectionSetPinnedCAFile("");
    Recorder untrusted;
    Fetch(untrusted, m_Secure.Url("/s"));
    EXPECT_EQ(untrusted.events, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(untrusted.errorCode, kWWWErrorServerCertificateUntrusted);
    EXPECT_EQ(untrusted.errorText, "The certificate for this server is invalid.");
}

TEST_F(WWWConnectionHttpsTest, CredentialsAnswerTheFirstChallengeOnly) {
    LoopbackHttpServer::File file;
    file.basicCredentials = "user:pw";
    file.body = Bytes(4);
    m_Secure.Serve("/p?q=1", file);
    Recorder r;
    Fetch(r, WithUser("user:pw", m_Secure.GetPort(), "/p?q=1#f"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"response", "data", "complete"}));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(m_Secure.GetRequestCount("/p?q=1"), 2);
    EXPECT_EQ(m_Secure.GetAuthorizedRequestCount(), 1);

    file.alwaysChallenge = true;
    m_Secure.Serve("/again", file);
    Recorder again;
    Fetch(again, WithUser("user:pw", m_Secure.GetPort(), "/again"));
    EXPECT_EQ(again.events, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(again.errorCode, kWWWErrorUserCancelledAuthentication);
    EXPECT_EQ(m_Secure.GetRequestCount("/again"), 2);
}

TEST_F(WWWConnectionHttpsTest, EmptyPasswordOrAnotherOriginGetsNoCredentials) {
    LoopbackHttpServer::File file;
    file.basicCredentials = "user:";
    m_Secure.Serve("/auth", file);
    Recorder empty;
    Fetch(empty, WithUser("user:", m_Secure.GetPort(), "/auth"));
    EXPECT_EQ(empty.errorCode, kWWWErrorUserCancelledAuthentication);
    EXPECT_EQ(m_Secure.GetAuthorizedRequestCount(), 0);

    LoopbackHttpServer other{8, true};
    file.basicCredentials = "user:pw";
    other.Serve("/auth", file);
    LoopbackHttpServer::File hop;
    hop.status = 302;
    hop.headers = {{"Location", other.Url("/auth")}};
    m_Secure.Serve("/hop", hop);
    // Both servers' certificates trusted through one file.
    std::string both = m_Secure.CertificateFile() + ".both";
    {
        std::FILE* out = std::fopen(both.c_str(), "wb");
        for (const std::string& part : {m_Secure.CertificateFile(), other.CertificateFile()}) {
            std::FILE* in = std::fopen(part.c_str(), "rb");
            char buffer[4096];
            size_t count;
            while ((count = std::fread(buffer, 1, sizeof(buffer), in)) > 0) {
                std::fwrite(buffer, 1, count, out);
            }
            std::fclose(in);
        }
        std::fclose(out);
    }
    WWWConnectionSetPinnedCAFile(both);
    Recorder redirected;
    Fetch(redirected, WithUser("user:pw", m_Secure.GetPort(), "/hop"));
    std::remove(both.c_str());
    EXPECT_EQ(other.GetRequestCount("/auth"), 1);
    EXPECT_EQ(redirected.errorCode, kWWWErrorUserCancelledAuthentication);
    EXPECT_EQ(other.GetAuthorizedRequestCount(), 0);
}

TEST_F(WWWConnectionHttpsTest, PinnedAuthoritiesAreTheOnlyOnesTrusted) {
    LoopbackHttpServer::File file;
    file.body = Bytes(16);
    m_Secure.Serve("/s", file);
    // The system store trusts this server (OpenSSL's default store names the file here) ...
    const char* previous = std::getenv("SSL_CERT_FILE");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("SSL_CERT_FILE", m_Secure.CertificateFile().c_str(), 1);
    WWWConnectionSetPinnedCAFile("");
    Recorder system;
    Fetch(system, m_Secure.Url("/s"));
    EXPECT_EQ(system.errorCode, 0) << system.errorText;
    // ... but with another authority pinned, only that one counts.
    LoopbackHttpServer other{2, true};
    WWWConnectionSetPinnedCAFile(other.CertificateFile());
    Recorder pinned;
    Fetch(pinned, m_Secure.Url("/s"));
    EXPECT_EQ(pinned.errorCode, kWWWErrorServerCertificateUntrusted);
    if (previous != nullptr) {
        setenv("SSL_CERT_FILE", kept.c_str(), 1);
    } else {
        unsetenv("SSL_CERT_FILE");
    }
}

TEST_F(WWWConnectionHttpsTest, HostNamesAreCheckedForLoopbackNamesToo) {
    // A certificate the client trusts, made out to another name.
    LoopbackHttpServer elsewhere{2, true, "elsewhere.invalid"};
    LoopbackHttpServer::File file;
    file.body = Bytes(16);
    elsewhere.Serve("/s", file);
    WWWConnectionSetPinnedCAFile(elsewhere.CertificateFile());
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        Recorder r;
        Fetch(r, std::string("https://") + host + ":" + std::to_string(elsewhere.GetPort()) + "/s");
        EXPECT_EQ(r.errorCode, kWWWErrorServerCertificateUntrusted);
        EXPECT_TRUE(r.body.empty());
    }
}

TEST_F(WWWConnectionHttpsTest, ARedirectFromHttpsToHttpIsRefused) {
    LoopbackHttpServer::File plain;
    plain.body = Bytes(8);
    m_Server.Serve("/plain", plain);
    LoopbackHttpServer::File hop;
    hop.status = 302;
    hop.headers = {{"Location", m_Server.Url("/plain")}};
    m_Secure.Serve("/down", hop);
    Recorder r;
    Fetch(r, m_Secure.Url("/down"));
    EXPECT_EQ(r.errorCode, kWWWErrorInsecureRedirect);
    EXPECT_EQ(r.errorText, "The server redirected a secure request to an insecure URL.");
    EXPECT_EQ(m_Server.GetRequestCount("/plain"), 0);
}

} // namespace
