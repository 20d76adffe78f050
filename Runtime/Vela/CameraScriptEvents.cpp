#include "Runtime/Vela/CameraScriptEvents.h"

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/ScriptingWrappers.h"

void FireCameraScriptEvent(Object& camera, int32_t event) {
    CommonScriptingEntry entry;
    switch (event) {
        case kCameraScriptPreCull:
            entry = kCommonCamera_FireOnPreCull;
            break;
        case kCameraScriptPreRender:
            entry = kCommonCamera_FireOnPreRender;
            break;
        case kCameraScriptPostRender:
            entry = kCommonCamera_FireOnPostRender;
            break;
        default:
            return;
    }
    CommonScriptingClasses* classes = GetCommonScriptingClassesIfCreated();
    ScriptMethod* method = classes != nullptr ? classes->Method(entry) : nullptr;
    if (method == nullptr) {
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.objectInstanceIDContextForException = camera.GetInstanceID();
    invocation.Arguments().AddObject(GetOrCreateManagedWrapper(camera));
    invocation.Invoke();
}
