#include "Runtime/Utilities/GlobalCallbacks.h"

namespace {
// Constant-initialised, so static constructors of other files may register before any code runs.
constinit GlobalCallbacks gGlobalCallbacks;
} // namespace

GlobalCallbacks& GetGlobalCallbacks() {
    return gGlobalCallbacks;
}

namespace CallbackArrayDetail {
void ReportRegistrationFailed() {
    ReportLogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", 0, kLogModeError | kLogModeFatal, 0,
                     0, 0);
}
} // namespace CallbackArrayDetail
