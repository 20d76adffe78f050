#include "Classes/AppDelegateListener.h"

#include "Classes/DirevAppController.h"
#include "Classes/ShellStepHooks.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Runtime/Platform/Notifications/NotificationServices.h"

const char kDirevDidRegisterForRemoteNotificationsWithDeviceToken[] =
    "kDirevDidRegisterForRemoteNotificationsWithDeviceToken";
const char kDirevDidFailToRegisterForRemoteNotificationsWithError[] =
    "kDirevDidFailToRegisterForRemoteNotificationsWithError";
const char kDirevDidReceiveRemoteNotification[] = "kDirevDidReceiveRemoteNotification";
const char kDirevDidReceiveLocalNotification[] = "kDirevDidReceiveLocalNotification";
const char kDirevOnOpenURL[] = "kDirevOnOpenURL";
const char kDirevViewWillAppear[] = "kDirevViewWillAppear";
const char kDirevViewDidAppear[] = "kDirevViewDidAppear";
const char kDirevViewWillDisappear[] = "kDirevViewWillDisappear";
const char kDirevViewDidDisappear[] = "kDirevViewDidDisappear";
const char kDirevViewDidLayoutSubviews[] = "kDirevViewDidLayoutSubviews";
const char kDirevInterfaceWillChangeOrientation[] = "kDirevInterfaceWillChangeOrientation";
const char kDirevInterfaceDidChangeOrientation[] = "kDirevInterfaceDidChangeOrientation";

LifeCycleListener::~LifeCycleListener() {
    RemoveFromNotificationCenter();
}

void LifeCycleListener::RemoveFromNotificationCenter() {
    for (uint64_t token : m_Registrations) {
        GetDefaultNotificationCenter().RemoveObserver(token);
    }
    m_Registrations.clear();
}

void DirevPostAppDelegateNotification(const char* name, const void* value) {
    GetDefaultNotificationCenter().Post(name, GetAppController(), value);
}

void DirevRegisterLifeCycleListener(LifeCycleListener* listener) {
    static const struct {
        const char* selector;
        const char* notification;
        void (LifeCycleListener::*method)(const void*);
    } kMethods[] = {
        {"didFinishLaunching:", kUIApplicationDidFinishLaunchingNotification, &LifeCycleListener::DidFinishLaunching},
        {"didBecomeActive:", kUIApplicationDidBecomeActiveNotification, &LifeCycleListener::DidBecomeActive},
        {"willResignActive:", kUIApplicationWillResignActiveNotification, &LifeCycleListener::WillResignActive},
        {"didEnterBackground:", kUIApplicationDidEnterBackgroundNotification, &LifeCycleListener::DidEnterBackground},
        {"willEnterForeground:", kUIApplicationWillEnterForegroundNotification,
         &LifeCycleListener::WillEnterForeground},
        {"willTerminate:", kUIApplicationWillTerminateNotification, &LifeCycleListener::WillTerminate},
    };
    for (const auto& entry : kMethods) {
        if (!listener->RespondsTo(entry.selector)) {
            continue;
        }
        auto method = entry.method;
        listener->m_Registrations.push_back(GetDefaultNotificationCenter().AddObserver(
            entry.notification,
            [listener, method](const std::string&, const void*, const void* info) { (listener->*method)(info); }));
    }
}

void AppDelegateListener::Observe(const char* name, void (AppDelegateListener::*method)(const void*)) {
    m_Registrations.push_back(GetDefaultNotificationCenter().AddObserver(
        name, [this, method](const std::string&, const void*, const void* info) { (this->*method)(info); }));
}

void DirevRegisterAppDelegateListener(AppDelegateListener* listener) {
    DirevRegisterLifeCycleListener(listener);
    static const struct {
        const char* selector;
        const char* notification;
        void (AppDelegateListener::*method)(const void*);
    } kMethods[] = {
        {"didRegisterForRemoteNotificationsWithDeviceToken:", kDirevDidRegisterForRemoteNotificationsWithDeviceToken,
         &AppDelegateListener::DidRegisterForRemoteNotificationsWithDeviceToken},
        {"didFailToRegisterForRemoteNotificationsWithError:", kDirevDidFailToRegisterForRemoteNotificationsWithError,
         &AppDelegateListener::DidFailToRegisterForRemoteNotificationsWithError},
        {"didReceiveRemoteNotification:", kDirevDidReceiveRemoteNotification,
         &AppDelegateListener::DidReceiveRemoteNotification},
        {"didReceiveLocalNotification:", kDirevDidReceiveLocalNotification,
         &AppDelegateListener::DidReceiveLocalNotification},
        {"onOpenURL:", kDirevOnOpenURL, &AppDelegateListener::OnOpenURL},
        {"applicationDidReceiveMemoryWarning:", kUIApplicationDidReceiveMemoryWarningNotification,
         &AppDelegateListener::ApplicationDidReceiveMemoryWarning},
        {"applicationSignificantTimeChange:", kUIApplicationSignificantTimeChangeNotification,
         &AppDelegateListener::ApplicationSignificantTimeChange},
        {"applicationWillChangeStatusBarFrame:", kUIApplicationWillChangeStatusBarFrameNotification,
         &AppDelegateListener::ApplicationWillChangeStatusBarFrame},
        {"applicationWillChangeStatusBarOrientation:", kUIApplicationWillChangeStatusBarOrientationNotification,
         &AppDelegateListener::ApplicationWillChangeStatusBarOrientation},
    };
    for (const auto& entry : kMethods) {
        if (listener->RespondsTo(entry.selector)) {
            listener->Observe(entry.notification, entry.method);
        }
    }
}

// --- The application delegate's re-posts.

void DirevAppController::DidReceiveLocalNotification(const void* notification) {
    DirevPostAppDelegateNotification(kDirevDidReceiveLocalNotification, notification);
    if (GetShellStepHooks().handLocalNotification != nullptr) {
        GetShellStepHooks().handLocalNotification(notification);
    }
}

void DirevAppController::DidReceiveRemoteNotification(const void* payload) {
    DirevPostAppDelegateNotification(kDirevDidReceiveRemoteNotification, payload);
    if (GetShellStepHooks().handRemoteNotification != nullptr) {
        GetShellStepHooks().handRemoteNotification(payload);
    }
}

void DirevAppController::DidReceiveRemoteNotificationWithCompletion(const void* payload,
                                                                    const std::function<void(int32_t)>& completion) {
    DidReceiveRemoteNotification(payload);
    if (completion) {
        completion(1);
    }
}

void DirevAppController::DidRegisterForRemoteNotificationsWithDeviceToken(const void* token) {
    DirevPostAppDelegateNotification(kDirevDidRegisterForRemoteNotificationsWithDeviceToken, token);
    if (GetShellStepHooks().handDeviceToken != nullptr) {
        GetShellStepHooks().handDeviceToken(token);
    }
}

void DirevAppController::DidFailToRegisterForRemoteNotificationsWithError(const void* error) {
    DirevPostAppDelegateNotification(kDirevDidFailToRegisterForRemoteNotificationsWithError, error);
    if (GetShellStepHooks().handRegistrationError != nullptr) {
        GetShellStepHooks().handRegistrationError(error);
    }
}

bool DirevAppController::OpenURL(const char* url, const char* sourceApplication, const char* annotation) {
    OpenURLInfo info;
    if (url != nullptr) {
        info["url"] = url;
    }
    if (sourceApplication != nullptr) {
        info["sourceApplication"] = sourceApplication;
    }
    if (annotation != nullptr) {
        info["annotation"] = annotation;
    }
    DirevPostAppDelegateNotification(kDirevOnOpenURL, &info);
    return true;
}

void InstallNotificationStores() {
    ShellStepHooks steps = GetShellStepHooks();
    steps.handLocalNotification = [](const void* notification) {
        RecordLocalNotification(static_cast<const Notifications::LocalNotificationObject*>(notification));
    };
    steps.handRemoteNotification = [](const void* payload) {
        RecordRemoteNotification(static_cast<const Notifications::PlistValue*>(payload));
    };
    steps.handDeviceToken = [](const void* token) {
        RecordDeviceToken(static_cast<const Notifications::PlistValue*>(token));
    };
    steps.handRegistrationError = [](const void* error) {
        RecordRegistrationError(static_cast<const NotificationRegistrationError*>(error));
    };
    SetShellStepHooks(steps);
}
