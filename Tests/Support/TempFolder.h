#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace TestSupport {

// A fresh, empty folder below the system's temporary folder, removed with everything in it when the
// object goes. Each instance gets its own folder, so tests may run in parallel.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "vesprin-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

    // Path of `relative` inside the folder (not created).
    std::filesystem::path operator/(std::string_view relative) const { return m_Path / relative; }

    // Writes `contents` to `relative`, creating the folders on the way; returns the full path.
    std::filesystem::path WriteFile(std::string_view relative, std::string_view contents) const;

    // Whole contents of `relative`; empty when it cannot be read.
    std::string ReadFile(std::string_view relative) const;

private:
    std::filesystem::path m_Path;
};

} // namespace TestSupport
