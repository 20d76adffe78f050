// The built player in a real window: a private X server (Xvfb) is started, `vesprin` runs on the build's
// sample data with SDL's X11 driver, the window's contents are read back from the server, and the run is
// ended from outside: the window closed as a window manager closes it, the X server killed, the window
// destroyed by another client, or an interrupt signal. Each ends as a closed window does.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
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
    // `ignoreInterrupts`: the child starts with SIGINT ignored, as in the background of a script.
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int extraFd = -1,
          bool ignoreInterrupts = false) {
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
        struct sigaction previous {};
        if (ignoreInterrupts) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGINT, &ignore, &previous);
        }
        if (posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_Pid = -1;
        }
        if (ignoreInterrupts) {
            sigaction(SIGINT, &previous, nullptr);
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
    pid_t Pid() const { return m_Pid; }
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

// A private X server and the player in a window on it, showing the first scene.
class VesprinWindow : public ::testing::Test {
protected:
    void StartPlayer(bool ignoreInterrupts = false) {
        // Xvfb picks a free display number and writes it to the pipe.
        int numberPipe[2];
        ASSERT_EQ(pipe2(numberPipe, O_CLOEXEC), 0);
        m_Server = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd",
                                                                    std::to_string(numberPipe[1]), "-screen", "0",
                                                                    "1600x900x24", "-nolisten", "tcp"},
                                           std::vector<std::string>{}, numberPipe[1]);
        close(numberPipe[1]);
        ASSERT_TRUE(m_Server->Started()) << "Xvfb did not start";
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
        ASSERT_FALSE(number.empty()) << m_Server->Output();
        m_DisplayName = ":" + number;

        m_Player = std::make_unique<Child>(
            std::vector<std::string>{VESPRIN_PLAYER_PATH},
            std::vector<std::string>{"DISPLAY=" + m_DisplayName, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="}, -1,
            ignoreInterrupts);
        ASSERT_TRUE(m_Player->Started());
        m_Display = XOpenDisplay(m_DisplayName.c_str());
        ASSERT_NE(m_Display, nullptr);

        // The window appears, then the scene in it: the sky at the top and the ground at the bottom.
        XWindowAttributes attributes{};
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_Window == 0) {
                m_Window = FindWindow(m_Display, "Vesprin");
            }
            if (m_Window != 0 && XGetWindowAttributes(m_Display, m_Window, &attributes) != 0 &&
                attributes.width == 1280 && attributes.height == 720) {
                if (m_Image != nullptr) {
                    XDestroyImage(m_Image);
                }
                m_Image = XGetImage(m_Display, m_Window, 0, 0, 1280, 720, AllPlanes, ZPixmap);
                if (m_Image != nullptr && Near(PixelAt(m_Image, 720, 640, 600), kSky) &&
                    Near(PixelAt(m_Image, 720, 900, 140), kGround) && Near(PixelAt(m_Image, 720, 640, 200), kRed)) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(m_Window, 0u) << "no window named Vesprin\n" << m_Player->Output();
        EXPECT_EQ(attributes.width, 1280);
        EXPECT_EQ(attributes.height, 720);
        ASSERT_NE(m_Image, nullptr) << m_Player->Output();
    }

    void TearDown() override {
        if (m_Image != nullptr) {
            XDestroyImage(m_Image);
        }
        CloseDisplay();
    }

    void CloseDisplay() {
        if (m_Display != nullptr) {
            XCloseDisplay(m_Display);
            m_Display = nullptr;
        }
    }

    // The player ended on its own with status 0, through the application's termination and the summary
    // line, with nothing after it (a heap or sanitizer report would follow it or change the status).
    void ExpectEndedLikeAClosedWindow() {
        const int status = m_Player->Wait();
        const std::string& output = m_Player->Output();
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("\n-> applicationWillTerminate()\n"), std::string::npos) << output;
        const std::string summary =
            "\nvesprin: window, data.direv3d mounted, scene 'Start' (level0) loaded with 5 game objects, ";
        const size_t at = output.rfind(summary);
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find('\n', at + 1), output.size() - 1) << "the summary line is not the last\n" << output;
    }

    static constexpr Rgb kSky{51, 102, 153}, kGround{102, 204, 51}, kRed{255, 0, 0};

    std::unique_ptr<Child> m_Server;
    std::unique_ptr<Child> m_Player;
    std::string m_DisplayName;
    Display* m_Display = nullptr;
    Window m_Window = 0;
    XImage* m_Image = nullptr;
};

TEST_F(VesprinWindow, TheFirstSceneShowsInAWindowThatClosesCleanly) {
    ASSERT_NO_FATAL_FAILURE(StartPlayer());
    struct Point {
        int x, y;
        Rgb colour;
        const char* what;
    };
    const Point points[] = {
        {640, 170, kRed, "the player over the ground"},
        {640, 200, kRed, "the player over the sky"},
        {900, 140, kGround, "the ground"},
        {670, 200, kSky, "the player's transparent border"},
        {1000, 360, kSky, "where the inactive goal would be"},
        {640, 600, kSky, "the sky"},
    };
    for (const Point& point : points) {
        const Rgb got = PixelAt(m_Image, 720, point.x, point.y);
        EXPECT_TRUE(Near(got, point.colour)) << point.what << ": " << got.r << " " << got.g << " " << got.b;
    }

    // Closed as a window manager closes a window: WM_DELETE_WINDOW through WM_PROTOCOLS.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = m_Window;
    close.xclient.message_type = XInternAtom(m_Display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(m_Display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_Display, m_Window, False, NoEventMask, &close);
    XFlush(m_Display);
    ExpectEndedLikeAClosedWindow();
}

TEST_F(VesprinWindow, TheXServerGoingAwayEndsTheRunAsAClosedWindowDoes) {
    ASSERT_NO_FATAL_FAILURE(StartPlayer());
    CloseDisplay();
    kill(m_Server->Pid(), SIGKILL);
    m_Server->Wait();
    ExpectEndedLikeAClosedWindow();
    EXPECT_NE(m_Player->Output().find("X connection to " + m_DisplayName + " broken"), std::string::npos);
}

TEST_F(VesprinWindow, AWindowDestroyedFromOutsideEndsTheRunAsAClosedWindowDoes) {
    ASSERT_NO_FATAL_FAILURE(StartPlayer());
    XDestroyWindow(m_Display, m_Window);
    XSync(m_Display, False);
    ExpectEndedLikeAClosedWindow();
    EXPECT_EQ(m_Player->Output().find("X Error"), std::string::npos) << m_Player->Output();
}

TEST_F(VesprinWindow, AnInterruptEndsTheRunEvenWhereItWasIgnoredAtStart) {
    ASSERT_NO_FATAL_FAILURE(StartPlayer(/*ignoreInterrupts=*/true));
    kill(m_Player->Pid(), SIGINT);
    ExpectEndedLikeAClosedWindow();
}

} // namespace
