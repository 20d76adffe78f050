#pragma once

// The native ends of the script-facing game-centre platform's internal calls
// ("RododOzavud.SocialPlatforms.GameCenter.GameCenterPlatform::" and "...GcLeaderboard::"); the bindings'
// table registers them.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/ScriptingApi/ScriptSide/GameCenterPlatform.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace GameCenterBindings {

using RododOzavud::SocialPlatforms::GameCenter::GcLeaderboard;
using Texts = System::ArrayOf<System::String*>;

// Sign-in and players.
void Internal_Authenticate();
ScriptBool Internal_Authenticated();
System::String* Internal_UserName();
System::String* Internal_UserID();
ScriptBool Internal_Underage();
System::Object* Internal_UserImage();
void Internal_LoadFriends();
void Internal_LoadUsers(Texts* userIDs);

// Achievements, scores and views.
void Internal_LoadAchievementDescriptions();
void Internal_LoadAchievements();
void Internal_ReportProgress(System::String* id, double progress);
void Internal_ResetAllAchievements();
void Internal_ShowDefaultAchievementBanner(ScriptBool value);
void Internal_ReportScore(int64_t score, System::String* category);
void Internal_LoadScores(System::String* category);
void Internal_ShowAchievementsUI();
void Internal_ShowLeaderboardUI();
void Internal_ShowSpecificLeaderboardUI(System::String* leaderboardID, int32_t timeScope);

// GcLeaderboard.
void GcLeaderboard_Internal_LoadScores(GcLeaderboard* self, System::String* category, int32_t from, int32_t count,
                                       int32_t playerScope, int32_t timeScope);
void GcLeaderboard_Internal_LoadScoresWithUsers(GcLeaderboard* self, System::String* category, int32_t timeScope,
                                                Texts* userIDs);
ScriptBool GcLeaderboard_Loading(GcLeaderboard* self);
void GcLeaderboard_Dispose(GcLeaderboard* self);

} // namespace GameCenterBindings
