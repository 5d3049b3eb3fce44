// File names as the hosts hold them, UTF-8 text (what a command line, a script and a message
// carry), and as the system takes them, std::filesystem's paths: the same bytes on POSIX, UTF-16
// on Windows, converted here (never through the code page the C library would use there, which
// loses every name outside it). On Windows a byte that is no part of UTF-8 becomes U+FFFD, the
// replacement character, as no name there can hold it; nothing here throws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The path the UTF-8 text Name names.
std::filesystem::path FilePath(std::string_view name);

// Path as UTF-8 text, for messages and for the calls that take a name as text.
std::string PathText(const std::filesystem::path& path);

// Whether A and B are the same name as the system's file systems compare names: the same bytes
// on POSIX; on Windows, whose file systems keep a name in the case it was given but find it in
// any, the same characters in either case.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b);
