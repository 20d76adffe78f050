#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The application-event fan-out: the application delegate re-posts the platform callbacks that have no
// notification of their own, and listeners register for those and for the application's own
// notifications. Main thread only.

// Posted by the application delegate (object: the delegate).
extern const char kDirevDidRegisterForRemoteNotificationsWithDeviceToken[];
extern const char kDirevDidFailToRegisterForRemoteNotificationsWithError[];
extern const char kDirevDidReceiveRemoteNotification[];
extern const char kDirevDidReceiveLocalNotification[];
extern const char kDirevOnOpenURL[];
// Posted by the view controllers (object: the root view controller, no user information).
extern const char kDirevViewWillAppear[];
extern const char kDirevViewDidAppear[];
extern const char kDirevViewWillDisappear[];
extern const char kDirevViewDidDisappear[];
extern const char kDirevViewDidLayoutSubviews[];
extern const char kDirevInterfaceWillChangeOrientation[];
extern const char kDirevInterfaceDidChangeOrientation[];

// The user information of "kDirevOnOpenURL": the keys "url", "sourceApplication" and "annotation" of
// the values there were.
using OpenURLInfo = std::map<std::string, std::string>;

// The application life cycle as a listener sees it. Every member is optional: it is registered only
// when RespondsTo answers for its name ("didFinishLaunching:", ...). Each is given the notification's
// user information. A listener's registrations end with it (or with RemoveFromNotificationCenter).
class LifeCycleListener {
public:
    LifeCycleListener() = default;
    virtual ~LifeCycleListener();
    LifeCycleListener(const LifeCycleListener&) = delete;
    LifeCycleListener& operator=(const LifeCycleListener&) = delete;

    virtual bool RespondsTo(const char* /*selector*/) const { return false; }
    virtual void DidFinishLaunching(const void* /*notification*/) {}
    virtual void DidBecomeActive(const void* /*notification*/) {}
    virtual void WillResignActive(const void* /*notification*/) {}
    virtual void DidEnterBackground(const void* /*notification*/) {}
    virtual void WillEnterForeground(const void* /*notification*/) {}
    virtual void WillTerminate(const void* /*notification*/) {}

    void RemoveFromNotificationCenter();

private:
    friend void DirevRegisterLifeCycleListener(LifeCycleListener* listener);
    friend class AppDelegateListener;
    std::vector<uint64_t> m_Registrations;
};

class AppDelegateListener : public LifeCycleListener {
public:
    virtual void DidRegisterForRemoteNotificationsWithDeviceToken(const void* /*notification*/) {}
    virtual void DidFailToRegisterForRemoteNotificationsWithError(const void* /*notification*/) {}
    virtual void DidReceiveRemoteNotification(const void* /*notification*/) {}
    virtual void DidReceiveLocalNotification(const void* /*notification*/) {}
    virtual void OnOpenURL(const void* /*notification*/) {}
    virtual void ApplicationDidReceiveMemoryWarning(const void* /*notification*/) {}
    virtual void ApplicationSignificantTimeChange(const void* /*notification*/) {}
    virtual void ApplicationWillChangeStatusBarFrame(const void* /*notification*/) {}
    virtual void ApplicationWillChangeStatusBarOrientation(const void* /*notification*/) {}

private:
    friend void DirevRegisterAppDelegateListener(AppDelegateListener* listener);
    void Observe(const char* name, void (AppDelegateListener::*method)(const void*));
};

// Posts the name with the application delegate as object and the value as user information.
void DirevPostAppDelegateNotification(const char* name, const void* value);
// For each listener method the object answers to, observes the matching notification from any sender.
void DirevRegisterLifeCycleListener(LifeCycleListener* listener);
void DirevRegisterAppDelegateListener(AppDelegateListener* listener);

// Hands what the delegate receives to the notification services' store: a local notification arrives as a
// Notifications::LocalNotificationObject, a payload and a token as a Notifications::PlistValue, a
// registration error as a NotificationRegistrationError.
void InstallNotificationStores();
