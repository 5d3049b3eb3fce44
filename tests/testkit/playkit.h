// Running programs on the headless host for tests: scripts from text, runs with or without
// their snapshots, counts over a trace, and expected screens drawn by small programs of their
// own (the demo's background, shadowed text in the small font).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/screen/png.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptedhost.h"
#include "platform/dos.h"
#include "platform/pstring.h"

// Starts VGA graphics from the build directory, where the driver and the font are; halts with
// exit code 99 when they do not start.
void StartGraphics();

// Script parsed from its text.
ParsedScript ParseText(std::string_view script);

// The steps of Script, with a test failure naming the line when it does not parse.
std::vector<ScriptStep> Steps(std::string_view script);

// Runs Program under Script with a heap of HeapBytes; its snapshots are dropped.
PlayResult Play(std::string_view script, const std::function<void()>& program,
                size_t heapBytes = kDefaultHeapBytes);

// Runs Program with no keys, under one wait that never ends before the program does.
PlayResult Play(const std::function<void()>& program, size_t heapBytes = kDefaultHeapBytes);

// A run's result and the screens its snap steps took, in order.
struct ScriptedRun {
  PlayResult result;              // exit code, trace and final screen
  std::vector<PalettePng> snaps;  // one screen a snap step
};

// Runs Program under Steps with a heap of HeapBytes, keeping every snapshot.
ScriptedRun PlaySnaps(const std::vector<ScriptStep>& steps, const std::function<void()>& program,
                      size_t heapBytes = kDefaultHeapBytes);

// The event texts of a trace, in order.
std::vector<std::string> Events(const PlayResult& result);

// How many events of the trace are What.
int Count(const PlayResult& result, std::string_view what);

// The screen after Draw ran with graphics started (and a test failure if the run did not end
// with exit code 0).
PalettePng ScreenAfter(std::function<void()> draw);

// The demo's background: wide cyan dots over the whole screen inside a cyan frame.
void DrawBackground();

// The screen with only the demo's background on it.
PalettePng BackgroundScreen();

// Text in the small font at Size painted over Shot twice: in First at (X, Y), then in Second
// one pixel down and right, as found by drawing it (a test failure if it draws nothing).
void PaintShadowed(PalettePng& shot, const PString& text, uint16_t size, int x, int y,
                   uint8_t first, uint8_t second);
