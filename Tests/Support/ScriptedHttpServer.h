#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A TCP server on 127.0.0.1 at a free port that answers each request with the bytes a test scripted, for
// answers a well-behaved HTTP server never gives: lengths that lie, broken chunk framing, bodies that
// trickle or stop, connections that stay open. Each connection serves one request; the request line's
// path picks the script (unknown paths get a 404 with an empty body).
class ScriptedHttpServer {
public:
    struct Step {
        std::string bytes;
        int delayMs = 0; // waited before the bytes go out
    };
    struct Script {
        std::vector<Step> steps;
        bool holdOpen = false; // after the steps, keep the connection open until the server stops
    };

    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    // path begins with "/".
    void Serve(const std::string& path, Script script);
    std::string Url(const std::string& path) const;
    uint16_t GetPort() const { return m_Port; }

    // A script of one step: the whole answer at once.
    static Script Answer(std::string bytes) { return Script{{Step{std::move(bytes), 0}}, false}; }

private:
    void AcceptLoop();
    void ServeConnection(int socket);
    // Sleeps, waking early when the server stops; false once it stops.
    bool Wait(int milliseconds);

    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::mutex m_Mutex;
    std::condition_variable m_Stop;
    std::map<std::string, Script> m_Scripts;
    std::vector<int> m_Open; // connections being served, shut down when the server stops
    std::thread m_Acceptor;
    std::vector<std::thread> m_Connections;
};

} // namespace TestSupport
