#pragma once

#include "Runtime/Threads/AtomicNodePool.h"
#include "Runtime/Threads/AtomicQueue.h"

// Work that any thread hands to the main thread, run by the player loop once per frame. A task is
// allocated under label "MessageLoop" (89); the queue destroys and frees it after running it.
class MainThreadTask {
public:
    virtual ~MainThreadTask() = default;
    virtual void Run() = 0;
};

// A lock-free queue of nodes, each carrying one task pointer in its first payload word, and the pool
// its nodes come from. Any thread may take a node and enqueue; only the main thread drains.
class MainThreadTaskQueue {
public:
    static constexpr size_t kInitialNodes = 8;

    MainThreadTaskQueue();
    // Destroys and frees the tasks still queued, unrun, and every node.
    ~MainThreadTaskQueue();
    MainThreadTaskQueue(const MainThreadTaskQueue&) = delete;
    MainThreadTaskQueue& operator=(const MainThreadTaskQueue&) = delete;

    AtomicQueue& GetQueue() { return *m_Queue; }
    AtomicNodePool& GetNodePool() { return m_Pool; }

private:
    AtomicQueue* m_Queue;
    AtomicNodePool m_Pool;
};

// The process's queue, created on first use (any thread) and destroyed by the static clean-up pass.
MainThreadTaskQueue& GetMainThreadTaskQueue();
// A free node of the queue's pool; store the task with SetData(0, task), then enqueue it.
AtomicNode* GetTaskNode();
// Main thread: runs every queued task in order, then destroys and frees it under label 89.
void RunMainThreadTasks();
