#pragma once

// Our own procedural-texture engine and linker, shaped by the calls the engine's procedural materials
// make. Every call answers 0 on success or an error code (kSubstanceError...).
//
// A package is a small text of prototypes (graphs), one item a line ('#' starts a comment):
//     prototype <name> <log2 width> <log2 height>
//     input <uid> <internal type> <name>
//     output <uid> <name>
// Inputs and outputs belong to the prototype line before them. Pushing a package into a linker handle
// adds its prototypes; an input or output UID already on the handle gets a fresh one, and the collision
// callback (kind 1 for inputs, 0 for outputs) hears (old, new). Output copies combine channels of the
// handle's outputs into a pixel format; the selection names the outputs whose copies the link keeps.
// The link result ("SBSB", a 32-bit length, then text) is what an engine handle is made from.
//
// Generation is deterministic: the pixels of an output are a function of its graph's input values (by
// input name), the package UID of each channel's source output, the channel and the texel, so a test
// can compare generated, cached and uploaded bytes. An output's size is 2^v0 x 2^v1 from its graph's
// "$outputsize" input (as a value or a linker constant), else the prototype's default.

#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint32_t {
    kSubstanceErrorNone = 0,
    kSubstanceErrorInvalidArgument = 1,
    kSubstanceErrorUnknownUID = 2,
    kSubstanceErrorBadPackage = 3,
    kSubstanceErrorBadLinkData = 4,
    kSubstanceErrorOutOfMemory = 5,
    kSubstanceErrorIndexOutOfRange = 6,
    kSubstanceErrorState = 7,
};

// The only values the linker context accepts.
constexpr uint32_t kSubstanceLinkerApiVersion = 65537;
constexpr uint32_t kSubstanceLinkerPlatform = 27;
// Callback kind of the UID-collision callback.
constexpr uint32_t kSubstanceCallbackUIDCollision = 4;
// Flags of value and output pushes.
constexpr uint32_t kSubstancePushValue = 0;
constexpr uint32_t kSubstancePushHint = 2048;
constexpr uint32_t kSubstancePushOutputs = 2;
constexpr uint32_t kSubstancePushOutputHints = 2050;
constexpr size_t kSubstanceRenderOptionsSize = 112;

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

// One entry of an output copy's channel table: the channel of a source output, remapped to
// [levelLow, levelHigh] when the table's levels are used.
struct SubstanceChannelEntry {
    uint32_t sourceUID;
    uint32_t sourceChannel;
    float levelLow;
    float levelHigh;
};
struct SubstanceChannelTable {
    SubstanceChannelEntry entries[4];
    uint32_t levelsUsed;
};
static_assert(sizeof(SubstanceChannelTable) == 68);

// What an image input's value push hands over: the pixels are read during the push only.
struct SubstanceImageDesc {
    uint32_t width;
    uint32_t height;
    uint32_t format;
    const void* pixels; // may be null (an empty image)
    size_t size;
};

// A generated output as the output callback receives it; the pixel block comes from the context's
// allocator and belongs to the callback from then on.
struct SubstanceOutput {
    void* pixels;
    size_t size;
    uint16_t width;
    uint16_t height;
    uint8_t format;     // linker output format: 0 RGBA8, 1 DXT1, 7 PVRTC 4bpp, 11 ETC1, 17 DXT5
    uint8_t secondByte; // carried unchanged
    uint8_t mipCount;   // as requested by the copy; 0 = the full chain
};

using SubstanceAllocate = void* (*)(size_t size, size_t alignment);
using SubstanceFree = void (*)(void* block);
using SubstanceOutputCallback = void (*)(SubstanceHandle* handle, uint32_t outputUID, const SubstanceOutput& output,
                                         void* userData);
using SubstanceCollisionCallback = void (*)(uint32_t kind, uint32_t oldUID, uint32_t newUID);

// --- Linker.
uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t apiVersion, uint32_t platform);
uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* callback);
uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context);
uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size);
// A new output of the given linker format and mip count from the table's channels; value must be 2.
uint32_t substanceLinkerHandleCreateOutputCopy(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t format,
                                               uint32_t mipCount, uint32_t value, const SubstanceChannelTable* table);
uint32_t substanceLinkerHandleSetConstant(SubstanceLinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
// Mode 2 with value 0 clears the selection; mode 1 selects the output with UID value.
uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t value);
// The result stays owned by the linker handle until it is released.
uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size);

// --- Engine.
uint32_t substanceContextInit(SubstanceContext** context, SubstanceAllocate allocate, SubstanceFree free,
                              SubstanceOutputCallback outputCallback, void* userData);
uint32_t substanceContextRelease(SubstanceContext* context);
// size 0 takes the size from the link result's own header.
uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size);
uint32_t substanceHandleRelease(SubstanceHandle* handle);
// kSubstanceErrorIndexOutOfRange past the last input.
uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, uint32_t* uid, uint32_t* type);
// Flags 0 sets the value (four floats for types 0-3, four int32 for 4 and 8-10, a SubstanceImageDesc
// for 5); flags 2048 is a hint and takes no value.
uint32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                     const void* value);
uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count);
// Applies the 112-byte options block before returning.
uint32_t substanceHandleSetRenderOptions(SubstanceHandle* handle, const void* options);
// Computes every output pushed with flags 2 since the last flush, synchronously, delivering each
// through the context's output callback.
uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t flags);
// Closes the pending batch (forgets the pushed outputs).
uint32_t substanceHandleFlush(SubstanceHandle* handle);

// --- Test switches and records (any thread).
// The (skip + 1)-th next call of the named function answers code.
void substanceTestFailCall(const char* function, uint32_t code, uint32_t skip = 0);
// Forgets failures, counts and records.
void substanceTestReset();
uint32_t substanceTestCallCount(const char* function);
// Every output copy created since the reset, in order.
struct SubstanceTestOutputCopy {
    uint32_t uid;
    uint32_t format;
    uint32_t mipCount;
    uint32_t value;
    SubstanceChannelTable table;
};
std::vector<SubstanceTestOutputCopy> substanceTestOutputCopies();
// The last options block applied to any handle; empty before one.
std::vector<uint8_t> substanceTestLastRenderOptions();
// Live engine handles, live linker handles (leak checks).
int32_t substanceTestLiveHandles();
int32_t substanceTestLiveLinkerHandles();
// Bytes of one generated level set, for a format and size (what the engine delivers).
size_t substanceOutputSize(uint32_t format, uint32_t width, uint32_t height, uint32_t mipCount);
