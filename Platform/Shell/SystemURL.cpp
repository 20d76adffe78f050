#include "Platform/Shell/SystemURL.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsURLCharacter(unsigned char c) {
    return IsUnreserved(c) || (c != 0 && std::strchr(":/?#[]@!$&'()*+,;=%", c) != nullptr);
}

bool IsSchemeCharacter(unsigned char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

int RunProgram(const std::vector<std::string>& arguments, bool wait, std::string* output) {
    if (arguments.empty()) {
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (wait) {
        if (pipe(pipeEnds) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (wait) {
        close(pipeEnds[1]);
    }
    if (spawned != 0) {
        if (wait) {
            close(pipeEnds[0]);
        }
        return -1;
    }
    if (!wait) {
        // Reaped in the background so that the opener, which may run for long, leaves no zombie.
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return 0;
    }
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (output != nullptr) {
            output->append(buffer, static_cast<size_t>(got));
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::atomic<SystemProgramRunner> g_Runner{&RunProgram};

} // namespace

std::optional<ParsedURL> ParseURL(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < colon; ++i) {
        if (!IsSchemeCharacter(static_cast<unsigned char>(text[i]), i == 0)) {
            return std::nullopt;
        }
    }
    for (char c : text) {
        if (!IsURLCharacter(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    ParsedURL url;
    url.absolute = std::string(text);
    url.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    const size_t fragment = rest.find('#');
    const std::string_view beforeFragment = rest.substr(0, fragment);
    const size_t question = beforeFragment.find('?');
    if (question != std::string_view::npos) {
        url.query = std::string(beforeFragment.substr(question + 1));
    }
    if (rest.substr(0, 2) == "//") {
        std::string_view authority = rest.substr(2);
        authority = authority.substr(0, authority.find_first_of("/?#"));
        const size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            authority = authority.substr(at + 1);
        }
        if (!authority.empty() && authority.front() == '[') {
            const size_t close = authority.find(']');
            authority = close == std::string_view::npos ? authority.substr(1) : authority.substr(1, close - 1);
        } else {
            authority = authority.substr(0, authority.find(':'));
        }
        url.host = std::string(authority);
    }
    return url;
}

std::string PercentEscape(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            escaped.push_back(c);
        } else {
            escaped.push_back('%');
            escaped.push_back(kDigits[byte >> 4]);
            escaped.push_back(kDigits[byte & 15]);
        }
    }
    return escaped;
}

bool OpenURLInSystem(const ParsedURL& url) {
    return g_Runner.load()({"xdg-open", url.absolute}, false, nullptr) == 0;
}

bool CanOpenURLScheme(std::string_view scheme) {
    std::string output;
    const int status =
        g_Runner.load()({"xdg-mime", "query", "default", "x-scheme-handler/" + std::string(scheme)}, true, &output);
    return status == 0 && output.find_first_not_of(" \t\r\n") != std::string::npos;
}

void SetSystemProgramRunner(SystemProgramRunner runner) {
    g_Runner.store(runner != nullptr ? runner : &RunProgram);
}
