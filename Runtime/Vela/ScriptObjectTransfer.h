#pragma once

// The transfer of a script instance's serialised fields, one routine per transfer kind, run by a script
// component after its own fields. The script field serialization installs the routines; while a kind
// has none, the component transfers its own fields only.

#include "Runtime/Objects/Object.h"

class ScriptClass;
struct VelaScriptCache;
namespace System {
class Object;
}

template <class TransferFunction>
using ScriptObjectTransferFunction = void (*)(TransferFunction& transfer, System::Object* instance, ScriptClass* klass,
                                              VelaScriptCache* cache);

struct ScriptObjectTransferFunctions {
    ScriptObjectTransferFunction<BinaryStreamWriter> binaryWriter;
    ScriptObjectTransferFunction<BinaryStreamReader> binaryReader;
    ScriptObjectTransferFunction<ReferenceRemapper> remapper;
    ScriptObjectTransferFunction<TypeTreeBuilder> typeTreeBuilder;
    ScriptObjectTransferFunction<SwappedBinaryStreamReader> swappedReader;
    ScriptObjectTransferFunction<TolerantReader> tolerantReader;
};

// Copied; any member may be null.
void SetScriptObjectTransferFunctions(const ScriptObjectTransferFunctions& functions);
const ScriptObjectTransferFunctions& GetScriptObjectTransferFunctions();

// The installed routine of the kind, when there is one. cache may be null.
template <class TransferFunction>
void TransferScriptObject(TransferFunction& transfer, System::Object* instance, ScriptClass* klass,
                          VelaScriptCache* cache);
