// The parts of a program's manual page that its command line's table makes, in roff: the
// synopsis, the options with the rules of the command line, and each list after them (the
// keys, the script commands, the exit statuses, ...). The build fills them into the page's
// template (dist/manpage.cmake runs the program with --manual-roff), so that the manual page
// and --help say what the table says and cannot drift apart.
#pragma once

#include <string>
#include <string_view>

#include "hosts/kit/options/options.h"

// Every part, each after a line "@PART@" naming the template's line it stands for: @SYNOPSIS@,
// @OPTIONS@, then each section's part.
std::string ManualRoff(const CommandLine& line);

// Running text as roff that the formatter fills: a backslash and every hyphen escaped (a
// hyphen is typed as one, in options and key names alike), a character beyond ASCII (in UTF-8)
// as the escape of its code point ("\[u00E9]"), its line breaks as spaces.
std::string RoffText(std::string_view text);
