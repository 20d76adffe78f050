#pragma once

// Script class templates (List<T>, Action<T>, ...): each C++ instance registers itself on first use as
// an instance of the generic definition that the core library declares ("List`1"), so that the engine
// sees its fields and its class name as for any other class.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Object.h"

// First line of a script class template; the class provides `static ScriptClass* RegisterScriptClass()`,
// which ScriptClassOf calls once. Value-type templates provide only that function. The class word is
// the plain one: only the registration differs.
#define SCRIPT_GENERIC_OBJECT(Name, Base) SCRIPT_OBJECT(Name, Base)

// First line of a script interface template.
#define SCRIPT_GENERIC_INTERFACE(Name) SCRIPT_INTERFACE(Name)

// A builder of the instance `Instance` of the core library's generic definition `name` with the
// classes of `Arguments`; chain fields and interfaces onto it and take Get().
template <class Instance, class... Arguments>
ScriptClassBuilder<Instance> ScriptGenericInstanceBuilder(const char* nameSpace, const char* name) {
    ScriptImage* corlib = ScriptImage::GetCorlib();
    ScriptClass* definition = corlib->FindClass(nameSpace, name);
    ScriptClassBuilder<Instance> builder(corlib, nameSpace, name);
    builder.GenericInstanceOf(definition, {ScriptClassOfValue<Arguments>()...});
    return builder;
}
