// The built-in 8 x 8 bitmap font: one glyph for each of the 256 codes of the PC character set.
// The glyphs are drawn in assets/font8x8.txt and compiled into the program at build time.
#pragma once

// Row r of character c is kFont8x8[c][r]; bit 7 is the leftmost pixel, a set bit is ink.
extern const unsigned char kFont8x8[256][8];
