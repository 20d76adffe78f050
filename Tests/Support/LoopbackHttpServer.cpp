#include "Tests/Support/LoopbackHttpServer.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/ThreadPool.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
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

namespace {

// A fresh RSA key and a self-signed certificate for 127.0.0.1 (as an IP name) or for `dnsName`, written as
// PEM files. Each server's certificate names itself apart, so that a trust file may hold several.
void MakeSelfSignedCertificate(const std::string& certificateFile, const std::string& keyFile, int serial,
                               const std::string& dnsName) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    std::string commonName = "Vesprin loopback " + std::to_string(getpid()) + "-" + std::to_string(serial);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const std::string alternative = dnsName.empty() ? "IP:127.0.0.1" : "DNS:" + dnsName;
    X509_EXTENSION* altName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternative.c_str());
    X509_add_ext(certificate, altName, -1);
    X509_EXTENSION_free(altName);
    X509_EXTENSION* basic = X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(certificate, basic, -1);
    X509_EXTENSION_free(basic);
    X509_sign(certificate, key, EVP_sha256());
    FILE* out = std::fopen(certificateFile.c_str(), "wb");
    PEM_write_X509(out, certificate);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "wb");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

std::atomic<int> gServerSerial{0};

} // namespace

LoopbackHttpServer::LoopbackHttpServer(int maxThreads, bool https, const std::string& certifiedName) : m_Https(https) {
    if (https) {
        Poco::Net::initializeSSL();
        int serial = ++gServerSerial;
        std::string base = (std::filesystem::temp_directory_path() /
                            ("vesprin-loopback-" + std::to_string(getpid()) + "-" + std::to_string(serial)))
                               .string();
        m_CertificateFile = base + "-cert.pem";
        m_KeyFile = base + "-key.pem";
        MakeSelfSignedCertificate(m_CertificateFile, m_KeyFile, serial, certifiedName);
        Poco::Net::Context::Ptr context = new Poco::Net::Context(
            Poco::Net::Context::TLS_SERVER_USE, m_KeyFile, m_CertificateFile, "", Poco::Net::Context::VERIFY_NONE);
        m_Socket =
            std::make_unique<Poco::Net::SecureServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context);
    } else {
        m_Socket = std::make_unique<Poco::Net::ServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0));
    }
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
    if (m_Https) {
        std::remove(m_CertificateFile.c_str());
        std::remove(m_KeyFile.c_str());
    }
}

void LoopbackHttpServer::Serve(const std::string& path, File file) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Files[path] = std::move(file);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return std::string(m_Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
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
