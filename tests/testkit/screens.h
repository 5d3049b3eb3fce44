// Screen comparisons for tests: a whole screen or a region against what was expected, and a
// screen against a reviewed golden PNG in tests/golden/. A failing comparison writes the
// actual picture beside the expected one (build/test-screens/NAME.actual.png and
// NAME.expected.png) so the difference can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hosts/kit/screen/png.h"

// The standard 16 colours as PNG palette entries, for expected pictures built by a test.
std::vector<PngRgb> StandardPalette();

// Success when Actual and Expected have the same size and pixels; otherwise the count and the
// first few differing pixels, with both pictures written out under Name.
testing::AssertionResult SameScreen(const std::string& name, const PalettePng& actual,
                                    const PalettePng& expected);

// Whether ENTRYBOX_UPDATE_GOLDEN=1 is in the environment: golden files are then written from
// what the tests make instead of compared with it (to be reviewed and committed).
bool UpdatingGolden();

// Success when Actual equals tests/golden/NAME.png. When UpdatingGolden() the golden file is
// written from Actual instead.
testing::AssertionResult MatchesGolden(const std::string& name, const PalettePng& actual);
