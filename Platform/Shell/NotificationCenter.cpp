#include "Platform/Shell/NotificationCenter.h"

#include <algorithm>

const char kUIApplicationDidFinishLaunchingNotification[] = "UIApplicationDidFinishLaunchingNotification";
const char kUIApplicationDidBecomeActiveNotification[] = "UIApplicationDidBecomeActiveNotification";
const char kUIApplicationWillResignActiveNotification[] = "UIApplicationWillResignActiveNotification";
const char kUIApplicationDidEnterBackgroundNotification[] = "UIApplicationDidEnterBackgroundNotification";
const char kUIApplicationWillEnterForegroundNotification[] = "UIApplicationWillEnterForegroundNotification";
const char kUIApplicationWillTerminateNotification[] = "UIApplicationWillTerminateNotification";
const char kUIApplicationDidReceiveMemoryWarningNotification[] = "UIApplicationDidReceiveMemoryWarningNotification";
const char kUIApplicationSignificantTimeChangeNotification[] = "UIApplicationSignificantTimeChangeNotification";
const char kUIApplicationWillChangeStatusBarFrameNotification[] = "UIApplicationWillChangeStatusBarFrameNotification";
const char kUIApplicationWillChangeStatusBarOrientationNotification[] =
    "UIApplicationWillChangeStatusBarOrientationNotification";
const char kUIScreenDidConnectNotification[] = "UIScreenDidConnectNotification";
const char kUIScreenDidDisconnectNotification[] = "UIScreenDidDisconnectNotification";

uint64_t ShellNotificationCenter::AddObserver(std::string name, Observer observer) {
    uint64_t token = m_NextToken++;
    m_Observers.push_back({token, std::move(name), std::move(observer)});
    return token;
}

void ShellNotificationCenter::RemoveObserver(uint64_t token) {
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [token](const Registration& r) { return r.token == token; }),
                      m_Observers.end());
}

void ShellNotificationCenter::Post(const std::string& name, const void* object, const void* userInfo) {
    // Walked by token: observers may change the list while they run.
    std::vector<uint64_t> tokens;
    for (const Registration& registration : m_Observers) {
        if (registration.name.empty() || registration.name == name) {
            tokens.push_back(registration.token);
        }
    }
    for (uint64_t token : tokens) {
        auto found = std::find_if(m_Observers.begin(), m_Observers.end(),
                                  [token](const Registration& r) { return r.token == token; });
        if (found != m_Observers.end()) {
            Observer observer = found->observer; // kept alive if it removes itself
            observer(name, object, userInfo);
        }
    }
}

ShellNotificationCenter& GetDefaultNotificationCenter() {
    static ShellNotificationCenter center;
    return center;
}
