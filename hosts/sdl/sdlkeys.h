// SDL's key events as the PC keyboard rules take them: SDL's scancodes are HID usage codes, so
// the key passes as it is; the modifiers are put into the rules' own bits.
#pragma once

#include <SDL.h>

#include "hosts/kit/keyboard/pckeyboard.h"

// The key event of an SDL key's Keysym.
KeyEvent FromSdl(const SDL_Keysym& key);
