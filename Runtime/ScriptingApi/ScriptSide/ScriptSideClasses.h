#pragma once

// Registers the script-side engine classes in the engine's script assembly "RododOzavud"; start-up does
// it with the internal calls. A second call does nothing.
void RegisterScriptSideEngineClasses();
