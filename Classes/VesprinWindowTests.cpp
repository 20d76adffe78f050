// The built player in a real window: a private X server (Xvfb) is started, `vesprin` runs on the build's
// sample data with SDL's X11 driver, the window's contents are read back from the server, and the window
// is closed as a window manager closes it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr auto kLimit = std::chrono::seconds(30);

// A child process with its standard output and standard error on one pipe.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int extraFd = -1) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        if (extraFd >= 0) {
            // Kept open across the exec: dup2 onto itself clears close-on-exec.
            posix_spawn_file_actions_adddup2(&actions, extraFd, extraFd);
        }
        std::vector<std::string> env = environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
            bool replaced = false;
            for (const std::string& own : environment) {
                replaced = replaced || own.compare(0, name.size() + 1, name + "=") == 0;
            }
            if (!replaced) {
                env.emplace_back(*entry);
            }
        }
        std::vector<char*> argv, envp;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        for (const std::string& entry : env) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);
        if (posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_Pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        m_Output = ends[0];
        fcntl(m_Output, F_SETFL, O_NONBLOCK);
    }
    ~Child() {
        if (m_Pid > 0 && !m_Ended) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Output >= 0) {
            close(m_Output);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_Pid > 0; }
    // Reads what has arrived without waiting.
    const std::string& Output() {
        char buffer[4096];
        for (ssize_t got; (got = read(m_Output, buffer, sizeof buffer)) > 0;) {
            m_Text.append(buffer, size_t(got));
        }
        return m_Text;
    }
    // Waits for the end within the limit; the exit status, or -1 (killed at the limit).
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            Output();
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Ended = true;
                Output();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t m_Pid = -1;
    int m_Output = -1;
    bool m_Ended = false;
    std::string m_Text;
};

// The top-level window named `name` on the display's root, or 0.
Window FindWindow(Display* display, const char* name) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* title = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
                if (std::strcmp(title, name) == 0 && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
                XFree(title);
            }
        }
        XFree(children);
    }
    return found;
}

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y) from the bottom left of the window.
Rgb PixelAt(XImage* image, int height, int x, int y) {
    const unsigned long pixel = XGetPixel(image, x, height - 1 - y);
    auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1u) == 0) {
            mask >>= 1;
            ++shift;
        }
        return int((pixel >> shift) & mask);
    };
    return {channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
}

bool Near(const Rgb& got, const Rgb& want) {
    return std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1;
}

TEST(VesprinWindow, TheFirstSceneShowsInAWindowThatClosesCleanly) {
    // Xvfb picks a free display number and writes it to the pipe.
    int numberPipe[2];
    ASSERT_EQ(pipe2(numberPipe, O_CLOEXEC), 0);
    Child server({"/usr/bin/Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0", "1600x900x24",
                  "-nolisten", "tcp"},
                 {}, numberPipe[1]);
    close(numberPipe[1]);
    ASSERT_TRUE(server.Started()) << "Xvfb did not start";
    std::string number;
    pollfd readable{numberPipe[0], POLLIN, 0};
    while (poll(&readable, 1, int(std::chrono::milliseconds(kLimit).count())) > 0) {
        char digit = 0;
        if (read(numberPipe[0], &digit, 1) != 1 || digit == '\n') {
            break;
        }
        number += digit;
    }
    close(numberPipe[0]);
    ASSERT_FALSE(number.empty()) << server.Output();
    const std::string displayName = ":" + number;

    Child player({VESPRIN_PLAYER_PATH}, {"DISPLAY=" + displayName, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="});
    ASSERT_TRUE(player.Started());
    Display* display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr);

    // The window appears, then the scene in it: the sky at the top and the ground at the bottom.
    const Rgb sky{51, 102, 153}, ground{102, 204, 51}, red{255, 0, 0};
    Window window = 0;
    XImage* image = nullptr;
    XWindowAttributes attributes{};
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (window == 0) {
            window = FindWindow(display, "Vesprin");
        }
        if (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width == 1280 &&
            attributes.height == 720) {
            if (image != nullptr) {
                XDestroyImage(image);
            }
            image = XGetImage(display, window, 0, 0, 1280, 720, AllPlanes, ZPixmap);
            if (image != nullptr && Near(PixelAt(image, 720, 640, 600), sky) &&
                Near(PixelAt(image, 720, 900, 140), ground) && Near(PixelAt(image, 720, 640, 200), red)) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(window, 0u) << "no window named Vesprin\n" << player.Output();
    EXPECT_EQ(attributes.width, 1280);
    EXPECT_EQ(attributes.height, 720);
    ASSERT_NE(image, nullptr) << player.Output();
    struct Point {
        int x, y;
        Rgb colour;
        const char* what;
    };
    const Point points[] = {
        {640, 170, red, "the player over the ground"},
        {640, 200, red, "the player over the sky"},
        {900, 140, ground, "the ground"},
        {670, 200, sky, "the player's transparent border"},
        {1000, 360, sky, "where the inactive goal would be"},
        {640, 600, sky, "the sky"},
    };
    for (const Point& point : points) {
        const Rgb got = PixelAt(image, 720, point.x, point.y);
        EXPECT_TRUE(Near(got, point.colour)) << point.what << ": " << got.r << " " << got.g << " " << got.b;
    }
    XDestroyImage(image);

    // Closed as a window manager closes a window: WM_DELETE_WINDOW through WM_PROTOCOLS.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
    const int status = player.Wait();
    XCloseDisplay(display);
    EXPECT_EQ(status, 0) << player.Output();
    const std::string& output = player.Output();
    EXPECT_NE(output.find("\n-> applicationWillTerminate()\n"), std::string::npos) << output;
    EXPECT_NE(
        output.find("\nvesprin: window, data.direv3d mounted, scene 'Start' (level0) loaded with 5 game objects, "),
        std::string::npos)
        << output;
}

} // namespace
