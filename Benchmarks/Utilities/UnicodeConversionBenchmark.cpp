// UTF-8 to UTF-16 over 1 MiB of mixed one-, two- and three-byte text: the engine's converter into a
// caller's buffer against the script runtime's, which builds a string.
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Utilities/UnicodeConversion.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::string& MixedText() {
    static const std::string text = [] {
        // 1 + 2 + 3 bytes per letter group ("a", "é", "€"), with spaces and digits between.
        const std::string piece = "Vesprin a\xC3\xA9\xE2\x82\xAC 12 \xC3\xBC\xE3\x81\x82 Level ";
        std::string out;
        while (out.size() + piece.size() <= (1u << 20)) {
            out += piece;
        }
        return out;
    }();
    return text;
}

void EngineUtf8ToUtf16(benchmark::State& state) {
    const std::string& text = MixedText();
    std::vector<uint16_t> out(text.size());
    for (auto _ : state) {
        size_t length = 0;
        bool ok = Utf8ToUtf16(text.data(), text.size(), out.data(), &length);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ScriptRuntimeUtf8ToUtf16(benchmark::State& state) {
    const std::string& text = MixedText();
    for (auto _ : state) {
        std::u16string units = System::ScriptUtf8ToUtf16(text);
        benchmark::DoNotOptimize(units.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(EngineUtf8ToUtf16);
BENCHMARK(ScriptRuntimeUtf8ToUtf16);
