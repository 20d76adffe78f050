#pragma once

// Puts the touch store, the motion sensors and the on-screen keyboard into the script bindings' input
// hooks (ScriptInputShellHooks). Start-up, main thread.
void InstallScriptInputServices();
