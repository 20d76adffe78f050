#pragma once

namespace TestSupport {

// Brings the object model up once per test program as engine start-up does: static initialisation,
// the class list, the derivation tables and the class init callbacks. Idempotent.
void EnsureObjectModel();

} // namespace TestSupport
