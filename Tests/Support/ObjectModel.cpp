#include "Tests/Support/ObjectModel.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace TestSupport {

void EnsureObjectModel() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    RunStaticInitializers();
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandler();
    CallInitializeClass();
    BuildMessageHandlerTable();
}

} // namespace TestSupport
