#pragma once

#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Tests/Support/ObjectModel.h"

namespace TestSupport {

// The least the player's pause needs without an engine start: the object model and a build-settings
// manager. The player is running again, and the manager gone, when the scope ends.
class PlayerPauseScope {
public:
    PlayerPauseScope() {
        EnsureObjectModel();
        m_Settings = static_cast<BuildSettings*>(
            ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kBuildSettings, m_Settings);
        SetPlayerPause(0, false);
    }
    ~PlayerPauseScope() {
        SetPlayerPause(0, false);
        SetManagerInTable(kBuildSettings, nullptr);
        DestroySingleObject(m_Settings);
    }
    PlayerPauseScope(const PlayerPauseScope&) = delete;
    PlayerPauseScope& operator=(const PlayerPauseScope&) = delete;

private:
    BuildSettings* m_Settings = nullptr;
};

} // namespace TestSupport
