#pragma once

#include <string>
#include <utility>

// The application domain script code runs in; the runtime has exactly one, the root domain.
class ScriptDomain {
public:
    explicit ScriptDomain(std::string name) : m_Name(std::move(name)) {}
    const std::string& GetName() const { return m_Name; }

private:
    std::string m_Name;
};
