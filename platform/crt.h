// The keyboard and speaker service the program calls: KeyPressed and ReadKey over the BIOS
// keyboard, with Ctrl-Break ending the program at the next poll or read, and Sound/NoSound.
#pragma once

#include <cstdint>

// True when a character is waiting, in the BIOS buffer or as a scan code still owed from a
// key without a character code; never waits, consumes nothing.
bool KeyPressed();
// The next character, waiting for one if none is there. A key without a character code comes
// as 0 and then, at the next call, its scan code.
unsigned char ReadKey();
// Starts a continuous speaker tone of Hz (0 is silence).
void Sound(uint16_t Hz);
// Stops the speaker.
void NoSound();

// Start-up state of the service: no scan code owed, speaker off.
void CrtReset();
