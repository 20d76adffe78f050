// What the platform layer installs at start-up: its web download as the engine's, and the reports the
// URL-connection transport sends to it.
#include "Classes/Direv/WWWConnection.h"
#include "Runtime/Platform/iPhoneWWW.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

const bool gRegistered = [] {
    SetWWWConnectionReports(WWWConnectionReports{&WWWRequestOnResponse, &WWWRequestOnData, &WWWRequestOnError,
                                                 &WWWRequestOnComplete, &WWWRequestOnBodySent});
    WWW::SetFactory(&iPhoneWWW::Make);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Platform);
