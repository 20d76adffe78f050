#include "Runtime/Managers/GameManager.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"

void GameManager::CleanupBeforeDestroy() {
    ManagerTable& table = GetManagerTable();
    for (Object*& manager : table.managers) {
        if (manager == this) {
            manager = nullptr;
        }
    }
}

const char* GlobalGameManager::GetName() const {
    return ClassNameOfObject(*this);
}
