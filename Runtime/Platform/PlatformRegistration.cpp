// What the platform layer installs at start-up: its web download as the engine's, the reports the
// URL-connection transport sends to it, and the log as the user defaults' reporter.
#include "Classes/Direv/WWWConnection.h"
#include "Platform/Shell/UserDefaults.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Platform/iPhoneWWW.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

const bool gRegistered = [] {
    SetWWWConnectionReports(WWWConnectionReports{&WWWRequestOnResponse, &WWWRequestOnData, &WWWRequestOnError,
                                                 &WWWRequestOnComplete, &WWWRequestOnBodySent});
    WWW::SetFactory(&iPhoneWWW::Make);
    UserDefaults::SetReporter([](const char* message) { ReportError(message); });
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Platform);
