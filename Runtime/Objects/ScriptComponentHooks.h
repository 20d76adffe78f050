#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Component;

// A script-side class; opaque to the engine.
using ScriptingClassPtr = void*;

// What adding, describing and cloning script components asks of the scripting glue. The glue installs
// its forms; without them no script class or script asset exists, so script components cannot be added.
// Any member may be null.
struct ScriptComponentHooks {
    // The script asset (a VelaScript object) of a class, or of a class name; null when none.
    Object* (*findScriptForClass)(ScriptingClassPtr klass);
    Object* (*findScriptByClassName)(const char* name);
    // Makes the script asset when missing.
    Object* (*getOrCreateScriptForClass)(ScriptingClassPtr klass);
    // The class of a script asset; null without class information.
    ScriptingClassPtr (*classOfScript)(Object& script);
    // 0 = usable; -1 no class information, -3 file name mismatch, -4 abstract, -5 interface, -6 generic.
    int32_t (*scriptClassStatus)(Object& script);
    bool (*isEditorScript)(Object& script);
    // The class of a script component's instance; null when it has none.
    ScriptingClassPtr (*classOfComponent)(const Component& component);
    // True when klass is parent or derives from it.
    bool (*isSubclassOf)(ScriptingClassPtr klass, ScriptingClassPtr parent);
    const char* (*className)(ScriptingClassPtr klass);
    const char* (*classNamespace)(ScriptingClassPtr klass);
    // The script-side class of an engine class, or null.
    ScriptingClassPtr (*classOfEngineClass)(int32_t classID);
    // AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion; null when none.
    ScriptingClassPtr (*parentTypeDisallowingMultipleInclusion)(ScriptingClassPtr klass);
    // AttributeHelperEngine.GetRequiredComponents, in their order.
    void (*requiredComponents)(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
    // Gives a new script component its script (asset when given, else the class).
    void (*setScript)(Component& component, Object* script, ScriptingClassPtr klass);
    // A script component produced for loading gets its script reference (scriptInstanceID) and, when
    // they are known, its script class and script asset; creates its script instance.
    void (*attachScriptForLoading)(Object& component, int32_t scriptInstanceID, ScriptingClassPtr klass,
                                   Object* script);
    // The clone of a script component takes its source's script.
    void (*copyScript)(const Component& source, Component& clone);
    bool (*isBeingDestroyed)(const Component& component);
    // The script class of a script-side type object; null for anything else.
    ScriptingClassPtr (*classOfTypeObject)(ScriptingObjectPtr type);
    // True when the class derives from the script component class.
    bool (*isScriptComponentClass)(ScriptingClassPtr klass);
    ScriptingObjectPtr (*getOrCreateWrapper)(Object& object);
    // Raise the script null-reference and engine errors with the message.
    void (*raiseNullReference)(const char* message);
    void (*raiseEngineError)(const char* message);
};

void SetScriptComponentHooks(const ScriptComponentHooks& hooks);
const ScriptComponentHooks& GetScriptComponentHooks();
