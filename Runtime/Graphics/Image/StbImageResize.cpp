// The resampler's implementation, compiled once from the installed header, allocating through the engine
// (temporary label, 16-byte alignment).
#include "Runtime/Memory/MemoryManager.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_MALLOC(size, context) ((void)(context), EngineAllocate((size), kMemTempAlloc, 16, "", __LINE__))
#define STBIR_FREE(pointer, context) ((void)(context), EngineFree((pointer), kMemTempAlloc))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop
