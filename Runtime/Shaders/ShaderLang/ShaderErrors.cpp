#include "Runtime/Shaders/ShaderLang/ShaderErrors.h"

#include <iterator>

bool ShaderErrorRecord::operator<(const ShaderErrorRecord& other) const {
    if (warning != other.warning) {
        return !warning;
    }
    if (file != other.file) {
        return file < other.file;
    }
    if (line != other.line) {
        return line < other.line;
    }
    if (index != other.index) {
        return index < other.index;
    }
    return message < other.message;
}

void ShaderErrors::AddShaderError(const char* message, int32_t line, bool warning, uint8_t platform) {
    ShaderErrorRecord record;
    record.message = message;
    record.line = line;
    record.warning = warning;
    record.platform = platform;
    m_Records.insert(record);
}

void ShaderErrors::Add(const ShaderErrors& other) {
    m_Records.insert(other.m_Records.begin(), other.m_Records.end());
}

void ShaderErrors::RemoveErrors() {
    for (auto it = m_Records.begin(); it != m_Records.end();) {
        it = it->warning ? std::next(it) : m_Records.erase(it);
    }
}

bool ShaderErrors::HasErrors() const {
    // Errors order first.
    return !m_Records.empty() && !m_Records.begin()->warning;
}

bool ShaderErrors::Contains(const char* message) const {
    for (const ShaderErrorRecord& record : m_Records) {
        if (record.message == message) {
            return true;
        }
    }
    return false;
}
