// The script language as the runner's --help and manual page tell it: its commands with the
// rules of its lines and its limits, and the table of what each key name enters, both made
// from the language's own names and limits, so that what they say is what the parser takes.
#pragma once

#include "hosts/kit/options/options.h"

// The commands, one item each ("type TEXT", "key NAME", ...): the part SCRIPT_COMMANDS.
HelpSection ScriptCommandsHelp();

// Every key name with what it enters alone and with Shift, Ctrl and Alt, as character code and
// scan code: the part KEY_TABLE, a table of the manual page alone.
HelpSection KeyTableHelp();
