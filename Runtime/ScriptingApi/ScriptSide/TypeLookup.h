#pragma once

// Script types by name: the static TypeLookup.GetType of the script API, and the name forms the listener
// events store (assembly-qualified names, with or without the assembly's version parts). Only images that
// are loaded already are searched: a name from data never makes or loads an assembly.

#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Type.h"

#include <string>
#include <string_view>

class ScriptClass;
class ScriptImage;

namespace RododOzavud {

class TypeLookup final : public System::Object {
    SCRIPT_OBJECT(TypeLookup, System::Object)

public:
    // The type of that full name in the loaded assembly of that name; null when the assembly is not
    // loaded or holds no such type. A null type name raises System.ArgumentNullException.
    static System::Type* GetType(System::String* typeName, System::String* assemblyName);
};

} // namespace RododOzavud

// "Namespace.Name, Assembly, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
std::string ScriptAssemblyQualifiedName(const ScriptClass* klass);
// The class of a full name ("Namespace.Outer+Inner") in the image; null when there is none.
ScriptClass* FindScriptClassByFullName(const ScriptImage* image, std::string_view fullName);
// The class of an assembly-qualified name; a name without an assembly part is looked for in the assembly
// `defaultAssembly` (when given), then in the core library. Null when the name names nothing loaded.
ScriptClass* FindScriptClassByTypeName(std::string_view typeName, std::string_view defaultAssembly = {});
// The name cut before the first of its Version, Culture and PublicKeyToken parts (and the comma before
// it); unchanged when it has none.
std::string TrimAssemblyVersionParts(std::string_view typeName);
