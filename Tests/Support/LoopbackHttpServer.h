#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Poco {
class ThreadPool;
namespace Net {
class HTTPServer;
class HTTPServerRequest;
class HTTPServerResponse;
class ServerSocket;
} // namespace Net
} // namespace Poco

namespace TestSupport {

// A real HTTP server on 127.0.0.1 at a free port, for the life of the object (a test fixture makes one).
// It serves registered files in pieces of chosen sizes, flushed one by one, can stop in the middle of a
// body (announcing the whole length, then closing), can hold pieces back until the test lets them go, and
// counts the requests. Every connection serves one request.
class LoopbackHttpServer {
public:
    struct File {
        std::vector<uint8_t> body;
        std::vector<size_t> pieces;                 // sizes in order, the last repeating; empty: the body at once
        size_t stopAfter = static_cast<size_t>(-1); // bytes after which the connection is dropped
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers; // added to the response
        bool sendBody = true;                                     // false: announce the length, send nothing
        // Non-empty: requests without "Authorization: Basic <base64 of this>" get a Basic challenge.
        std::string basicCredentials;
        bool alwaysChallenge = false; // challenge even correct credentials
    };

    // maxThreads: how many requests it serves at once. With `https` it speaks TLS with a self-signed
    // certificate made at start (see CertificateFile) for 127.0.0.1, or for the host name `certifiedName`.
    explicit LoopbackHttpServer(int maxThreads = 8, bool https = false, const std::string& certifiedName = "");
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // path begins with "/". Unknown paths answer 404.
    void Serve(const std::string& path, File file);
    std::string Url(const std::string& path) const;
    // The PEM file of the server's certificate (https only), for a client to trust.
    const std::string& CertificateFile() const { return m_CertificateFile; }
    uint16_t GetPort() const { return m_Port; }

    int GetRequestCount() const;
    int GetRequestCount(const std::string& path) const;
    // The value of a header of the last request, empty when it had none.
    std::string GetLastRequestHeader(const std::string& name) const;
    std::string GetLastRequestMethod() const;
    // Every header line of the last request, in the order received.
    std::vector<std::pair<std::string, std::string>> GetLastRequestHeaderLines() const;
    std::string GetLastRequestBody() const;
    // Requests that carried an "Authorization" header.
    int GetAuthorizedRequestCount() const;
    // Requests being served right now, and the most at once so far.
    int GetOpenCount() const;
    int GetMaxOpenCount() const;

    // From now on only the first `pieces` pieces of each body go out; the rest wait for a larger count.
    // Waiting handlers give up after 10 s, so a failed test cannot hang the server.
    void AllowPieces(size_t pieces);
    // Pieces sent so far, over all requests.
    size_t GetPiecesSent() const;

    // Called by the server's threads.
    void Handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

private:
    bool WaitForPiece(size_t index);

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<std::string, File> m_Files;
    std::map<std::string, int> m_Requests;
    std::map<std::string, std::string> m_LastHeaders;
    std::string m_LastMethod;
    std::vector<std::pair<std::string, std::string>> m_LastHeaderLines;
    std::string m_LastBody;
    int m_Authorized = 0;
    int m_Open = 0;
    int m_MaxOpen = 0;
    int m_RequestCount = 0;
    size_t m_AllowedPieces = static_cast<size_t>(-1);
    size_t m_PiecesSent = 0;
    bool m_Stopping = false;
    uint16_t m_Port = 0;
    bool m_Https = false;
    std::string m_CertificateFile;
    std::string m_KeyFile;

    std::unique_ptr<Poco::Net::ServerSocket> m_Socket;
    std::unique_ptr<Poco::ThreadPool> m_Pool;
    std::unique_ptr<Poco::Net::HTTPServer> m_Server;
};

} // namespace TestSupport
