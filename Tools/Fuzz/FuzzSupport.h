#pragma once

// Shared by the fuzz targets, their replay programs and the seed writer.

#include <cstddef>
#include <cstdint>
#include <span>

// Starts what the targets use (memory manager, static initialisers, the file system with its "mem:"
// files), once; later calls do nothing. Reports are swallowed unless VESPRIN_FUZZ_LOG is set: damaged
// input makes the engine report on nearly every run, and printing them slows the fuzzer down tenfold.
// An assert stops the process: bad data must never reach the assert tier.
void StartFuzzEngine();

// Stops the process with a message when a target's own check fails, so that libFuzzer (or the replay
// program) keeps the input.
[[noreturn]] void FuzzCheckFailed(const char* what, const char* file, int line);
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            FuzzCheckFailed(#condition, __FILE__, __LINE__);                                                           \
        }                                                                                                              \
    } while (false)

// Takes values off the front of the input; zeros once it runs out.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    bool Empty() const { return m_Position >= m_Size; }
    uint8_t Byte() { return m_Position < m_Size ? m_Data[m_Position++] : 0; }
    uint16_t U16() { return uint16_t(Byte() | Byte() << 8); }
    uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
    // Everything not taken yet.
    std::span<const uint8_t> Rest() const {
        return m_Position < m_Size ? std::span<const uint8_t>(m_Data + m_Position, m_Size - m_Position)
                                   : std::span<const uint8_t>();
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};
