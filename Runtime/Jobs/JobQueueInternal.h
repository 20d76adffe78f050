#pragma once

// Layout of the job system's groups and nodes; only the job system's own files include this.

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/AtomicOps.h"

#include <atomic>
#include <cstdint>

class JobQueue;

// A link of the ready stack and of waiting lists. Begins like AtomicNode so the lock-free stack can
// carry it. A waiter marker is a node whose function is the marker routine and whose user data is the
// waiting thread's record.
struct JobNode {
    std::atomic<AtomicNode*> next{nullptr};
    void* function = nullptr;
    void* userData = nullptr;
    uint32_t index = 0; // top bit set: a for-each call with the index in the low bits
    JobGroup* group = nullptr;

    AtomicNode* AsAtomic() { return reinterpret_cast<AtomicNode*>(this); }
    static JobNode* From(AtomicNode* node) { return reinterpret_cast<JobNode*>(node); }
    JobNode* Next() const { return From(next.load(std::memory_order_acquire)); }
    void SetNext(JobNode* node) { next.store(node ? node->AsAtomic() : nullptr, std::memory_order_release); }
};

static_assert(sizeof(JobNode) == 40);

// Appends to a list held by both ends, so the nodes run in the order they were added.
template <class Node>
void AppendToList(Node*& first, Node*& last, Node* node) {
    node->SetNext(nullptr);
    if (last == nullptr) {
        first = node;
    } else {
        last->SetNext(node);
    }
    last = node;
}

constexpr uint32_t kJobIndexForEach = 0x80000000u;
// Reference that the deferred or main-thread queue holds while the group's node sits in it.
constexpr uint32_t kQueueReference = 0x80000000u;
constexpr uint32_t kJobCountMask = 0x7FFFFFFFu;

enum JobGroupType : int32_t {
    kGroupDeferred = 0,
    kGroupStartAtOnce = 1,
    kGroupMainThread = 4,
};

// State tag = version. Even version T: scheduled, pointer = its job list. T + 1: started, pointer =
// nodes waiting for it. Completion moves it to T + 2 with no pointer; versions only grow, so fences of
// earlier cycles stay done when the group is reused.
struct alignas(16) JobGroup {
    AtomicTaggedPointer state;
    std::atomic<uint32_t> count{0}; // unfinished jobs (+1 while a combine step is pending) | kQueueReference
    JobNode* lastJob = nullptr;
    JobFunc combine = nullptr;
    void* combineData = nullptr;
    AtomicNode* node = nullptr; // links the group into the queues and the free pool; payload word 0 = group
    JobGroup* dependency = nullptr;
    uint32_t dependencyVersion = 0;
    std::atomic<int32_t> type{kGroupDeferred};
    // Atomic because a waiter holding an old fence may read it while the group, finished meanwhile, is
    // being handed out again; the version check then ends that wait at once.
    std::atomic<JobQueue*> queue{nullptr};
    // A for-each group's items: its jobs are a few range jobs (about one per thread that can run them),
    // each claiming `itemsPerClaim` items at a time from `nextItem` until none are left, so scheduling
    // costs a node per thread rather than per item and idle threads take over the rest of the work.
    JobForEachFunc forEach = nullptr;
    void* forEachData = nullptr;
    uint32_t itemCount = 0;
    uint32_t itemsPerClaim = 1;
    std::atomic<uint32_t> nextItem{0};
};

inline uint32_t GroupVersion(const JobGroup* group) {
    return static_cast<uint32_t>(group->state.LoadTag());
}

// True when the cycle `fenceVersion` refers to is over.
inline bool GroupCycleDone(const JobGroup* group, uint32_t fenceVersion) {
    if (group == nullptr) {
        return true;
    }
    uint32_t v = GroupVersion(group);
    return v != fenceVersion - 2 && v != fenceVersion - 1;
}
