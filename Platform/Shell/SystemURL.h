#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// URLs as the platform's URL object sees them, and the desktop's handlers for them (xdg-open,
// xdg-mime). Any thread.

struct ParsedURL {
    std::string absolute;             // the whole text
    std::string scheme;               // before the first ":"
    std::string host;                 // of "//host" after the scheme, without user and port; may be empty
    std::optional<std::string> query; // after the first "?" up to any "#"; none without a "?"
};
// None for a text that is not a URL: no scheme, nothing after it, or a character a URL cannot hold
// unescaped (a space, a quote, a non-ASCII byte, ...).
std::optional<ParsedURL> ParseURL(std::string_view text);
// `text` as UTF-8 with every byte other than letters, digits and "-._~" written as "%XX".
std::string PercentEscape(std::string_view text);

// Hands the URL to the desktop's opener ("xdg-open" with the URL as its one argument, never through a
// shell) and does not wait for it. False when the opener could not be started (it is not installed).
bool OpenURLInSystem(const ParsedURL& url);
// Whether the desktop has a handler for the scheme ("xdg-mime query default x-scheme-handler/<scheme>"
// names one).
bool CanOpenURLScheme(std::string_view scheme);

// The programs these start, replaceable for tests. `wait` false: start it and answer 0 once it runs;
// true: wait for it and answer its exit status with its standard output in *output. -1 when the program
// could not be started.
using SystemProgramRunner = int (*)(const std::vector<std::string>& arguments, bool wait, std::string* output);
// Null gives the real runner back.
void SetSystemProgramRunner(SystemProgramRunner runner);
