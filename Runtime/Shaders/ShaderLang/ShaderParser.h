#pragma once

#include "Runtime/Shaders/ShaderLang/ParsedShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderErrors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Parses ShaderLang text (a leading UTF-8 byte-order mark is skipped) into its parsed records. The
// renderer decides which sub-programs are kept. Messages go into `errors`; null when the text does not
// follow the grammar. Main thread only: the parser keeps module-wide state.
std::unique_ptr<ParsedShader> ParseShaderLangSource(const char* text, size_t length, int32_t renderer,
                                                    ShaderErrors& errors);
// Whether a sub-program with this platform text (null: none) is left out on this renderer.
bool IsSubProgramSkipped(int32_t renderer, const char* platformText);
// During a parse: adds "Parse error: <message>" at the current line.
void ReportParseError(const char* message);

// The same operations under the names the runtime base uses.
std::unique_ptr<ParsedShader> ParseShaderText(const char* text, size_t length, int32_t renderer, ShaderErrors& errors);
bool ShaderTextLacksPlatform(int32_t renderer, const char* programText);

namespace ShaderLang {
// The parse in progress, for the state it keeps (null between parses).
class ShaderParser;
ShaderParser* GetCurrentParser();
// The name of the shader text parsed last (kept after the parse); building a shader reads it, and
// name lookups made while building another shader put it back.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);
} // namespace ShaderLang
