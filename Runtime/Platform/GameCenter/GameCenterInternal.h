#pragma once

// Helpers shared by the service's files; not for other areas.

#include "Platform/GameKit/GameKit.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <string>
#include <vector>

// A script string of the platform text; null for a null text.
System::String* GameCenterText(const GameKit::Text& text);
// The script strings as platform strings, in order; a null element becomes "".
std::vector<std::string> GameCenterIdentifiers(System::ArrayOf<System::String*>* identifiers);
// Whole seconds since 1970-01-01 00:00:00, truncated.
int32_t GameCenterSeconds(double seconds);
// The engine string of a script string argument ("" for null).
std::string GameCenterArgument(System::String* text);

void ResetGameCenterPlayersForTests();
void ResetGameCenterAchievementsForTests();
