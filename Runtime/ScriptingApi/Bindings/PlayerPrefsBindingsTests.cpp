#include "Runtime/ScriptingApi/Bindings/PlayerPrefsBindings.h"

#include "Platform/Shell/UserDefaults.h"
#include "Runtime/ScriptingApi/ScriptSide/PlayerPrefsApi.h"
#include "Tests/Support/PreferenceStoreScope.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

class PlayerPrefsApiTest : public ScriptingApiFixture {
protected:
    static std::string String(System::String* text) { return text != nullptr ? System::String::ToUtf8(text) : "null"; }

    TestSupport::PreferenceStoreScope m_Store;
};

TEST_F(PlayerPrefsApiTest, AValueReadsBackOnlyAsTheKindItWasStoredAs) {
    Api::PlayerPrefs::SetFloat(Text("k"), 1.5f);
    EXPECT_EQ(Api::PlayerPrefs::GetInt(Text("k"), 7), 7);
    EXPECT_EQ(Api::PlayerPrefs::GetFloat(Text("k"), 0.0f), 1.5f);
    EXPECT_EQ(String(Api::PlayerPrefs::GetString(Text("k"), Text("d"))), "d");

    Api::PlayerPrefs::SetInt(Text("n"), 3);
    EXPECT_EQ(Api::PlayerPrefs::GetInt(Text("n"), 0), 3);
    EXPECT_EQ(Api::PlayerPrefs::GetFloat(Text("n"), 0.25f), 0.25f);
    EXPECT_EQ(String(Api::PlayerPrefs::GetString(Text("n"), Text("d"))), "d");
    // The caller's default object itself, null included.
    System::String* fallback = Text("d");
    EXPECT_EQ(Api::PlayerPrefs::GetString(Text("n"), fallback), fallback);
    EXPECT_EQ(Api::PlayerPrefs::GetString(Text("n"), nullptr), nullptr);

    Api::PlayerPrefs::SetString(Text("s"), Text("text \xC3\xA9"));
    EXPECT_EQ(String(Api::PlayerPrefs::GetString(Text("s"))), "text \xC3\xA9");
    EXPECT_EQ(Api::PlayerPrefs::GetInt(Text("s"), -2), -2);

    // A missing key without a default is the empty string, not null.
    EXPECT_EQ(String(Api::PlayerPrefs::GetString(Text("missing"))), "");
}

TEST_F(PlayerPrefsApiTest, KeysNameTheSameEntryWithAtSignsAsUnderscores) {
    Api::PlayerPrefs::SetString(Text("a@b"), Text("v"));
    EXPECT_EQ(String(Api::PlayerPrefs::GetString(Text("a_b"))), "v");
    EXPECT_TRUE(Api::PlayerPrefs::HasKey(Text("a_b")));
    Api::PlayerPrefs::DeleteKey(Text("a_b"));
    EXPECT_FALSE(Api::PlayerPrefs::HasKey(Text("a@b")));
    Api::PlayerPrefs::DeleteKey(Text("never there"));

    // A null key is the empty text.
    Api::PlayerPrefs::SetInt(nullptr, 5);
    EXPECT_EQ(Api::PlayerPrefs::GetInt(Text(""), 0), 5);
}

TEST_F(PlayerPrefsApiTest, DeleteAllEmptiesTheWholeStoreAndSaveWritesIt) {
    Api::PlayerPrefs::SetInt(Text("mine"), 1);
    UserDefaults::SetString("written elsewhere", "x");
    ASSERT_TRUE(Api::PlayerPrefs::HasKey(Text("written elsewhere")));
    Api::PlayerPrefs::DeleteAll();
    EXPECT_FALSE(Api::PlayerPrefs::HasKey(Text("mine")));
    EXPECT_FALSE(Api::PlayerPrefs::HasKey(Text("written elsewhere")));

    Api::PlayerPrefs::SetFloat(Text("kept"), 2.0f);
    Api::PlayerPrefs::Save();
    EXPECT_TRUE(std::filesystem::exists(m_Store.StoreFile()));
    UserDefaults::ResetForTests();
    EXPECT_EQ(Api::PlayerPrefs::GetFloat(Text("kept"), 0.0f), 2.0f);
}

TEST_F(PlayerPrefsApiTest, TheStoreErrorCarriesItsFixedMessage) {
    EXPECT_EQ(Raised([] { ScriptRaise(new Api::PlayerPrefsStoreException()); }),
              "RododOzavud.PlayerPrefsStoreException: Could not store preference value");
}

} // namespace
