// Runs saved inputs through a fuzz target without libFuzzer, so that the corpus and every crash found so
// far are tried on each build, with any compiler.
//
//   <Target>FuzzReplay [--corpus] <file or folder>...
//
// A folder stands for the files directly inside it (names starting with "." are skipped); after
// --corpus, a folder without any input fails the run, since a corpus that was not written proves nothing.
// A crash stops the program with the name of its input printed last.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

bool RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    // A copy of exactly the input's size, so that reading past its end is caught as libFuzzer would.
    std::vector<uint8_t> exact(bytes);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    size_t inputs = 0;
    bool ok = true;
    bool corpus = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0) {
            corpus = true;
            continue;
        }
        std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& item : std::filesystem::directory_iterator(path, error)) {
                if (item.is_regular_file() && item.path().filename().string()[0] != '.') {
                    files.push_back(item.path());
                }
            }
            std::sort(files.begin(), files.end());
            if (corpus && files.empty()) {
                std::fprintf(stderr, "replay: the corpus folder %s holds no input\n", path.c_str());
                ok = false;
            }
            for (const auto& file : files) {
                ok = RunFile(file) && ok;
                ++inputs;
            }
        } else if (std::filesystem::is_regular_file(path, error)) {
            ok = RunFile(path) && ok;
            ++inputs;
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", path.c_str());
            ok = false;
        }
        corpus = false;
    }
    std::printf("replay: %zu inputs run%s\n", inputs, ok ? "" : ", with errors");
    return ok ? 0 : 1;
}
