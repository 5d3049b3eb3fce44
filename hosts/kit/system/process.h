// What the process was started with, as UTF-8 text: its command line's arguments, the
// environment's variables and the folder of its executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Makes Argc and Argv the command line's arguments in UTF-8: on POSIX they are that already; on
// Windows the C library's come through the code page, which loses every character outside it,
// and they are taken again from the system's wide command line.
void TakeUtf8Arguments(int& argc, char**& argv);

// The environment variable Name's value; nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// The folder the running executable is in (through /proc/self/exe; GetModuleFileNameW); empty
// when it cannot be told.
std::filesystem::path ExecutableFolder();
