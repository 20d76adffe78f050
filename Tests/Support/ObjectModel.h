#pragma once

#include "Runtime/Objects/ClassRegistry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace TestSupport {

// Brings the object model up once per test program as engine start-up does: static initialisation,
// the class list, the derivation tables, the message numbering, the class init callbacks and
// the message handler table. Idempotent.
void EnsureObjectModel();

// Factories for listed classes this engine does not build, given for the scope's lifetime: the classes
// are unbuilt again for the tests that follow. Objects made through them must be gone before it ends.
class ClassFactoryScope {
public:
    ClassFactoryScope() = default;
    ClassFactoryScope(const ClassFactoryScope&) = delete;
    ClassFactoryScope& operator=(const ClassFactoryScope&) = delete;
    ~ClassFactoryScope();

    // Fails the test when the class is unknown, abstract or has a factory already.
    void Add(int32_t classID, ObjectFactory factory);

private:
    std::vector<std::pair<int32_t, ObjectFactory>> m_Given;
};

} // namespace TestSupport
