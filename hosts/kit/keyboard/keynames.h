// Keys by name, as scripts write them and recordings name them: a key of the US keyboard with
// any of the modifiers Shift, Ctrl and Alt before it ("Enter", "F5", "C", "Ctrl-C",
// "Shift-Tab", "Alt-X", "Ctrl-Break"). What a name enters is what the PC keyboard rules make
// of that key pressed in the window, so a script and a real keyboard give the same codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/kit/keyboard/keyaction.h"
#include "hosts/kit/keyboard/pckeys.h"

// What pressing the key Name asks for, as the PC keyboard rules have it: nothing when the name
// is unknown; an empty list when the combination enters nothing (Ctrl-Up, Break without Ctrl).
// Names and modifiers are case-insensitive; the keys are Enter, Esc, Backspace, Tab, Space,
// Left, Right, Up, Down, Home, End, PgUp, PgDn, Insert, Delete, F1..F12, Break (the Pause key),
// PrintScreen, and each typing key by its unshifted US character (A..Z, 0..9, - = [ ] \ ; ' `
// , . /); also by the names browsers and X give them (Escape, Return, PageUp, PageDown, Ins,
// Del, Pause, Print, ArrowLeft, ArrowRight, ArrowUp, ArrowDown), with Control- for Ctrl-.
std::optional<std::vector<KeyAction>> KeyActionsForName(std::string_view name);

// The simplest name whose key press enters exactly Key ("Enter", "Ctrl-C", "Shift-3"): a key
// alone before one with Shift, then Ctrl, then Alt; empty when no name enters it.
std::string KeyNameFor(PcKey key);

// The keys' own names, the ones KeyNameFor gives: the keys known by a word ("Enter", "F1",
// "PrintScreen") in the order of the keyboard's rows, then the typing keys by their unshifted
// US character ("A" to "Z", "0" to "9", "-", ...).
std::vector<std::string> KeyNames();

// The other names a key may be given (the browser's and X's: "Escape", "Return"), each with
// the key's own name.
std::vector<std::pair<std::string, std::string>> OtherKeyNames();

// The modifiers a name may start with, each with its own name ("Control" is "Ctrl").
std::vector<std::pair<std::string, std::string>> ModifierNames();
