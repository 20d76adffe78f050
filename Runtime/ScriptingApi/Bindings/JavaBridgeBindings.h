#pragma once

// The Java bridge's bindings: with no Java machine every call answers the zero value of its result (null
// for texts and arrays, false for Booleans, 0.0 for floating-point results) and does nothing.

namespace JavaBridgeBindings {

template <class R, class... P>
R Zero(P...) {
    return R();
}

} // namespace JavaBridgeBindings
