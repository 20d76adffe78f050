#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

// Base of the engine's managers. A manager is reached through the manager table; destroying it clears
// every slot that points at it.
class GameManager : public Object {
public:
    static constexpr int32_t kClassID = kGameManagerClassID;
    static constexpr const char* kClassName = "GameManager";

    GameManager(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}

    void CleanupBeforeDestroy() override;
    int32_t GetClassID() const override { return kClassID; }

    // True for every manager of the engine.
    virtual bool IsGameManagerEnabled() const { return true; }
    // The legacy networking managers close their connections.
    virtual void NetworkShutdown() {}
    // The legacy networking managers' per-frame work.
    virtual void NetworkUpdate() {}
};

// Project-wide managers, loaded from "globalgamemanagers". Abstract.
class GlobalGameManager : public GameManager {
public:
    static constexpr int32_t kClassID = kGlobalGameManagerClassID;
    static constexpr const char* kClassName = "GlobalGameManager";

    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

    // The registered class name.
    const char* GetName() const override;
    int32_t GetClassID() const override { return kClassID; }
};

// Per-scene managers, placed by scene loading. Abstract.
class LevelGameManager : public GameManager {
public:
    static constexpr int32_t kClassID = kLevelGameManagerClassID;
    static constexpr const char* kClassName = "LevelGameManager";

    LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}

    int32_t GetClassID() const override { return kClassID; }
};
