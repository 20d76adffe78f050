#pragma once

#include <string>
#include <string_view>

// The immediate-mode GUI's copy buffer: a process-wide text, empty at start, not connected to any
// system pasteboard. Main thread only.
std::string GetCopyBuffer();
void SetCopyBuffer(std::string_view text);
