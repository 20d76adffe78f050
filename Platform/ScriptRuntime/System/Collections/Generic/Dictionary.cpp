#include "Platform/ScriptRuntime/System/Collections/Generic/Dictionary.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <limits>

namespace System::Collections::Generic {

void RaiseKeyNotFound() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System.Collections.Generic", "KeyNotFoundException",
                         "The given key was not present in the dictionary.");
}

void RaiseDuplicateKey() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "ArgumentException",
                         "An item with the same key has already been added.");
}

int32_t HashPrimeAtLeast(int32_t minimum) {
    for (int32_t candidate = minimum < 3 ? 3 : (minimum | 1); candidate < std::numeric_limits<int32_t>::max();
         candidate += 2) {
        bool prime = true;
        for (int32_t divisor = 3; divisor * divisor <= candidate && prime; divisor += 2) {
            prime = candidate % divisor != 0;
        }
        if (prime) {
            return candidate;
        }
    }
    return minimum;
}

} // namespace System::Collections::Generic
