// Running programs on the headless host for tests, and screens drawn to be expected.
#include "tests/testkit/playkit.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/graph.h"
#include "tests/testkit/pictures.h"

namespace {

// ScreenAfter hands its drawing to DrawingProgram, which takes no arguments, through gDraw and
// gets the picture back through gShot.
std::function<void()> gDraw;
PalettePng gShot;

void DrawingProgram() {
  StartGraphics();
  gDraw();
  gShot = TakeScreenShot();
}

}  // namespace

void StartGraphics() {
  int16_t driver = VGA, mode = VGAHi;
  InitGraph(driver, mode, ENTRYBOX_BUILD_DIR);
  if (driver != VGA) Halt(99);
}

ParsedScript ParseText(std::string_view script) {
  return ParseScript({reinterpret_cast<const uint8_t*>(script.data()), script.size()});
}

std::vector<ScriptStep> Steps(std::string_view script) {
  const ParsedScript parsed = ParseText(script);
  // The message is built only when the expectation fails, so parsed.error is dereferenced only
  // when it is set. The test goes on after a failure, with whatever steps were parsed.
  EXPECT_FALSE(parsed.error) << "line " << parsed.error->line << ": " << parsed.error->message;
  return parsed.steps;
}

PlayResult Play(std::string_view script, const std::function<void()>& program, size_t heapBytes) {
  return PlayScript(
      Steps(script), program, [](const ScriptStep&, const PalettePng&) { return true; }, heapBytes);
}

PlayResult Play(const std::function<void()>& program, size_t heapBytes) {
  return Play("wait 0\n", program, heapBytes);
}

ScriptedRun PlaySnaps(const std::vector<ScriptStep>& steps, const std::function<void()>& program,
                      size_t heapBytes) {
  ScriptedRun run;
  run.result = PlayScript(
      steps, program,
      [&run](const ScriptStep&, const PalettePng& shot) {
        // run is captured by reference and filled while PlayScript is still running, so it has to
        // be declared before the call.
        run.snaps.push_back(shot);
        return true;
      },
      heapBytes);
  return run;
}

std::vector<std::string> Events(const PlayResult& result) {
  std::vector<std::string> events;
  for (const TraceEvent& event : result.trace) events.push_back(event.what);
  return events;
}

int Count(const PlayResult& result, std::string_view what) {
  int n = 0;
  // The whole text has to match, not a part of it; each match adds 1.
  for (const TraceEvent& event : result.trace) n += event.what == what;
  return n;
}

PalettePng ScreenAfter(std::function<void()> draw) {
  gDraw = std::move(draw);
  // Cleared so that a run that halts before its screenshot gives an empty picture, not the one
  // left by an earlier call.
  gShot = {};
  const PlayResult result = Play("wait 1\n", DrawingProgram);
  // Drops what the drawing captured, such as PaintShadowed's reference to its text, once the run
  // no longer needs it.
  gDraw = nullptr;
  EXPECT_EQ(result.exitCode, 0);
  return gShot;
}

void DrawBackground() {
  SetFillStyle(WideDotFill, 3);
  Bar(0, 0, 639, 479);
  // The frame is drawn after the fill, so that it covers the dots along the edge.
  SetColor(3);
  Rectangle(0, 0, 639, 479);
}

PalettePng BackgroundScreen() {
  return ScreenAfter(DrawBackground);
}

void PaintShadowed(PalettePng& shot, const PString& text, uint16_t size, int x, int y,
                   uint8_t first, uint8_t second) {
  // Where the text's ink falls, relative to the point OutTextXY draws it at.
  const PalettePng drawn = ScreenAfter([&text, size] {
    SetTextStyle(SmallFont, HorizDir, size);
    SetColor(1);
    // Drawn 100 pixels in from both edges, so that ink left of the point or above it is found too,
    // as a negative offset. Ink at (103, 98) is kept as (3, -2).
    OutTextXY(100, 100, text);
  });
  std::vector<std::pair<int, int>> ink;
  for (int py = 0; py < drawn.height; ++py) {
    for (int px = 0; px < drawn.width; ++px) {
      if (At(drawn, px, py) == 1) ink.emplace_back(px - 100, py - 100);
    }
  }
  EXPECT_FALSE(ink.empty()) << "'" << text.Str() << "' draws nothing";
  for (const auto& [dx, dy] : ink) Paint(shot, x + dx, y + dy, first);
  // A second loop, not a second Paint in the first one: where the copies overlap, the second
  // colour must win, and a later pixel in the first colour would otherwise cover it.
  for (const auto& [dx, dy] : ink) Paint(shot, x + 1 + dx, y + 1 + dy, second);
}
