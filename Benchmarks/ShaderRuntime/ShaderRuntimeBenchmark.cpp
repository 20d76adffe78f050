// A program's variant lookup for a keyword set it has answered before (GetVariantCached) against a
// lookup of the same 16-byte keys in a plain hash map (PlainHashMapFind), and the parse and build of a
// 200-pass shader (ParseAndBuildShaderLang) against the parse alone of the same text
// (ParseShaderLangSource). The ratios printed at the end are what the variant cache and the build cost.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/ShaderParser.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

void SetUpTables() {
    if (!ShaderPropertyName::IsTableInitialized()) {
        ShaderPropertyName::InitializeTable();
    }
    ShaderKeywordMap::Initialize();
    RegisterBuiltinShaderTags();
}

constexpr int kVariantCount = 16;
constexpr int kRequestCount = 8;

// Sets of two keywords out of eight, and requests of three.
std::vector<ShaderKeywordSet> Sets(int count, int size, int seed) {
    std::vector<ShaderKeywordSet> sets;
    for (int i = 0; i < count; ++i) {
        ShaderKeywordSet set;
        for (int k = 0; k < size; ++k) {
            set.Enable(ShaderKeywordMap::GetIndex(("BENCH_" + std::to_string((i * 3 + k * 5 + seed) % 8)).c_str()));
        }
        sets.push_back(set);
    }
    return sets;
}

void GetVariantCached(benchmark::State& state) {
    SetUpTables();
    auto* program = NewShared<ShaderLang::Program>(kMemShader, 1, -1, kVariantCount);
    for (const ShaderKeywordSet& set : Sets(kVariantCount, 2, 0)) {
        auto* variant = new ProgramVariant(0, reinterpret_cast<const uint8_t*>("x"), 1, nullptr, "Bench");
        variant->keywords = set;
        program->AddVariant(variant);
    }
    const std::vector<ShaderKeywordSet> requests = Sets(kRequestCount, 3, 1);
    ShaderKeywordSet chosen;
    int32_t status = 0;
    for (const ShaderKeywordSet& request : requests) {
        program->GetVariant(request, chosen, status);
    }
    for (auto _ : state) {
        for (const ShaderKeywordSet& request : requests) {
            benchmark::DoNotOptimize(program->GetVariant(request, chosen, status));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
    ThreadSharedObject::Release(program);
}
BENCHMARK(GetVariantCached);

struct PlainKey {
    uint64_t a, b;
    bool operator==(const PlainKey& other) const { return a == other.a && b == other.b; }
};
struct PlainHash {
    size_t operator()(const PlainKey& key) const {
        return std::hash<uint64_t>()(key.a) ^ (std::hash<uint64_t>()(key.b) * 31);
    }
};

void PlainHashMapFind(benchmark::State& state) {
    SetUpTables();
    const std::vector<ShaderKeywordSet> requests = Sets(kRequestCount, 3, 1);
    std::unordered_map<PlainKey, void*, PlainHash> map;
    for (const ShaderKeywordSet& request : requests) {
        map[PlainKey{request.words[0], request.words[1]}] = &map;
    }
    for (auto _ : state) {
        for (const ShaderKeywordSet& request : requests) {
            auto found = map.find(PlainKey{request.words[0], request.words[1]});
            benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
}
BENCHMARK(PlainHashMapFind);

const std::string& TwoHundredPasses() {
    static const std::string text = [] {
        std::string t =
            "shader \"Bench/Passes\" {\nproperties { _Color (\"Color\", color) = (1, 1, 1, 1) }\nsubshader {\n";
        for (int i = 0; i < 200; ++i) {
            t += "pass { name \"P" + std::to_string(i) +
                 "\" tags { \"LightMode\" = \"ForwardBase\" } blend srcalpha oneminussrcalpha zwrite off\n"
                 " program \"vp\" { subprogram \"gles3 \" { keywords { \"A\" } \"vertex\" }"
                 " subprogram \"gles3 \" { \"vertex\" } }\n"
                 " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } }\n";
        }
        return t + "}\n}\n";
    }();
    return text;
}

void ParseAndBuildShaderLang(benchmark::State& state) {
    SetUpTables();
    const std::string& text = TwoHundredPasses();
    for (auto _ : state) {
        std::vector<PPtr<Shader>> dependencies;
        std::unique_ptr<ParsedShader> parsed;
        ShaderErrors errors;
        RuntimeShader* shader = ParseAndBuildShaderLang(text.data(), text.size(), dependencies, false, parsed, errors,
                                                        kGfxRendererNull, nullptr);
        if (shader == nullptr || shader->subShaders.empty() || shader->subShaders[0]->passes.size() != 200) {
            state.SkipWithError("the fixture did not build");
            break;
        }
        parsed.reset();
        DestroyRuntimeShader(shader);
    }
}
BENCHMARK(ParseAndBuildShaderLang)->Unit(benchmark::kMicrosecond);

void ParseShaderLangSource(benchmark::State& state) {
    SetUpTables();
    const std::string& text = TwoHundredPasses();
    for (auto _ : state) {
        ShaderErrors errors;
        std::unique_ptr<ParsedShader> parsed =
            ParseShaderLangSource(text.data(), text.size(), kGfxRendererNull, errors);
        if (parsed == nullptr) {
            state.SkipWithError("the fixture did not parse");
            break;
        }
        benchmark::DoNotOptimize(parsed.get());
    }
}
BENCHMARK(ParseShaderLangSource)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"GetVariantCached", "PlainHashMapFind", 2.0,
                                      "a cached variant lookup against a plain hash map of the same keys"},
                                     {"ParseAndBuildShaderLang", "ParseShaderLangSource", 3.0,
                                      "parsing and building 200 passes against parsing them"},
                                 });
}
