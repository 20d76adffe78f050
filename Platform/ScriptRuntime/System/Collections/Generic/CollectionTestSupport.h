#pragma once

// Fixtures shared by the collection tests.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <string>

namespace CollectionTestSupport {

// A script object with a name, equal to others by name.
class Named : public System::Object {
    SCRIPT_OBJECT(Named, System::Object)

public:
    Named() = default;
    explicit Named(const char* text) : name(System::String::NewUtf8(text)) {}
    bool Equals(System::Object* other) override {
        auto* that = dynamic_cast<Named*>(other);
        return that != nullptr && System::String::Equals(name, that->name);
    }
    int32_t GetHashCode() override { return name ? name->GetHashCode() : 0; }
    std::string Text() const { return System::String::ToUtf8(name); }

    System::String* name = nullptr;
};

inline void RegisterNamed() {
    static bool done = [] {
        ScriptClassBuilder<Named>(ScriptImage::Load("Assembly-Test"), "Game", "Named")
            .Field("name", SCRIPT_FIELD(Named, name));
        return true;
    }();
    (void)done;
}

using ScriptRuntimeTestSupport::RaisedBy;

// The message of the script exception that `call` raises.
template <class F>
std::string MessageOf(F call) {
    try {
        call();
    } catch (const ScriptException& error) {
        return System::String::ToUtf8(error.GetException()->m_Message);
    }
    return "nothing";
}

} // namespace CollectionTestSupport
