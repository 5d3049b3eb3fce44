// The demonstration: graphics on, dotted background, the entry box once, the result until
// Escape, graphics off.
#pragma once

// The program itself, from graphics start-up to the return to text mode.
void EntryBoxDemo();
