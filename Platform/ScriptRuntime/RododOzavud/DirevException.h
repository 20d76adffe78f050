#pragma once

#include "Platform/ScriptRuntime/System/Exception.h"

namespace RododOzavud {

// The engine's own error: the engine refused or failed an operation.
class DirevException final : public System::Exception {
    SCRIPT_OBJECT(DirevException, System::Exception)

public:
    DirevException();
    explicit DirevException(System::String* message, System::Exception* inner = nullptr);

    // The script constructors, for creation by name.
    void Construct();
    void ConstructWithMessage(System::String* message);
    void ConstructWithInner(System::String* message, System::Exception* inner);

    static constexpr int32_t kResultCode = static_cast<int32_t>(0x80004003);
};

} // namespace RododOzavud
