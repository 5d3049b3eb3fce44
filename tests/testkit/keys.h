// Key actions as text for tests: a BIOS buffer entry as "code/scan" (the character code in
// decimal, the scan code in hexadecimal) and the others by name, so that a table of cases can
// say what a key must ask for.
#pragma once

#include <string>
#include <vector>

#include "hosts/kit/keyboard/keyaction.h"
#include "hosts/kit/keyboard/pckeys.h"

// Key as "code/scan", e.g. "97/1E" for a.
std::string Describe(const PcKey& key);

// Action as its entry's "code/scan", or "break", "toggle" (full screen) or "print".
std::string Describe(const KeyAction& action);

// Actions described one by one, separated by spaces; "" for none.
std::string Describe(const std::vector<KeyAction>& actions);
