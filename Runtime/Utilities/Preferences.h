#pragma once

// Boolean preferences over the platform's preference store, kept as the texts "yes" and "no".

// "yes" is true and "no" false; anything else, a missing key included, gives `defaultValue`.
bool GetPreferenceBool(const char* key, bool defaultValue);
void SetPreferenceBool(const char* key, bool value);
