#include "Runtime/Vela/ScriptObjectTransfer.h"

#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

#include <type_traits>

namespace {

ScriptObjectTransferFunctions gFunctions{};

template <class TransferFunction>
ScriptObjectTransferFunction<TransferFunction> FunctionFor() {
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamWriter>) {
        return gFunctions.binaryWriter;
    } else if constexpr (std::is_same_v<TransferFunction, BinaryStreamReader>) {
        return gFunctions.binaryReader;
    } else if constexpr (std::is_same_v<TransferFunction, ReferenceRemapper>) {
        return gFunctions.remapper;
    } else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>) {
        return gFunctions.typeTreeBuilder;
    } else if constexpr (std::is_same_v<TransferFunction, SwappedBinaryStreamReader>) {
        return gFunctions.swappedReader;
    } else {
        return gFunctions.tolerantReader;
    }
}

} // namespace

void SetScriptObjectTransferFunctions(const ScriptObjectTransferFunctions& functions) {
    gFunctions = functions;
}

const ScriptObjectTransferFunctions& GetScriptObjectTransferFunctions() {
    return gFunctions;
}

template <class TransferFunction>
void TransferScriptObject(TransferFunction& transfer, System::Object* instance, ScriptClass* klass,
                          VelaScriptCache* cache) {
    if (auto function = FunctionFor<TransferFunction>()) {
        function(transfer, instance, klass, cache);
    }
}

template void TransferScriptObject(BinaryStreamWriter&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObject(BinaryStreamReader&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObject(ReferenceRemapper&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObject(TypeTreeBuilder&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObject(SwappedBinaryStreamReader&, System::Object*, ScriptClass*, VelaScriptCache*);
template void TransferScriptObject(TolerantReader&, System::Object*, ScriptClass*, VelaScriptCache*);
