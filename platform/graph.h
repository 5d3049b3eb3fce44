// The graphics services: the kernel that the program draws through, with its global drawing
// state (colour, fill style, text style), the driver file EGAVGA.BGI and the stroked fonts
// (LITT.CHR and the rest) loaded from the directory InitGraph names.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

// Graphics drivers and the VGA's modes.
constexpr int16_t Detect = 0;  // find the adapter: a VGA, in its 640 x 480 mode
constexpr int16_t VGA = 9;     // the VGA driver in EGAVGA.BGI
constexpr int16_t VGAHi = 2;   // 640 x 480, 16 colours

// Result codes, as GraphResult reports them.
constexpr int16_t grOk = 0;                // no error
constexpr int16_t grNoInitGraph = -1;      // graphics not started
constexpr int16_t grNotDetected = -2;      // no graphics hardware (no display)
constexpr int16_t grFileNotFound = -3;     // driver file not found
constexpr int16_t grInvalidDriver = -4;    // driver file unusable
constexpr int16_t grNoLoadMem = -5;        // no heap for the driver
constexpr int16_t grFontNotFound = -8;     // font file not found
constexpr int16_t grNoFontMem = -9;        // no heap for the font
constexpr int16_t grInvalidMode = -10;     // the driver has no such mode
constexpr int16_t grError = -11;           // an argument out of range
constexpr int16_t grInvalidFont = -13;     // font file unusable
constexpr int16_t grInvalidFontNum = -14;  // no such font number

// Fill patterns for SetFillStyle.
constexpr uint16_t EmptyFill = 0;       // background colour
constexpr uint16_t SolidFill = 1;       // fill colour
constexpr uint16_t LineFill = 2;        // thick horizontal lines
constexpr uint16_t LtSlashFill = 3;     // thin rising diagonals
constexpr uint16_t SlashFill = 4;       // thick rising diagonals
constexpr uint16_t BkSlashFill = 5;     // thick falling diagonals
constexpr uint16_t LtBkSlashFill = 6;   // thin falling diagonals
constexpr uint16_t HatchFill = 7;       // a square grid
constexpr uint16_t XHatchFill = 8;      // a diagonal grid
constexpr uint16_t InterleaveFill = 9;  // interleaved pairs
constexpr uint16_t WideDotFill = 10;    // widely spaced dots
constexpr uint16_t CloseDotFill = 11;   // closely spaced dots

// Fonts and the text direction.
constexpr uint16_t DefaultFont = 0;  // the built-in 8 x 8 bitmap font
constexpr uint16_t SmallFont = 2;    // the small stroked font, LITT.CHR
constexpr uint16_t HorizDir = 0;     // left to right

// The PutImage mode: the saved rectangle replaces what is there. It is the only one.
constexpr uint16_t CopyPut = 0;

// Starts graphics: loads the driver for GraphDriver from PathToDriver (empty: the current
// directory) and sets GraphMode; on failure graphics stay off and GraphDriver holds the result.
void InitGraph(int16_t& GraphDriver, int16_t& GraphMode, const PString& PathToDriver);
// Leaves graphics: back to the text mode from before InitGraph, driver and fonts released.
void CloseGraph();
// The result of the last operation that reported one, then grOk again.
int16_t GraphResult();

// The colour of lines, outlines and text.
void SetColor(uint16_t Color);
// The pattern and colour Bar fills with.
void SetFillStyle(uint16_t Pattern, uint16_t Color);
// Selects font, direction and size for OutTextXY; a stroked font is loaded when first selected.
void SetTextStyle(uint16_t Font, uint16_t Direction, uint16_t CharSize);

// Fills the rectangle, corners included, in the fill style; no outline.
void Bar(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
// A one-pixel line in the drawing colour, both end points included.
void Line(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
// The outline of the rectangle as four lines.
void Rectangle(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
// Text in the drawing colour with its top-left corner at (X, Y).
void OutTextXY(int16_t X, int16_t Y, const PString& TextString);

// Bytes GetImage needs for the rectangle: ((X2 - X1 + 8) div 8) x 4 x (Y2 - Y1 + 1) + 6.
uint16_t ImageSize(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
// Saves the rectangle into BitMap (ImageSize bytes): a 6-byte header, then 4 bit planes a row.
void GetImage(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, void* BitMap);
// Draws a saved rectangle with its top-left corner at (X, Y) in place of what is there when
// BitBlt is CopyPut. Any other mode is refused: nothing is drawn and the result is grError,
// where a copy in its place would draw another picture than the one asked for, unannounced.
void PutImage(int16_t X, int16_t Y, const void* BitMap, uint16_t BitBlt);

// The kernel before InitGraph: nothing loaded, graphics off (the screen is left as it is).
void GraphReset();
