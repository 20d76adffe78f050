#include "Tests/Support/ScriptedHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

ScriptedHttpServer::ScriptedHttpServer() {
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_Listener, 16) != 0 ||
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping.store(true);
        for (int socket : m_Open) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    m_Stop.notify_all();
    if (m_Listener >= 0) {
        ::shutdown(m_Listener, SHUT_RDWR);
    }
    if (m_Acceptor.joinable()) {
        m_Acceptor.join();
    }
    for (std::thread& connection : m_Connections) {
        connection.join();
    }
    if (m_Listener >= 0) {
        ::close(m_Listener);
    }
}

void ScriptedHttpServer::Serve(const std::string& path, Script script) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Scripts[path] = std::move(script);
}

std::string ScriptedHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void ScriptedHttpServer::AcceptLoop() {
    for (;;) {
        int socket = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            return; // shut down
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stopping.load()) {
            ::close(socket);
            return;
        }
        m_Open.push_back(socket);
        m_Connections.emplace_back([this, socket] { ServeConnection(socket); });
    }
}

bool ScriptedHttpServer::Wait(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return !m_Stop.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_Stopping.load(); });
}

void ScriptedHttpServer::ServeConnection(int socket) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, size_t(got));
    }
    // "GET /path HTTP/1.1"
    size_t start = request.find(' ');
    size_t end = start == std::string::npos ? std::string::npos : request.find(' ', start + 1);
    std::string path = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
    Script script = Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = m_Scripts.find(path);
        if (found != m_Scripts.end()) {
            script = found->second;
        }
    }
    bool going = true;
    for (const Step& step : script.steps) {
        if (step.delayMs > 0 && !Wait(step.delayMs)) {
            going = false;
            break;
        }
        size_t sent = 0;
        while (sent < step.bytes.size()) {
            ssize_t put = ::send(socket, step.bytes.data() + sent, step.bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) {
                going = false;
                break;
            }
            sent += size_t(put);
        }
        if (!going) {
            break;
        }
    }
    if (going && script.holdOpen) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Stop.wait(lock, [this] { return m_Stopping.load(); });
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), socket), m_Open.end());
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

} // namespace TestSupport
