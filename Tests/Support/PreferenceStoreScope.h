#pragma once

// A preference store of the test's own: the file system, a library folder in a fresh temporary folder
// and the user defaults read afresh, all undone when the scope ends.

#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/UserDefaults.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/TempFolder.h"

#include <filesystem>

namespace TestSupport {

class PreferenceStoreScope {
public:
    PreferenceStoreScope() {
        CreateFileSystem();
        SetPlatformFolders({"", "", "", m_Library.Path().string()});
        UserDefaults::ResetForTests();
    }
    ~PreferenceStoreScope() {
        UserDefaults::ResetForTests();
        ResetPlatformFolders();
        DestroyFileSystem();
    }
    PreferenceStoreScope(const PreferenceStoreScope&) = delete;
    PreferenceStoreScope& operator=(const PreferenceStoreScope&) = delete;

    const TempFolder& Library() const { return m_Library; }
    // Where Save writes the store.
    std::filesystem::path StoreFile() const { return m_Library / "Preferences/preferences.json"; }

private:
    TempFolder m_Library{"vesprin-prefs"};
};

} // namespace TestSupport
