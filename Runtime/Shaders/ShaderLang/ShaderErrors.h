#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <set>

// One parse or build message of a shader.
struct ShaderErrorRecord {
    EngineString message;
    EngineString messageDetails; // takes no part in the order
    EngineString file;
    int32_t index = -1;
    int32_t line = 0;
    bool warning = false;
    uint8_t platform = 0; // takes no part in the order

    // Errors before warnings, then by file, line, index and message.
    bool operator<(const ShaderErrorRecord& other) const;
};

// The messages of one shader, each stored once.
class ShaderErrors {
public:
    using Records = std::set<ShaderErrorRecord>;

    void AddShaderError(const char* message, int32_t line, bool warning, uint8_t platform = 0);
    void Add(const ShaderErrors& other);
    void Clear() { m_Records.clear(); }
    // Drops the errors and keeps the warnings.
    void RemoveErrors();
    bool HasErrors() const;
    bool IsEmpty() const { return m_Records.empty(); }
    const Records& GetRecords() const { return m_Records; }
    // Whether a record with exactly this message is present.
    bool Contains(const char* message) const;

private:
    Records m_Records;
};
