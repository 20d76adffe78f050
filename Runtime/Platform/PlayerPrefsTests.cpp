#include "Runtime/Platform/PlayerPrefs.h"

#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/UserDefaults.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Utilities/Preferences.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/OddFiles.h"
#include "Tests/Support/PreferenceStoreScope.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    std::filesystem::path StoreFile() const { return m_Store.StoreFile(); }

    // Runs `work` in a new process that starts with nothing loaded, as a later launch would; true when
    // it answered true.
    static bool InNewProcess(const std::function<bool()>& work) {
        const pid_t child = fork();
        if (child == 0) {
            UserDefaults::ResetForTests();
            _exit(work() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    PreferenceStoreScope m_Store;
    const TempFolder& m_Library = m_Store.Library();
};

TEST_F(PlayerPrefsTest, KeysAndStoredKindsDecideWhatReadsBack) {
    PlayerPrefs::SetInt("a@b", 7);
    EXPECT_EQ(PlayerPrefs::GetInt("a_b", 0), 7);
    EXPECT_TRUE(PlayerPrefs::HasKey("a@b"));

    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetString("s", "12");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("f", 0.0f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "fallback"), "fallback");

    // Booleans the platform stores as numbers read as integers.
    UserDefaults::SetBool("flag", true);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", 9), 1);
    UserDefaults::SetBool("flag", false);
    EXPECT_EQ(PlayerPrefs::GetInt("flag", 9), 0);

    PlayerPrefs::SetString("empty", "");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    PlayerPrefs::DeleteKey("empty");
    EXPECT_FALSE(PlayerPrefs::HasKey("empty"));
}

TEST_F(PlayerPrefsTest, DeleteAllLeavesThePlatformsOwnKeys) {
    PlayerPrefs::SetInt("score", 10);
    PlayerPrefs::SetString("name", "x");
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("score"));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    EXPECT_TRUE(PlayerPrefs::HasKey("AppleLanguages"));
    const std::optional<UserDefaultsValue> languages = UserDefaults::ValueForKey("AppleLanguages");
    ASSERT_TRUE(languages.has_value());
    EXPECT_FALSE(languages->texts.empty());
}

TEST_F(PlayerPrefsTest, SavedValuesAreReadByALaterProcess) {
    ASSERT_TRUE(InNewProcess([] {
        PlayerPrefs::SetInt("count", -42);
        PlayerPrefs::SetFloat("volume", 0.3f);
        PlayerPrefs::SetString("name", "caf\xc3\xa9 \"quoted\"");
        UserDefaults::SetBool("flag", true);
        PlayerPrefs::Save();
        return true;
    }));
    EXPECT_TRUE(std::filesystem::exists(StoreFile()));
    // Only the store is left in its folder: no temporaries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(StoreFile().parent_path()), {}), 1);
    EXPECT_TRUE(InNewProcess([] {
        return PlayerPrefs::GetInt("count", 0) == -42 && PlayerPrefs::GetFloat("volume", 0.0f) == 0.3f &&
               PlayerPrefs::GetString("name", "") == "caf\xc3\xa9 \"quoted\"" && PlayerPrefs::GetInt("flag", 5) == 1 &&
               PlayerPrefs::GetFloat("count", 1.0f) == 1.0f;
    }));
}

TEST_F(PlayerPrefsTest, QualityAndBooleanPreferencesPersistThroughTheStore) {
    ASSERT_TRUE(InNewProcess([] {
        ObjectHandle<QualitySettings> settings = MakeManagerInSlot<QualitySettings>(kQualitySettings);
        settings->Reset();
        settings->SetCurrentIndex(2, false);
        SetPreferenceBool("StatsDone", true);
        PlayerPrefs::Save();
        return PlayerPrefs::GetInt(QualitySettings::kPreferenceKey, -1) == 2;
    }));
    EXPECT_TRUE(InNewProcess([] {
        ObjectHandle<QualitySettings> settings = MakeManagerInSlot<QualitySettings>(kQualitySettings);
        settings->Reset();
        settings->AfterLoad(kDidLoadFromDisk);
        return settings->GetCurrentIndex() == 2 && PlayerPrefs::GetString("StatsDone", "") == "yes" &&
               GetPreferenceBool("StatsDone", false);
    }));
}

TEST_F(PlayerPrefsTest, ADamagedStoreIsKeptAsideAndTheStoreStartsEmpty) {
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::SetString("other", "value");
    PlayerPrefs::Save();
    const std::string whole = m_Library.ReadFile("Preferences/preferences.json");
    const std::string truncated = whole.substr(0, whole.size() / 2);
    m_Library.WriteFile("Preferences/preferences.json", truncated);
    UserDefaults::ResetForTests();

    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("kept", -1), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey("other"));
    EXPECT_EQ(log.Count("Preferences file '" + StoreFile().string() + "' is damaged; starting with empty preferences"),
              1u);
    EXPECT_EQ(m_Library.ReadFile("Preferences/preferences.json.damaged"), truncated);
    EXPECT_FALSE(std::filesystem::exists(StoreFile()));

    // Reported once; the next save writes a good store and leaves the damaged one alone.
    PlayerPrefs::SetInt("fresh", 2);
    PlayerPrefs::Save();
    EXPECT_EQ(log.Count("is damaged"), 1u);
    EXPECT_EQ(m_Library.ReadFile("Preferences/preferences.json.damaged"), truncated);
    UserDefaults::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh", 0), 2);
}

// What stands at the store's name is not a readable regular file: the player must neither stop nor wait
// for ever; the odd entry is set aside like a damaged file and every earlier damaged copy is kept.
TEST_F(PlayerPrefsTest, AStoreNameThatIsNoRegularFileCountsAsDamaged) {
    m_Library.WriteFile("Preferences/preferences.json", "{ first damage");
    UserDefaults::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("kept", -1), -1);
    int copy = 0;
    for (const OddFileCase& odd : kOddFiles) {
        SCOPED_TRACE(odd.name);
        ASSERT_TRUE(MakeOddFile(odd.kind, StoreFile()));
        UserDefaults::ResetForTests();
        LogCapture log;
        EXPECT_EQ(PlayerPrefs::GetInt("kept", -1), -1);
        EXPECT_EQ(log.Count("is damaged; starting with empty preferences"), 1u);
        const std::string aside = StoreFile().string() + ".damaged." + std::to_string(++copy);
        EXPECT_TRUE(std::filesystem::symlink_status(aside).type() != std::filesystem::file_type::not_found);
        EXPECT_EQ(std::filesystem::symlink_status(StoreFile()).type(), std::filesystem::file_type::not_found);
    }
    EXPECT_EQ(m_Library.ReadFile("Preferences/preferences.json.damaged"), "{ first damage");
    PlayerPrefs::SetInt("fresh", 3);
    PlayerPrefs::Save();
    UserDefaults::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh", 0), 3);
}

TEST_F(PlayerPrefsTest, AFailedSaveIsReportedAndKeepsTheValuesForTheNextSave) {
    // A plain file where the store's folder must go.
    m_Library.WriteFile("Preferences", "in the way");
    PlayerPrefs::SetInt("level", 5);
    {
        LogCapture log;
        PlayerPrefs::Save();
        EXPECT_EQ(log.Count("Failed to save preferences to '" + StoreFile().string() + "': "), 1u);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 5);
    std::filesystem::remove(m_Library / "Preferences");
    PlayerPrefs::Save();
    UserDefaults::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 5);
}

} // namespace
