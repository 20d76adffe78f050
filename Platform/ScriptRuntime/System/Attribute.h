#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

namespace System {

// Base of the classes that mark classes, fields and methods in the metadata.
class Attribute : public Object {
    SCRIPT_OBJECT(Attribute, Object)
};

} // namespace System
