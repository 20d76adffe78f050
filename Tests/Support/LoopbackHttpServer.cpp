#include "Tests/Support/LoopbackHttpServer.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/ThreadPool.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <ostream>
#include <sstream>

namespace TestSupport {

namespace {

class Handler final : public Poco::Net::HTTPRequestHandler {
public:
    explicit Handler(LoopbackHttpServer& server) : m_Server(server) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        m_Server.Handle(request, response);
    }

private:
    LoopbackHttpServer& m_Server;
};

class HandlerFactory final : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit HandlerFactory(LoopbackHttpServer& server) : m_Server(server) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        return new Handler(m_Server);
    }

private:
    LoopbackHttpServer& m_Server;
};

} // namespace

LoopbackHttpServer::LoopbackHttpServer(int maxThreads) {
    m_Socket = std::make_unique<Poco::Net::ServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0));
    m_Port = m_Socket->address().port();
    m_Pool = std::make_unique<Poco::ThreadPool>(2, maxThreads);
    auto* params = new Poco::Net::HTTPServerParams();
    params->setKeepAlive(false);
    params->setMaxThreads(maxThreads);
    m_Server = std::make_unique<Poco::Net::HTTPServer>(new HandlerFactory(*this), *m_Pool, *m_Socket, params);
    m_Server->start();
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Server->stopAll(true);
    m_Pool->joinAll();
    m_Server.reset();
}

void LoopbackHttpServer::Serve(const std::string& path, File file) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Files[path] = std::move(file);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

int LoopbackHttpServer::GetRequestCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_RequestCount;
}

int LoopbackHttpServer::GetRequestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Requests.find(path);
    return it != m_Requests.end() ? it->second : 0;
}

std::string LoopbackHttpServer::GetLastRequestHeader(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_LastHeaders.find(name);
    return it != m_LastHeaders.end() ? it->second : std::string();
}

std::string LoopbackHttpServer::GetLastRequestMethod() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastMethod;
}

void LoopbackHttpServer::AllowPieces(size_t pieces) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_AllowedPieces = pieces;
    }
    m_Changed.notify_all();
}

std::vector<std::pair<std::string, std::string>> LoopbackHttpServer::GetLastRequestHeaderLines() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastHeaderLines;
}

std::string LoopbackHttpServer::GetLastRequestBody() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastBody;
}

int LoopbackHttpServer::GetAuthorizedRequestCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Authorized;
}

int LoopbackHttpServer::GetOpenCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Open;
}

int LoopbackHttpServer::GetMaxOpenCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxOpen;
}

size_t LoopbackHttpServer::GetPiecesSent() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_PiecesSent;
}

bool LoopbackHttpServer::WaitForPiece(size_t index) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Stopping || index < m_AllowedPieces; }) &&
           !m_Stopping;
}

void LoopbackHttpServer::Handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    struct OpenScope {
        LoopbackHttpServer& server;
        explicit OpenScope(LoopbackHttpServer& s) : server(s) {
            std::lock_guard<std::mutex> lock(server.m_Mutex);
            server.m_MaxOpen = std::max(server.m_MaxOpen, ++server.m_Open);
        }
        ~OpenScope() {
            std::lock_guard<std::mutex> lock(server.m_Mutex);
            --server.m_Open;
        }
    } open(*this);
    std::string body((std::istreambuf_iterator<char>(request.stream())), std::istreambuf_iterator<char>());
    File file;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_RequestCount;
        ++m_Requests[request.getURI()];
        m_LastMethod = request.getMethod();
        m_LastBody = body;
        m_LastHeaders.clear();
        m_LastHeaderLines.clear();
        for (const auto& [name, value] : request) {
            m_LastHeaders[name] = value;
            m_LastHeaderLines.emplace_back(name, value);
        }
        if (request.has("Authorization")) {
            ++m_Authorized;
        }
        auto it = m_Files.find(request.getURI());
        if (it != m_Files.end()) {
            file = it->second;
            found = true;
        }
    }
    response.setKeepAlive(false);
    if (!found) {
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
        response.setContentLength(0);
        response.send();
        return;
    }
    if (!file.basicCredentials.empty()) {
        std::ostringstream encoded;
        Poco::Base64Encoder encoder(encoded);
        encoder << file.basicCredentials;
        encoder.close();
        if (file.alwaysChallenge || request.get("Authorization", "") != "Basic " + encoded.str()) {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_UNAUTHORIZED);
            response.set("WWW-Authenticate", "Basic realm=\"loopback\"");
            response.setContentLength(0);
            response.send();
            return;
        }
    }
    response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(file.status));
    response.setContentType("application/octet-stream");
    for (const auto& [name, value] : file.headers) {
        response.add(name, value);
    }
    response.setContentLength64(static_cast<Poco::Int64>(file.body.size()));
    std::ostream& out = response.send();
    if (!file.sendBody) {
        return;
    }
    size_t sent = 0;
    for (size_t index = 0; sent < file.body.size(); ++index) {
        if (!WaitForPiece(index)) {
            return;
        }
        size_t piece = file.pieces.empty() ? file.body.size() : file.pieces[std::min(index, file.pieces.size() - 1)];
        piece = std::min({piece, file.body.size() - sent, file.stopAfter - sent});
        out.write(reinterpret_cast<const char*>(file.body.data() + sent), static_cast<std::streamsize>(piece));
        out.flush();
        sent += piece;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_PiecesSent;
        }
        if (sent >= file.stopAfter || !out.good()) {
            // The announced length is not reached: the connection closes under the client.
            return;
        }
    }
}

} // namespace TestSupport
