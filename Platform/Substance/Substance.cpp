#include "Platform/Substance/Substance.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace {

// ---- Test switches and records ----

struct TestState {
    std::mutex mutex;
    std::map<std::string, uint32_t> counts;
    std::map<std::string, std::pair<uint32_t, uint32_t>> failures; // name -> (skip, code)
    std::vector<SubstanceTestOutputCopy> copies;
    std::vector<uint8_t> lastOptions;
};

TestState& Test() {
    static TestState state;
    return state;
}

std::atomic<int32_t> gLiveHandles{0};
std::atomic<int32_t> gLiveLinkerHandles{0};

// Counts the call and answers the failure a test asked for, else 0.
uint32_t Enter(const char* function) {
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    ++test.counts[function];
    auto found = test.failures.find(function);
    if (found == test.failures.end()) {
        return kSubstanceErrorNone;
    }
    if (found->second.first > 0) {
        --found->second.first;
        return kSubstanceErrorNone;
    }
    uint32_t code = found->second.second;
    test.failures.erase(found);
    return code;
}

#define SUBSTANCE_ENTER(name)                                                                                          \
    do {                                                                                                               \
        if (uint32_t injected = Enter(name)) {                                                                         \
            return injected;                                                                                           \
        }                                                                                                              \
    } while (false)

// ---- Shared helpers ----

bool ParseUnsigned(const std::string& token, uint32_t& value) {
    if (token.empty() || token.size() > 10) {
        return false;
    }
    char* end = nullptr;
    unsigned long parsed = std::strtoul(token.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || parsed > 0xFFFFFFFFul || token[0] == '-' || token[0] == '+') {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ParseSigned(const std::string& token, int32_t& value) {
    if (token.empty() || token.size() > 11) {
        return false;
    }
    char* end = nullptr;
    long parsed = std::strtol(token.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool IsOutputFormat(uint32_t format) {
    return format == 0 || format == 1 || format == 7 || format == 11 || format == 17;
}

bool IsKnownInputType(uint32_t type) {
    return type <= 5 || (type >= 8 && type <= 10);
}

size_t LevelSize(uint32_t format, uint32_t width, uint32_t height) {
    const size_t blocks = static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4);
    switch (format) {
        case 0:
            return static_cast<size_t>(width) * height * 4;
        case 1:
        case 11:
            return blocks * 8;
        case 17:
            return blocks * 16;
        case 7:
            return (static_cast<size_t>(std::max(width, 8u)) * 4 * std::max(height, 8u) + 7) / 8;
        default:
            return 0;
    }
}

uint32_t FullChainCount(uint32_t width, uint32_t height) {
    uint32_t count = 1;
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) {
        ++count;
    }
    return count;
}

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream stream(line);
    std::string token;
    while (stream >> token) {
        tokens.push_back(token);
    }
    return tokens;
}

std::vector<std::string> Lines(const char* data, size_t size) {
    std::vector<std::string> lines;
    std::string text(data, size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        size_t comment = line.find('#');
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

// ---- Linker ----

struct LinkerInput {
    uint32_t uid;
    uint32_t type;
    std::string name;
};
struct LinkerOutput {
    uint32_t uid;        // on the handle (after collisions)
    uint32_t packageUID; // as written in the package
};
struct LinkerGraph {
    std::string name;
    uint32_t log2Width = 0;
    uint32_t log2Height = 0;
    std::vector<LinkerInput> inputs;
    std::vector<LinkerOutput> outputs;
};
struct LinkerCopy {
    uint32_t uid;
    uint32_t format;
    uint32_t mipCount;
    SubstanceChannelTable table;
};

constexpr size_t kMaxPackageBytes = 1u << 20;
constexpr uint32_t kMaxLog2Size = 13;

} // namespace

struct SubstanceLinkerContext {
    SubstanceCollisionCallback collision = nullptr;
};

struct SubstanceLinkerHandle {
    SubstanceLinkerContext* context = nullptr;
    std::vector<LinkerGraph> graphs;
    std::set<uint32_t> used;
    std::vector<LinkerCopy> copies;
    std::map<uint32_t, std::array<int32_t, 4>> constants;
    std::set<uint32_t> selected;
    std::vector<uint8_t> result;
    uint32_t nextUID = 0x40000000u;

    uint32_t FreshUID() {
        while (used.count(nextUID) != 0) {
            ++nextUID;
        }
        uint32_t uid = nextUID++;
        used.insert(uid);
        return uid;
    }
    // The graph and output of a source UID; false when no graph output has it.
    bool FindOutput(uint32_t uid, size_t& graph, size_t& output) const {
        for (size_t g = 0; g < graphs.size(); ++g) {
            for (size_t o = 0; o < graphs[g].outputs.size(); ++o) {
                if (graphs[g].outputs[o].uid == uid) {
                    graph = g;
                    output = o;
                    return true;
                }
            }
        }
        return false;
    }
    bool HasInput(uint32_t uid) const {
        for (const LinkerGraph& graph : graphs) {
            for (const LinkerInput& input : graph.inputs) {
                if (input.uid == uid) {
                    return true;
                }
            }
        }
        return false;
    }
    bool HasCopy(uint32_t uid) const {
        return std::any_of(copies.begin(), copies.end(), [&](const LinkerCopy& copy) { return copy.uid == uid; });
    }
};

uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t apiVersion, uint32_t platform) {
    SUBSTANCE_ENTER("substanceLinkerContextInit");
    if (context == nullptr || apiVersion != kSubstanceLinkerApiVersion || platform != kSubstanceLinkerPlatform) {
        return kSubstanceErrorInvalidArgument;
    }
    *context = new SubstanceLinkerContext();
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* callback) {
    SUBSTANCE_ENTER("substanceLinkerContextSetCallback");
    if (context == nullptr || kind != kSubstanceCallbackUIDCollision) {
        return kSubstanceErrorInvalidArgument;
    }
    context->collision = reinterpret_cast<SubstanceCollisionCallback>(callback);
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context) {
    SUBSTANCE_ENTER("substanceLinkerContextRelease");
    if (context == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    delete context;
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context) {
    SUBSTANCE_ENTER("substanceLinkerHandleInit");
    if (handle == nullptr || context == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    *handle = new SubstanceLinkerHandle();
    (*handle)->context = context;
    ++gLiveLinkerHandles;
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle) {
    SUBSTANCE_ENTER("substanceLinkerHandleRelease");
    if (handle == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    delete handle;
    --gLiveLinkerHandles;
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size) {
    SUBSTANCE_ENTER("substanceLinkerHandlePushAssemblyMemory");
    if (handle == nullptr || data == nullptr || size == 0 || size > kMaxPackageBytes) {
        return kSubstanceErrorInvalidArgument;
    }
    // Parsed whole before anything joins the handle, so a damaged package changes nothing.
    std::vector<LinkerGraph> graphs;
    for (const std::string& line : Lines(static_cast<const char*>(data), size)) {
        std::vector<std::string> tokens = Tokens(line);
        if (tokens[0] == "prototype" && tokens.size() == 4) {
            LinkerGraph graph;
            graph.name = tokens[1];
            if (!ParseUnsigned(tokens[2], graph.log2Width) || !ParseUnsigned(tokens[3], graph.log2Height) ||
                graph.log2Width > kMaxLog2Size || graph.log2Height > kMaxLog2Size) {
                return kSubstanceErrorBadPackage;
            }
            graphs.push_back(graph);
        } else if (tokens[0] == "input" && tokens.size() == 4 && !graphs.empty()) {
            LinkerInput input;
            if (!ParseUnsigned(tokens[1], input.uid) || !ParseUnsigned(tokens[2], input.type) ||
                !IsKnownInputType(input.type)) {
                return kSubstanceErrorBadPackage;
            }
            input.name = tokens[3];
            graphs.back().inputs.push_back(input);
        } else if (tokens[0] == "output" && tokens.size() == 3 && !graphs.empty()) {
            LinkerOutput output;
            if (!ParseUnsigned(tokens[1], output.packageUID)) {
                return kSubstanceErrorBadPackage;
            }
            output.uid = output.packageUID;
            graphs.back().outputs.push_back(output);
        } else {
            return kSubstanceErrorBadPackage;
        }
    }
    if (graphs.empty()) {
        return kSubstanceErrorBadPackage;
    }
    // Outputs first, then inputs; a UID already on the handle is renamed and the callback hears it.
    SubstanceCollisionCallback collision = handle->context->collision;
    for (LinkerGraph& graph : graphs) {
        for (LinkerOutput& output : graph.outputs) {
            if (!handle->used.insert(output.uid).second) {
                uint32_t fresh = handle->FreshUID();
                if (collision != nullptr) {
                    collision(0, output.uid, fresh);
                }
                output.uid = fresh;
            }
        }
    }
    for (LinkerGraph& graph : graphs) {
        for (LinkerInput& input : graph.inputs) {
            if (!handle->used.insert(input.uid).second) {
                uint32_t fresh = handle->FreshUID();
                if (collision != nullptr) {
                    collision(1, input.uid, fresh);
                }
                input.uid = fresh;
            }
        }
        handle->graphs.push_back(std::move(graph));
    }
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerHandleCreateOutputCopy(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t format,
                                               uint32_t mipCount, uint32_t value, const SubstanceChannelTable* table) {
    SUBSTANCE_ENTER("substanceLinkerHandleCreateOutputCopy");
    if (handle == nullptr || newUID == nullptr || table == nullptr || value != 2 || !IsOutputFormat(format) ||
        mipCount > 32 || table->levelsUsed > 1) {
        return kSubstanceErrorInvalidArgument;
    }
    for (const SubstanceChannelEntry& entry : table->entries) {
        size_t graph = 0, output = 0;
        if (!handle->FindOutput(entry.sourceUID, graph, output)) {
            return kSubstanceErrorUnknownUID;
        }
        if (entry.sourceChannel > 3) {
            return kSubstanceErrorInvalidArgument;
        }
    }
    LinkerCopy copy{handle->FreshUID(), format, mipCount, *table};
    handle->copies.push_back(copy);
    *newUID = copy.uid;
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    test.copies.push_back({copy.uid, format, mipCount, value, *table});
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerHandleSetConstant(SubstanceLinkerHandle* handle, uint32_t inputUID, const int32_t values[4]) {
    SUBSTANCE_ENTER("substanceLinkerHandleSetConstant");
    if (handle == nullptr || values == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    if (!handle->HasInput(inputUID)) {
        return kSubstanceErrorUnknownUID;
    }
    handle->constants[inputUID] = {values[0], values[1], values[2], values[3]};
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t value) {
    SUBSTANCE_ENTER("substanceLinkerHandleSelectOutputs");
    if (handle == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    if (mode == 2 && value == 0) {
        handle->selected.clear();
        return kSubstanceErrorNone;
    }
    if (mode != 1) {
        return kSubstanceErrorInvalidArgument;
    }
    size_t graph = 0, output = 0;
    if (!handle->FindOutput(value, graph, output) && !handle->HasCopy(value)) {
        return kSubstanceErrorUnknownUID;
    }
    handle->selected.insert(value);
    return kSubstanceErrorNone;
}

uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size) {
    SUBSTANCE_ENTER("substanceLinkerHandleLink");
    if (handle == nullptr || data == nullptr || size == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    // A copy is kept when it or one of its sources is selected; its graphs come along.
    std::vector<const LinkerCopy*> kept;
    std::set<size_t> graphs;
    for (const LinkerCopy& copy : handle->copies) {
        bool keep = handle->selected.count(copy.uid) != 0;
        for (const SubstanceChannelEntry& entry : copy.table.entries) {
            keep = keep || handle->selected.count(entry.sourceUID) != 0;
        }
        if (!keep) {
            continue;
        }
        kept.push_back(&copy);
        for (const SubstanceChannelEntry& entry : copy.table.entries) {
            size_t graph = 0, output = 0;
            handle->FindOutput(entry.sourceUID, graph, output);
            graphs.insert(graph);
        }
    }
    // Without any copy the link keeps every graph (its inputs only): what a link made to read the
    // inputs' identifiers needs.
    if (handle->copies.empty()) {
        for (size_t g = 0; g < handle->graphs.size(); ++g) {
            graphs.insert(g);
        }
    } else if (kept.empty()) {
        return kSubstanceErrorState;
    }
    if (graphs.empty()) {
        return kSubstanceErrorState;
    }
    std::string text;
    char line[256];
    for (size_t g : graphs) {
        const LinkerGraph& graph = handle->graphs[g];
        std::snprintf(line, sizeof(line), "graph %zu %u %u\n", g, graph.log2Width, graph.log2Height);
        text += line;
        for (const LinkerInput& input : graph.inputs) {
            auto constant = handle->constants.find(input.uid);
            std::array<int32_t, 4> values =
                constant != handle->constants.end() ? constant->second : std::array<int32_t, 4>{0, 0, 0, 0};
            std::snprintf(line, sizeof(line), "in %zu %u %u %d %d %d %d %d ", g, input.uid, input.type,
                          constant != handle->constants.end() ? 1 : 0, values[0], values[1], values[2], values[3]);
            text += line + input.name + "\n";
        }
    }
    for (const LinkerCopy* copy : kept) {
        std::snprintf(line, sizeof(line), "out %u %u %u %u", copy->uid, copy->format, copy->mipCount,
                      copy->table.levelsUsed);
        text += line;
        for (const SubstanceChannelEntry& entry : copy->table.entries) {
            size_t graph = 0, output = 0;
            handle->FindOutput(entry.sourceUID, graph, output);
            std::snprintf(line, sizeof(line), " %zu %u %u %u %u", graph,
                          handle->graphs[graph].outputs[output].packageUID, entry.sourceChannel,
                          FloatBits(entry.levelLow), FloatBits(entry.levelHigh));
            text += line;
        }
        text += "\n";
    }
    handle->result.assign({'S', 'B', 'S', 'B'});
    auto length = static_cast<uint32_t>(text.size());
    const auto* lengthBytes = reinterpret_cast<const uint8_t*>(&length);
    handle->result.insert(handle->result.end(), lengthBytes, lengthBytes + 4);
    handle->result.insert(handle->result.end(), text.begin(), text.end());
    *data = handle->result.data();
    *size = handle->result.size();
    return kSubstanceErrorNone;
}

// ---- Engine ----

namespace {

struct EngineInput {
    uint32_t graph;
    uint32_t uid;
    uint32_t type;
    bool constant;
    std::array<uint8_t, 16> value;
    std::string name;
    bool assigned = false; // a constant, or a value was pushed
};
struct EngineSource {
    uint32_t graph;
    uint32_t packageUID;
    uint32_t channel;
    float low;
    float high;
};
struct EngineOutput {
    uint32_t uid;
    uint32_t format;
    uint32_t mipCount;
    uint32_t levelsUsed;
    EngineSource sources[4];
};
struct EngineGraph {
    uint32_t index;
    uint32_t log2Width;
    uint32_t log2Height;
};

} // namespace

struct SubstanceContext {
    SubstanceAllocate allocate = nullptr;
    SubstanceFree free = nullptr;
    SubstanceOutputCallback outputCallback = nullptr;
    void* userData = nullptr;
};

struct SubstanceHandle {
    SubstanceContext* context = nullptr;
    std::vector<EngineGraph> graphs;
    std::vector<EngineInput> inputs;  // constants too
    std::vector<size_t> inputByIndex; // the inputs a caller may set, by index
    std::vector<EngineOutput> outputs;
    std::vector<uint32_t> pending;
    std::array<uint8_t, kSubstanceRenderOptionsSize> options{};

    const EngineGraph* FindGraph(uint32_t index) const {
        for (const EngineGraph& graph : graphs) {
            if (graph.index == index) {
                return &graph;
            }
        }
        return nullptr;
    }
    const EngineOutput* FindOutput(uint32_t uid) const {
        for (const EngineOutput& output : outputs) {
            if (output.uid == uid) {
                return &output;
            }
        }
        return nullptr;
    }
    uint64_t GraphHash(uint32_t graph) const {
        uint64_t hash = 0xCBF29CE484222325ull;
        for (const EngineInput& input : inputs) {
            if (input.graph == graph) {
                hash = Fnv(hash, input.name.data(), input.name.size());
                hash = Fnv(hash, input.value.data(), input.value.size());
            }
        }
        return hash;
    }
    void OutputSize(uint32_t graph, uint32_t& width, uint32_t& height) const {
        const EngineGraph* found = FindGraph(graph);
        uint32_t log2Width = found != nullptr ? found->log2Width : 0;
        uint32_t log2Height = found != nullptr ? found->log2Height : 0;
        for (const EngineInput& input : inputs) {
            if (input.graph == graph && input.assigned && input.name == "$outputsize") {
                int32_t values[2];
                std::memcpy(values, input.value.data(), sizeof(values));
                log2Width = static_cast<uint32_t>(std::clamp<int32_t>(values[0], 0, kMaxLog2Size));
                log2Height = static_cast<uint32_t>(std::clamp<int32_t>(values[1], 0, kMaxLog2Size));
            }
        }
        width = 1u << log2Width;
        height = 1u << log2Height;
    }
};

size_t substanceOutputSize(uint32_t format, uint32_t width, uint32_t height, uint32_t mipCount) {
    uint32_t levels = mipCount == 0 ? FullChainCount(width, height) : mipCount;
    size_t total = 0;
    for (uint32_t level = 0; level < levels; ++level) {
        total += LevelSize(format, std::max(1u, width >> level), std::max(1u, height >> level));
    }
    return total;
}

uint32_t substanceContextInit(SubstanceContext** context, SubstanceAllocate allocate, SubstanceFree free,
                              SubstanceOutputCallback outputCallback, void* userData) {
    SUBSTANCE_ENTER("substanceContextInit");
    if (context == nullptr || allocate == nullptr || free == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    *context = new SubstanceContext{allocate, free, outputCallback, userData};
    return kSubstanceErrorNone;
}

uint32_t substanceContextRelease(SubstanceContext* context) {
    SUBSTANCE_ENTER("substanceContextRelease");
    if (context == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    delete context;
    return kSubstanceErrorNone;
}

uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size) {
    SUBSTANCE_ENTER("substanceHandleInit");
    if (handle == nullptr || context == nullptr || data == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t length = 0;
    if ((size != 0 && size < 8) || std::memcmp(bytes, "SBSB", 4) != 0) {
        return kSubstanceErrorBadLinkData;
    }
    std::memcpy(&length, bytes + 4, 4);
    if (size != 0 && size != static_cast<size_t>(length) + 8) {
        return kSubstanceErrorBadLinkData;
    }
    auto created = std::make_unique<SubstanceHandle>();
    created->context = context;
    for (const std::string& line : Lines(reinterpret_cast<const char*>(bytes + 8), length)) {
        std::vector<std::string> tokens = Tokens(line);
        std::vector<uint32_t> numbers;
        for (size_t i = 1; i < tokens.size(); ++i) {
            uint32_t value = 0;
            int32_t signedValue = 0;
            if (ParseUnsigned(tokens[i], value)) {
                numbers.push_back(value);
            } else if (ParseSigned(tokens[i], signedValue)) {
                numbers.push_back(static_cast<uint32_t>(signedValue));
            } else {
                break;
            }
        }
        if (tokens[0] == "graph" && numbers.size() == 3) {
            created->graphs.push_back({numbers[0], numbers[1], numbers[2]});
        } else if (tokens[0] == "in" && numbers.size() == 8 && tokens.size() == 10) {
            EngineInput input{numbers[0], numbers[1], numbers[2], numbers[3] != 0, {}, tokens[9], numbers[3] != 0};
            std::memcpy(input.value.data(), &numbers[4], 16);
            if (!input.constant) {
                created->inputByIndex.push_back(created->inputs.size());
            }
            created->inputs.push_back(input);
        } else if (tokens[0] == "out" && numbers.size() == 24) {
            EngineOutput output{numbers[0], numbers[1], numbers[2], numbers[3], {}};
            for (int k = 0; k < 4; ++k) {
                const uint32_t* source = &numbers[4 + k * 5];
                output.sources[k] = {source[0], source[1], source[2], BitsFloat(source[3]), BitsFloat(source[4])};
            }
            created->outputs.push_back(output);
        } else {
            return kSubstanceErrorBadLinkData;
        }
    }
    *handle = created.release();
    ++gLiveHandles;
    return kSubstanceErrorNone;
}

uint32_t substanceHandleRelease(SubstanceHandle* handle) {
    SUBSTANCE_ENTER("substanceHandleRelease");
    if (handle == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    delete handle;
    --gLiveHandles;
    return kSubstanceErrorNone;
}

uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, uint32_t* uid, uint32_t* type) {
    SUBSTANCE_ENTER("substanceHandleGetInputDesc");
    if (handle == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    if (index >= handle->inputByIndex.size()) {
        return kSubstanceErrorIndexOutOfRange;
    }
    const EngineInput& input = handle->inputs[handle->inputByIndex[index]];
    if (uid != nullptr) {
        *uid = input.uid;
    }
    if (type != nullptr) {
        *type = input.type;
    }
    return kSubstanceErrorNone;
}

uint32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                     const void* value) {
    SUBSTANCE_ENTER("substanceHandlePushSetInput");
    if (handle == nullptr || (flags != kSubstancePushValue && flags != kSubstancePushHint)) {
        return kSubstanceErrorInvalidArgument;
    }
    if (index >= handle->inputByIndex.size()) {
        return kSubstanceErrorIndexOutOfRange;
    }
    EngineInput& input = handle->inputs[handle->inputByIndex[index]];
    if (input.type != type) {
        return kSubstanceErrorInvalidArgument;
    }
    if (flags == kSubstancePushHint) {
        return kSubstanceErrorNone;
    }
    if (value == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    input.assigned = true;
    if (type == 5) {
        const auto* image = static_cast<const SubstanceImageDesc*>(value);
        uint64_t hash = Fnv(0xCBF29CE484222325ull, &image->width, sizeof(image->width));
        hash = Fnv(hash, &image->height, sizeof(image->height));
        hash = Fnv(hash, &image->format, sizeof(image->format));
        if (image->pixels != nullptr) {
            hash = Fnv(hash, image->pixels, image->size);
        }
        input.value.fill(0);
        std::memcpy(input.value.data(), &hash, sizeof(hash));
    } else {
        std::memcpy(input.value.data(), value, input.value.size());
    }
    return kSubstanceErrorNone;
}

uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count) {
    SUBSTANCE_ENTER("substanceHandlePushOutputs");
    if (handle == nullptr || (count > 0 && uids == nullptr) ||
        (flags != kSubstancePushOutputs && flags != kSubstancePushOutputHints)) {
        return kSubstanceErrorInvalidArgument;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (handle->FindOutput(uids[i]) == nullptr) {
            return kSubstanceErrorUnknownUID;
        }
    }
    if (flags == kSubstancePushOutputs) {
        for (uint32_t i = 0; i < count; ++i) {
            if (std::find(handle->pending.begin(), handle->pending.end(), uids[i]) == handle->pending.end()) {
                handle->pending.push_back(uids[i]);
            }
        }
    }
    return kSubstanceErrorNone;
}

uint32_t substanceHandleSetRenderOptions(SubstanceHandle* handle, const void* options) {
    SUBSTANCE_ENTER("substanceHandleSetRenderOptions");
    if (handle == nullptr || options == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    std::memcpy(handle->options.data(), options, handle->options.size());
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    test.lastOptions.assign(handle->options.begin(), handle->options.end());
    return kSubstanceErrorNone;
}

uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t flags) {
    SUBSTANCE_ENTER("substanceHandleStart");
    if (handle == nullptr || flags != 0) {
        return kSubstanceErrorInvalidArgument;
    }
    SubstanceContext& context = *handle->context;
    for (uint32_t uid : handle->pending) {
        const EngineOutput& output = *handle->FindOutput(uid);
        uint32_t width = 1, height = 1;
        handle->OutputSize(output.sources[0].graph, width, height);
        size_t size = substanceOutputSize(output.format, width, height, output.mipCount);
        auto* pixels = static_cast<uint8_t*>(context.allocate(size, 16));
        if (pixels == nullptr) {
            return kSubstanceErrorOutOfMemory;
        }
        uint64_t hashes[4];
        for (int k = 0; k < 4; ++k) {
            hashes[k] = Mix(handle->GraphHash(output.sources[k].graph) ^
                            (uint64_t(output.sources[k].packageUID) << 32) ^ output.sources[k].channel);
        }
        uint32_t levels = output.mipCount == 0 ? FullChainCount(width, height) : output.mipCount;
        uint8_t* write = pixels;
        for (uint32_t level = 0; level < levels; ++level) {
            uint32_t levelWidth = std::max(1u, width >> level), levelHeight = std::max(1u, height >> level);
            if (output.format != 0) {
                size_t bytes = LevelSize(output.format, levelWidth, levelHeight);
                for (size_t i = 0; i < bytes; ++i) {
                    *write++ = static_cast<uint8_t>(Mix(hashes[0] + (uint64_t(level) << 40) + i));
                }
                continue;
            }
            for (uint32_t y = 0; y < levelHeight; ++y) {
                for (uint32_t x = 0; x < levelWidth; ++x) {
                    for (int k = 0; k < 4; ++k) {
                        uint64_t texel = (uint64_t(level) << 48) | (uint64_t(y) << 24) | x;
                        auto value = static_cast<uint8_t>(Mix(hashes[k] + texel));
                        if (output.levelsUsed != 0) {
                            const EngineSource& source = output.sources[k];
                            float mapped = source.low + (value / 255.0f) * (source.high - source.low);
                            value = static_cast<uint8_t>(std::clamp(mapped, 0.0f, 1.0f) * 255.0f + 0.5f);
                        }
                        *write++ = value;
                    }
                }
            }
        }
        SubstanceOutput delivered{pixels,
                                  size,
                                  static_cast<uint16_t>(width),
                                  static_cast<uint16_t>(height),
                                  static_cast<uint8_t>(output.format),
                                  0,
                                  static_cast<uint8_t>(output.mipCount)};
        if (context.outputCallback != nullptr) {
            context.outputCallback(handle, uid, delivered, context.userData);
        } else {
            context.free(pixels);
        }
    }
    return kSubstanceErrorNone;
}

uint32_t substanceHandleFlush(SubstanceHandle* handle) {
    SUBSTANCE_ENTER("substanceHandleFlush");
    if (handle == nullptr) {
        return kSubstanceErrorInvalidArgument;
    }
    handle->pending.clear();
    return kSubstanceErrorNone;
}

void substanceTestFailCall(const char* function, uint32_t code, uint32_t skip) {
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    test.failures[function] = {skip, code};
}

void substanceTestReset() {
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    test.counts.clear();
    test.failures.clear();
    test.copies.clear();
    test.lastOptions.clear();
}

uint32_t substanceTestCallCount(const char* function) {
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    auto found = test.counts.find(function);
    return found != test.counts.end() ? found->second : 0;
}

std::vector<SubstanceTestOutputCopy> substanceTestOutputCopies() {
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    return test.copies;
}

std::vector<uint8_t> substanceTestLastRenderOptions() {
    TestState& test = Test();
    std::lock_guard<std::mutex> lock(test.mutex);
    return test.lastOptions;
}

int32_t substanceTestLiveHandles() {
    return gLiveHandles.load();
}

int32_t substanceTestLiveLinkerHandles() {
    return gLiveLinkerHandles.load();
}
