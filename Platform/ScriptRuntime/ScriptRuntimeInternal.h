#pragma once

// Helpers shared by the runtime's own files; other areas do not use them.

#include <cstddef>

class ScriptImage;

// Sets up the collector once (threads may register afterwards); safe to call from every entry point.
void ScriptHeapInitialize();
#if defined(__SANITIZE_THREAD__)
// Collector signals and lock waits that work under ThreadSanitizer (ScriptThreadSanitizer.cpp).
void ScriptHeapPrepareForThreadSanitizer();
#endif
// Scanned memory that is never collected; freed only by ScriptFreeUncollectable.
void* ScriptAllocateUncollectable(size_t size);
void ScriptFreeUncollectable(void* pointer);
// Unscanned memory that is never collected (weak handle slots).
void* ScriptAllocateAtomicUncollectable(size_t size);
// Gives a collectable block back at once (finished coroutine frames).
void ScriptHeapFree(void* pointer);

void ScriptFinalizerThreadStart();
void ScriptFinalizerThreadStop();

// Fills the core library with the System classes.
void ScriptRegisterCorlibClasses(ScriptImage* corlib);
// Adds the base services (formatting, text, dates, streams and files, threads) to the core library.
void ScriptRegisterCorlibServices(ScriptImage* corlib);
// The thread pool's delegate and work item classes.
void ScriptRegisterThreadPoolClasses(ScriptImage* corlib);
// The collections beyond the generic ones that the core classes themselves build on.
void ScriptRegisterCorlibCollections(ScriptImage* corlib);
