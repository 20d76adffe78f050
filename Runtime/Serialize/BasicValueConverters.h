#pragma once

// Registers the converters between basic stored types (int to float, integer widenings and
// narrowings, integers to bool, float and double) with the converter registry.
void RegisterBasicConverters();
void UnregisterBasicConverters();
