#include "Runtime/Utilities/AdsIdHandler.h"

#include "Platform/Shell/DeviceServices.h"

namespace {
RuntimeStatic<AdsIdHandler> g_AdsIdHandler(kMemManager, 16, nullptr, nullptr, kCreateInInitPass, 0);
}

AdsIdHandler* GetAdsIdHandler() {
    return g_AdsIdHandler.Get();
}

bool AdsIdHandler::Request(IAdsIdListener* listener) {
    Mutex::AutoLock lock(m_Mutex);
    AddListener(listener);
    m_TrackingEnabled = IsAdvertisingTrackingEnabled();
    const char* identifier = m_TrackingEnabled ? GetAdvertisingIdentifier() : "";
    m_Identifier = identifier != nullptr ? identifier : "";
    NotifyListeners();
    return true;
}

void AdsIdHandler::AddListener(IAdsIdListener* listener) {
    Mutex::AutoLock lock(m_Mutex);
    m_Listeners.push_back(listener);
}

void AdsIdHandler::NotifyListeners() {
    Mutex::AutoLock lock(m_Mutex);
    // Taken out first: a listener that requests again is queued for the next round, not this one.
    auto listeners = std::move(m_Listeners);
    m_Listeners.clear();
    for (IAdsIdListener* listener : listeners) {
        listener->OnAdsIdReceived(m_Identifier, m_TrackingEnabled, m_Error);
    }
}
