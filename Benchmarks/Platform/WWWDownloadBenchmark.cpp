// A 64 MiB body from the loopback server through the platform download (the transport's queue thread,
// its reports and the download buffer), against reading the same body with a plain Poco client session.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Platform/iPhoneWWW.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <benchmark/benchmark.h>

#include <istream>
#include <vector>

namespace {

constexpr size_t kSize = 64u << 20;

struct Fixture {
    TestSupport::LogCapture log; // keeps the plain-http warning off the table
    TestSupport::LoopbackHttpServer server;
    Fixture() {
        TestSupport::LoopbackHttpServer::File file;
        file.body.resize(kSize);
        uint32_t state = 1;
        for (uint8_t& byte : file.body) {
            state = state * 1103515245u + 12345u;
            byte = uint8_t(state >> 24);
        }
        server.Serve("/body", std::move(file));
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_PlatformDownload(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    for (auto _ : state) {
        WWW* download = WWW::Create(fixture.server.Url("/body").c_str(), nullptr, 0, {}, 0, Hash128(), 0);
        download->WaitUntilDone();
        if (download->GetDataSize() != kSize) {
            state.SkipWithError("short body");
        }
        download->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_PlatformDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PocoSession(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    std::vector<char> buffer(64 * 1024);
    std::vector<char> body;
    for (auto _ : state) {
        Poco::Net::HTTPClientSession session("127.0.0.1", fixture.server.GetPort());
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/body", Poco::Net::HTTPMessage::HTTP_1_1);
        session.sendRequest(request);
        Poco::Net::HTTPResponse response;
        std::istream& in = session.receiveResponse(response);
        body.clear();
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
            body.insert(body.end(), buffer.data(), buffer.data() + in.gcount());
        }
        if (body.size() != kSize) {
            state.SkipWithError("short body");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_PocoSession)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {{"BM_PlatformDownload/real_time", "BM_PocoSession/real_time", 1.25,
                                   "64 MiB over loopback through the platform download, against a plain Poco "
                                   "session (1.25 = 0.8x the throughput)"}});
}
