#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"

#include <cstdint>
#include <map>

class Behaviour;

// A behaviour's membership in one manager's list; unlinked when both links are null.
struct BehaviourListNode {
    BehaviourListNode* previous = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* behaviour = nullptr;

    bool IsLinked() const { return previous != nullptr || next != nullptr; }
    // Joins the neighbours; the owner's own business, managers are not told.
    void Unlink();
};

// A component that can be switched on and off and takes part in the frame's update passes. It is
// registered with its managers exactly while enabled and its game object is active in the hierarchy.
// Main thread only.
class Behaviour : public Component {
public:
    static constexpr int32_t kClassID = kBehaviourClassID;
    static constexpr const char* kClassName = "Behaviour";

    Behaviour(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

    void AfterLoad(AwakeFromLoadMode mode) override;
    int32_t GetClassID() const override { return kClassID; }
    void Deactivate(int32_t reason) override { OnDeactivated(reason); }
    void OnDeactivated(int32_t reason);

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool value);
    // Join and leave the managers the class needs; only UpdateEnabledState calls them.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    // Enabled and active in the hierarchy, i.e. registered.
    bool IsAddedToManager() const { return m_IsAdded; }
    void UpdateEnabledState(bool active);

    DECLARE_OBJECT_TRANSFER()

protected:
    uint8_t m_Enabled = 1;

private:
    bool m_IsAdded = false;
};

// Calls one virtual on every registered behaviour, by ascending execution-order key and, within a key,
// in the order of registration. A behaviour may be added or removed during a pass: additions wait in a
// pending list for the next pass, removals take effect at once.
class BaseBehaviourManager {
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Unlinks the node from wherever it is and appends it to the key's pending list.
    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder);
    void IntegrateLists();

protected:
    using BehaviourCall = void (Behaviour::*)();
    void CommonUpdate(BehaviourCall call);

private:
    struct Lists {
        BehaviourListNode* active = nullptr;
        BehaviourListNode* pending = nullptr;
    };
    std::map<int32_t, Lists> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager {
public:
    void Update() override { CommonUpdate(&Behaviour::Update); }
};
class FixedBehaviourManager : public BaseBehaviourManager {
public:
    void Update() override { CommonUpdate(&Behaviour::FixedUpdate); }
};
class LateBehaviourManager : public BaseBehaviourManager {
public:
    void Update() override { CommonUpdate(&Behaviour::LateUpdate); }
};
// Nothing registers with it; its pass calls nothing but is run by the frame all the same.
class UpdateManager : public BaseBehaviourManager {
public:
    void Update() override { CommonUpdate(&Behaviour::Update); }
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
// Behaviour's class hooks: made at class initialisation, deleted at cleanup.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
