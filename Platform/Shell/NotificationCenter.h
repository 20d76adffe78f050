#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The default notification centre: observers of a name (or of every name, with an empty one) are called
// in the order they were added, with the name, the posting object and its user information. An
// observer may remove itself or others while a notification is delivered. Main thread.
class ShellNotificationCenter {
public:
    using Observer = std::function<void(const std::string& name, const void* object, const void* userInfo)>;
    // Answers the registration's token.
    uint64_t AddObserver(std::string name, Observer observer);
    void RemoveObserver(uint64_t token);
    void Post(const std::string& name, const void* object = nullptr, const void* userInfo = nullptr);
    void RemoveAllObservers() { m_Observers.clear(); }

private:
    struct Registration {
        uint64_t token;
        std::string name;
        Observer observer;
    };
    std::vector<Registration> m_Observers;
    uint64_t m_NextToken = 1;
};

ShellNotificationCenter& GetDefaultNotificationCenter();

// The application object's own notifications, posted after the delegate heard the event.
extern const char kUIApplicationDidFinishLaunchingNotification[];
extern const char kUIApplicationDidBecomeActiveNotification[];
extern const char kUIApplicationWillResignActiveNotification[];
extern const char kUIApplicationDidEnterBackgroundNotification[];
extern const char kUIApplicationWillEnterForegroundNotification[];
extern const char kUIApplicationWillTerminateNotification[];
extern const char kUIApplicationDidReceiveMemoryWarningNotification[];
extern const char kUIApplicationSignificantTimeChangeNotification[];
extern const char kUIApplicationWillChangeStatusBarFrameNotification[];
extern const char kUIApplicationWillChangeStatusBarOrientationNotification[];
// A screen joined or left the screen list; the object is the screen.
extern const char kUIScreenDidConnectNotification[];
extern const char kUIScreenDidDisconnectNotification[];
