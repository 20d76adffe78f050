#pragma once

#include <cstdint>

// The identity of a network view (12 bytes).
struct NetworkViewID {
    static constexpr int32_t kSceneID = 1; // kind of an identifier given by the scene

    int32_t levelPrefix = 0;
    uint32_t id = 0;
    int32_t kind = 0; // kSceneID, otherwise allocated

    bool operator==(const NetworkViewID& other) const = default;
};
static_assert(sizeof(NetworkViewID) == 12);

// What a script's "OnSerializeNetworkView" is told about a state update; passed by address.
struct NetworkMessageInfo {
    double timeStamp = -1.0;
    int32_t sender = -1; // player index
    NetworkViewID viewID;
};
static_assert(sizeof(NetworkMessageInfo) == 24);
