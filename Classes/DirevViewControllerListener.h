#pragma once

// Objects that follow the game view controller's appearance, layout and rotation through the shell's
// view notifications (posted by the view controllers). Every method is optional: a listener hears a
// notification only when RespondsTo answers for the method's selector ("viewDidDisappear:", ...). Each
// is given the notification's user information. Main thread only.
class DirevViewControllerListener {
public:
    virtual ~DirevViewControllerListener() = default;
    virtual bool RespondsTo(const char* /*selector*/) const { return false; }
    virtual void viewDidLayoutSubviews(const void* /*notification*/) {}
    virtual void viewDidDisappear(const void* /*notification*/) {}
    virtual void viewWillDisappear(const void* /*notification*/) {}
    virtual void viewDidAppear(const void* /*notification*/) {}
    virtual void viewWillAppear(const void* /*notification*/) {}
    virtual void interfaceWillChangeOrientation(const void* /*notification*/) {}
    virtual void interfaceDidChangeOrientation(const void* /*notification*/) {}
};

// Observes, from any sender, the notification of each method the object answers to. Registering again
// replaces the earlier registration. A listener must be unregistered before it goes.
void RegisterViewControllerListener(DirevViewControllerListener* object);
void UnregisterViewControllerListener(DirevViewControllerListener* object);
