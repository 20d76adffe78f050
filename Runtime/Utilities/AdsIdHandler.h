#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <list>

// Process-wide engine objects made and destroyed by the static initialisation registry: the holder
// records the label, alignment and names, and registers its create and destroy callbacks.
template <typename T>
using RuntimeStatic = RegisteredStaticObject<T>;

// Receives the advertising identifier. Called on the requesting thread with the handler's lock held.
class IAdsIdListener {
public:
    virtual void OnAdsIdReceived(const EngineString& identifier, bool trackingEnabled, const EngineString& error) = 0;

protected:
    ~IAdsIdListener() = default;
};

// Fetches the advertising identifier and tracking flag from the platform for its listeners. When
// tracking is off, listeners get an empty identifier: nothing identifying leaves the device.
class AdsIdHandler {
public:
    AdsIdHandler() = default;

    // Adds the listener, refreshes from the platform and notifies every waiting listener; true.
    bool Request(IAdsIdListener* listener);
    void AddListener(IAdsIdListener* listener);
    // Calls each waiting listener in request order, then forgets them all.
    void NotifyListeners();

    const EngineString& GetIdentifier() const { return m_Identifier; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }

private:
    EngineString m_Identifier;
    bool m_TrackingEnabled = false;
    EngineString m_Error; // stays empty
    std::list<IAdsIdListener*, LabelAllocator<IAdsIdListener*, kMemManager>> m_Listeners;
    Mutex m_Mutex; // recursive: a listener may request again
};

// Null before the registry's initialisation pass and after its clean-up.
AdsIdHandler* GetAdsIdHandler();
