// The shader text parser against its scanner alone over the same text (ParseShaderLangSource against
// ScanOnly), and a property sheet's vector lookup against a linear search of the same identifiers in a
// plain array (SheetFindVector against PlainArrayFind). Compare each pair of lines: the ratio of their
// times is what the parse adds to the scan and what the sheet's layout costs over a bare array.

#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderLang/ShaderLexer.h"
#include "Runtime/Shaders/ShaderLang/ShaderParser.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Tests/Support/ShaderLangFixture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void SetUpTables() {
    if (!ShaderPropertyName::IsTableInitialized()) {
        ShaderPropertyName::InitializeTable();
    }
    ShaderKeywordMap::Initialize();
}

const std::string& LargeText() {
    static const std::string text = TestSupport::LargeShaderLangFixture(2000);
    return text;
}

void ParseShaderLangSource(benchmark::State& state) {
    SetUpTables();
    const std::string& text = LargeText();
    for (auto _ : state) {
        ShaderErrors errors;
        auto shader = ParseShaderLangSource(text.data(), text.size(), 16, errors);
        if (shader == nullptr) {
            state.SkipWithError("the fixture did not parse");
            break;
        }
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ParseShaderLangSource)->Unit(benchmark::kMicrosecond);

void ScanOnly(benchmark::State& state) {
    SetUpTables();
    const std::string& text = LargeText();
    for (auto _ : state) {
        StackAllocator strings(32 * 1024, kMemTempOverflow, "ALLOC_TEMP_STRINGS");
        ShaderErrors errors;
        ShaderLang::ShaderLexer lexer(text.data(), text.size(), &strings, &errors);
        int64_t tokens = 0;
        ShaderLang::TokenValue value;
        while (lexer.Next(value) != ShaderLang::kTokEnd) {
            lexer.FreeText(value.text);
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ScanOnly)->Unit(benchmark::kMicrosecond);

constexpr int kSheetProperties = 24;

std::vector<FastPropertyName> SheetNames() {
    SetUpTables();
    std::vector<FastPropertyName> names;
    for (int i = 0; i < kSheetProperties; ++i) {
        names.emplace_back(ShaderPropertyName::GetID(("_BenchVector" + std::to_string(i)).c_str()));
    }
    return names;
}

void SheetFindVector(benchmark::State& state) {
    std::vector<FastPropertyName> names = SheetNames();
    ShaderPropertySheet sheet(kMemShader);
    for (int i = 0; i < kSheetProperties; ++i) {
        sheet.SetVector(names[size_t(i)], Vector4f(float(i), 0, 0, 1), 0);
    }
    for (auto _ : state) {
        int32_t sum = 0;
        for (FastPropertyName name : names) {
            sum += sheet.FindVector(name);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSheetProperties);
}
BENCHMARK(SheetFindVector);

void PlainArrayFind(benchmark::State& state) {
    std::vector<FastPropertyName> names = SheetNames();
    std::vector<int32_t> ids;
    std::vector<int32_t> offsets;
    for (int i = 0; i < kSheetProperties; ++i) {
        ids.push_back(names[size_t(i)].index);
        offsets.push_back(i * 16);
    }
    for (auto _ : state) {
        int32_t sum = 0;
        for (FastPropertyName name : names) {
            int32_t found = -1;
            for (size_t i = 0; i < ids.size(); ++i) {
                if (ids[i] == name.index) {
                    found = offsets[i];
                    break;
                }
            }
            sum += found;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSheetProperties);
}
BENCHMARK(PlainArrayFind);

} // namespace
