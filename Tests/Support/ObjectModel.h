#pragma once

namespace TestSupport {

// Brings the object model up once per test program as engine start-up does: static initialisation,
// the class list, the derivation tables, the message numbering, the class init callbacks and
// the message handler table. Idempotent.
void EnsureObjectModel();

} // namespace TestSupport
