#pragma once

// The shell's folders (UTF-8), looked up on the first call and kept for the life of the process;
// callers must not free them. The first calls come from the main thread during start-up.
const char* ShellBundlePath();    // the application contents
const char* ShellDocumentsPath(); // the user's documents of the application
const char* ShellLibraryPath();   // the application's own state: the bundle cache, the preferences
const char* ShellCachesPath();    // caches the system may clear

// Marks the file as not to be backed up (the attribute "user.com.apple.MobileBackup" set to the
// single byte 1) or removes the mark. True on success; removing a mark that is not there, or a file
// system without user attributes, is a failure.
bool ShellSetExcludedFromBackup(const char* path, bool exclude);
