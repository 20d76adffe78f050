#include "Runtime/Platform/iPhoneWWW.h"

#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/AssetBundles/WWWCached.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

using TestSupport::LoopbackHttpServer;

std::vector<uint8_t> Bytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    }
    return bytes;
}

class iPhoneWWWTest : public ::testing::Test {
protected:
    WWW* Start(const std::string& path, const void* body = nullptr, int32_t length = 0,
               const WWWHeaders& headers = {}) {
        return WWW::Create(m_Server.Url(path).c_str(), body, length, headers, 0, Hash128(), 0);
    }
    static bool WaitDone(WWW& download) {
        for (int i = 0; i < 4000 && !download.IsDone(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return download.IsDone();
    }

    TestSupport::LogCapture m_Log;
    LoopbackHttpServer m_Server;
};

TEST_F(iPhoneWWWTest, FactoryMakesThePlatformDownload) {
    LoopbackHttpServer::File file;
    file.body = Bytes(100 * 1024);
    file.pieces = {4096};
    m_Server.Serve("/ok", file);
    WWW* download = Start("/ok");
    ASSERT_NE(dynamic_cast<iPhoneWWW*>(download), nullptr);
    download->WaitUntilDone();
    ASSERT_TRUE(WaitDone(*download));
    EXPECT_TRUE(download->HasData());
    EXPECT_EQ(download->GetType(), 1);
    EXPECT_EQ(std::vector<uint8_t>(download->GetData(), download->GetData() + download->GetDataSize()), file.body);
    EXPECT_EQ(download->GetProgress(), 1.0f);
    EXPECT_EQ(download->GetUploadProgress(), 1.0f);
    EXPECT_EQ(download->GetETA(), 0.0);
    EXPECT_TRUE(download->GetError().empty());
    EXPECT_EQ(static_cast<iPhoneWWW*>(download)->GetStatus(), 200);
    EXPECT_EQ(m_Server.GetLastRequestMethod(), "GET");
    EXPECT_FALSE(static_cast<iPhoneWWW*>(download)->HasUploadHandler());
    EXPECT_EQ(m_Server.GetLastRequestHeader("X-Direv-Version"), "5.3.5z8");
    EXPECT_EQ(download->GetUrl(), m_Server.Url("/ok").c_str());
    download->Release();
}

TEST_F(iPhoneWWWTest, ErrorStatusKeepsTextStatusHeadersAndBody) {
    LoopbackHttpServer::File file;
    file.status = 404;
    file.body = Bytes(7);
    m_Server.Serve("/gone", file);
    WWW* download = Start("/gone");
    download->WaitUntilDone();
    ASSERT_TRUE(WaitDone(*download));
    EXPECT_EQ(download->GetError(), "Not Found");
    EXPECT_EQ(static_cast<iPhoneWWW*>(download)->GetStatus(), 404);
    EXPECT_EQ(download->GetDataSize(), 7u);
    std::string headers = download->GetResponseHeaders().c_str();
    EXPECT_NE(headers.find("Content-Length: 7\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Status: HTTP/1.1 404 Not Found\r\n"), std::string::npos) << headers;
    download->Release();
}

TEST_F(iPhoneWWWTest, ConnectionFailureKeepsThePlatformCode) {
    std::string url;
    {
        LoopbackHttpServer gone;
        url = gone.Url("/x");
    }
    WWW* download = WWW::Create(url.c_str(), nullptr, 0, {}, 0, Hash128(), 0);
    download->WaitUntilDone();
    ASSERT_TRUE(WaitDone(*download));
    EXPECT_EQ(download->GetError(), "Could not connect to the server.");
    EXPECT_EQ(static_cast<iPhoneWWW*>(download)->GetStatus(), -1004);
    EXPECT_TRUE(download->HasData());
    download->Release();
}

TEST_F(iPhoneWWWTest, RedirectBodiesNeverReachTheBuffer) {
    LoopbackHttpServer::File file;
    file.status = 302;
    file.body = Bytes(9);
    m_Server.Serve("/nowhere", file);
    WWW* download = Start("/nowhere");
    download->WaitUntilDone();
    ASSERT_TRUE(WaitDone(*download));
    EXPECT_EQ(download->GetDataSize(), 0u);
    download->Release();
}

TEST_F(iPhoneWWWTest, BodyMakesAPostAndHeadersFoldCase) {
    m_Server.Serve("/post", LoopbackHttpServer::File{});
    const char byte = 'z';
    WWWHeaders headers{{"X-Pick", "upper"}, {"x-pick", "lower"}};
    WWW* download = Start("/post", &byte, 1, headers);
    download->WaitUntilDone();
    ASSERT_TRUE(WaitDone(*download));
    EXPECT_TRUE(static_cast<iPhoneWWW*>(download)->HasUploadHandler());
    EXPECT_EQ(m_Server.GetLastRequestMethod(), "POST");
    EXPECT_EQ(m_Server.GetLastRequestHeader("Content-Length"), "1");
    EXPECT_EQ(m_Server.GetLastRequestBody(), "z");
    int seen = 0;
    for (const auto& [name, value] : m_Server.GetLastRequestHeaderLines()) {
        if (name == "X-Pick" || name == "x-pick") {
            ++seen;
            EXPECT_EQ(name, "X-Pick");
            EXPECT_EQ(value, "upper");
        }
    }
    EXPECT_EQ(seen, 1);
    download->Release();
}

TEST_F(iPhoneWWWTest, AbortFinishesAtOnceAndKeepsNoMoreBytes) {
    LoopbackHttpServer::File file;
    file.body = Bytes(64 * 1024);
    file.pieces = {1024};
    m_Server.Serve("/slow", file);
    m_Server.AllowPieces(1);
    WWW* download = Start("/slow");
    for (int i = 0; i < 2000 && download->GetPartialDataSize() < 1024; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(download->GetPartialDataSize(), 1024u);
    EXPECT_LT(download->GetProgress(), 1.0f);
    EXPECT_EQ(download->GetUploadProgress(), 1.0f);
    download->Cancel();
    EXPECT_TRUE(download->IsDone());
    m_Server.AllowPieces(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(download->GetPartialDataSize(), 1024u);
    EXPECT_TRUE(download->GetError().empty());
    download->Release();
}

TEST_F(iPhoneWWWTest, DestroyingInTheMiddleOfASlowBodyIsClean) {
    LoopbackHttpServer::File file;
    file.body = Bytes(256 * 1024);
    file.pieces = {512};
    m_Server.Serve("/slow", file);
    for (int round = 0; round < 5; ++round) {
        WWW* download = Start("/slow");
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        download->Release();
    }
}

// A length is what the server says: a huge one fails with the limit's error instead of a reservation, a
// false one reserves little, and a body past the limit fails as it arrives.
TEST_F(iPhoneWWWTest, AnnouncedLengthsAreHintsAndTheLimitHolds) {
    TestSupport::ScriptedHttpServer liar;
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    liar.Serve("/e11", TestSupport::ScriptedHttpServer::Answer(ok + "Content-Length: 100000000001\r\n\r\nabc"));
    liar.Serve("/max", TestSupport::ScriptedHttpServer::Answer(ok + "Content-Length: 9223372036854775807\r\n\r\nabc"));
    liar.Serve("/false", TestSupport::ScriptedHttpServer::Answer(ok + "Content-Length: 500000000\r\n\r\n0123456789"));
    liar.Serve("/long", TestSupport::ScriptedHttpServer::Answer(ok + "\r\n" + std::string(5000, 'x')));
    struct Case {
        const char* path;
        uint64_t limit;
        const char* error;
        size_t kept; // bytes in the buffer at the end
    };
    const Case cases[] = {
        {"/e11", uint64_t(1) << 30, kDownloadTooLargeError, 0},
        {"/max", uint64_t(1) << 30, kDownloadTooLargeError, 0},
        {"/false", uint64_t(1) << 30, "The network connection was lost.", 10},
        {"/long", 1000, kDownloadTooLargeError, 0},
    };
    // However much a server announces, the process's peak grows by no more than a bounded reservation.
    auto peakKiB = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                return std::stoull(line.substr(6));
            }
        }
        return 0ull;
    };
    const unsigned long long peakBefore = peakKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetWebDownloadLimit(c.limit);
        WWW* download = WWW::Create(liar.Url(c.path).c_str(), nullptr, 0, {}, 0, Hash128(), 0);
        download->WaitUntilDone();
        ASSERT_TRUE(WaitDone(*download));
        EXPECT_EQ(download->GetError(), c.error);
        EXPECT_EQ(download->GetDataSize(), c.kept);
        download->Release();
    }
    EXPECT_LT(peakKiB() - peakBefore, 64ull << 10);
    SetWebDownloadLimit(uint64_t(1) << 30);
}

TEST_F(iPhoneWWWTest, ACachedDownloadEndsWithTheTransfersError) {
    GetBundleCache().CloseForTests(); // no cache index: the inner download starts at once
    TestSupport::ScriptedHttpServer broken;
    broken.Serve("/b.direv3d", TestSupport::ScriptedHttpServer::Answer(
                                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nUnity\r\n"));
    auto* cached = new WWWCached(broken.Url("/b.direv3d").c_str(), Hash128(3, 4), 0);
    ASSERT_NE(cached->GetInnerDownload(), nullptr);
    cached->GetInnerDownload()->WaitUntilDone();
    for (int i = 0; i < 4000 && !cached->IsDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(cached->IsDone());
    EXPECT_EQ(cached->GetError(), "The network connection was lost.");
    cached->Release();
}

TEST(DownloadHandlerBufferTest, AnAnnouncedLengthPacesTheProgressButReservesLittle) {
    struct Peek : DownloadHandlerBuffer {
        size_t Capacity() const { return m_Buffer.capacity(); }
    };
    auto* buffer = new Peek();
    buffer->OnContentLength(500000000);
    const uint8_t bytes[10] = {};
    EXPECT_EQ(buffer->OnReceiveData(bytes, sizeof bytes), sizeof bytes);
    EXPECT_EQ(buffer->ExpectedLength(), 500000000u);
    EXPECT_FLOAT_EQ(buffer->Progress(), 10.0f / 500000000.0f);
    EXPECT_LE(buffer->Capacity(), size_t(16) << 20);
    EXPECT_EQ(buffer->Failure(), nullptr);
    buffer->Release();
}

TEST(DownloadHandlerBufferTest, ProgressWithUnknownLength) {
    DownloadHandlerBuffer buffer;
    EXPECT_EQ(buffer.Progress(), 0.5f);
    std::vector<uint8_t> bytes = Bytes(100);
    buffer.OnReceiveData(bytes.data(), bytes.size());
    EXPECT_EQ(buffer.Size(), 100u);
    EXPECT_FLOAT_EQ(buffer.Progress(), 100.0f / static_cast<float>(buffer.ExpectedLength()));
    buffer.OnContentLength(400);
    EXPECT_EQ(buffer.ExpectedLength(), 400u);
    EXPECT_FLOAT_EQ(buffer.Progress(), 0.25f);
    buffer.OnComplete();
    EXPECT_EQ(buffer.Progress(), 1.0f);
    EXPECT_EQ(buffer.TotalReceived(), 100u);
}

TEST(UploadHandlerRawTest, ReadsInPiecesThenEnds) {
    std::vector<uint8_t> body = Bytes(10);
    UploadHandlerRaw handler(body.data(), body.size());
    uint8_t out[8];
    EXPECT_EQ(handler.Read(out, 1, 8), 8);
    EXPECT_EQ(handler.RemainingBytes(), 2u);
    EXPECT_FLOAT_EQ(handler.Progress(), 0.8f);
    EXPECT_EQ(handler.Read(out, 2, 4), 2);
    EXPECT_EQ(handler.Read(out, 1, 8), 0);
    handler.Reset();
    EXPECT_EQ(handler.Position(), 0u);
    UploadHandlerRaw none(nullptr, 0);
    EXPECT_EQ(none.Read(out, 1, 1), -1);
    EXPECT_EQ(none.Progress(), 1.0f);
}

TEST(StatusHelperTest, ClassifiesCodes) {
    struct Case {
        int64_t code;
        bool error, final, redirect;
    };
    for (Case c : {Case{100, false, false, false}, Case{200, false, true, false}, Case{302, false, false, true},
                   Case{304, false, true, false}, Case{306, false, true, false}, Case{307, false, false, true},
                   Case{308, false, true, false}, Case{404, true, true, false}}) {
        SCOPED_TRACE(c.code);
        StatusHelper status;
        status.SetStatus(c.code);
        EXPECT_EQ(status.IsError(), c.error);
        EXPECT_EQ(status.IsFinal(), c.final);
        EXPECT_EQ(status.IsRedirect(), c.redirect);
    }
}

TEST(ResponseHeadersTest, ParseFoldsCaseAndSkipsBadLines) {
    WWWResponseHeaders headers;
    ParseResponseHeaders(headers, "Status: HTTP/1.1 200 OK\nContent-Type: a\r\ncontent-type:  b \r\n"
                                  "Empty:    \nno colon here\n\n\rX: 1:2");
    ASSERT_EQ(headers.size(), 4u);
    auto it = headers.find("CONTENT-TYPE");
    ASSERT_NE(it, headers.end());
    EXPECT_EQ(it->first, "Content-Type");
    EXPECT_EQ(it->second, "b ");
    EXPECT_EQ(headers.at("Empty"), "");
    EXPECT_EQ(headers.at("X"), "1:2");
    EXPECT_EQ(RenderResponseHeaders(headers), "Content-Type: b \r\nEmpty: \r\nStatus: HTTP/1.1 200 OK\r\nX: 1:2\r\n");

    WWWResponseHeaders blank;
    ParseResponseHeaders(blank, "  \r\n ");
    EXPECT_TRUE(blank.empty());
}

TEST(ResponseHeadersTest, PrefixSortsFirst) {
    WWWResponseHeaders headers;
    ParseResponseHeaders(headers, "ab: 2\nA: 1\nB: 3");
    EXPECT_EQ(RenderResponseHeaders(headers), "A: 1\r\nab: 2\r\nB: 3\r\n");
}

TEST(ResponseHeadersTest, FuzzedTextsNeverCrash) {
    std::mt19937 random(1234);
    const char alphabet[] = {':', ' ', '\r', '\n', 'a', 'Z', '\t', '-', '\x7f', '\xc3'};
    for (int round = 0; round < 10000; ++round) {
        std::string text(random() % 64, ' ');
        for (char& c : text) {
            c = alphabet[random() % sizeof(alphabet)];
        }
        WWWResponseHeaders headers;
        ParseResponseHeaders(headers, text.c_str());
        EngineString rendered = RenderResponseHeaders(headers);
        EXPECT_LE(headers.size(), text.size());
        (void)rendered;
    }
}

} // namespace
