#pragma once

// The script runtime's start-up registers every native binding of the script-facing API through this,
// before it creates its root domain. The script-API layer sets what it runs; until then it does nothing.
void RegisterAllInternalCalls();
void SetInternalCallRegistration(void (*registration)());
