// What the page (page.js) does for the browser host: the functions the host calls. Times are in
// milliseconds of the page's clock (performance.now()) unless they say otherwise.
#pragma once

#include <cstdint>

extern "C" {

// Finds the page's elements and starts listening to its keys, focus and size; in the test
// mode, takes the file the address leaves out off the program's disk (entrybox_disk_remove).
void entrybox_page_start();
// The page's clock.
double entrybox_now();
// Suspends the program for Ms; key events are handled meanwhile.
void entrybox_sleep(double ms);
// Suspends the program until a key event has been handled.
void entrybox_wait_for_key();

// Shows (On) or hides the canvas.
void entrybox_show_screen(int on);
// Puts the box (X, Y, W, H) of Rgba, the whole 640 x 480 screen as canvas pixels, on the canvas.
void entrybox_present(const uint32_t* rgba, int x, int y, int w, int h);
// Switches between the page and full screen.
void entrybox_toggle_fullscreen();
// What the screen says now, for a screen reader: its lines (UTF-8) joined by line breaks.
void entrybox_screen_text(const char* lines);

// Records a tone change at Micros on the program's clock (Hz 0: silence, -1: the BIOS beep).
void entrybox_tone_log(double micros, int hz);
// Plays Count samples from At on the audio clock (seconds).
void entrybox_audio_play(const float* samples, int count, double at);
// The audio clock now, in seconds.
double entrybox_audio_time();

// The program ended with Code.
void entrybox_ended(int code);

// The length in bytes of the test mode's script; -1 outside the test mode.
int entrybox_test_script_length();
// Copies the test mode's script, its bytes as the page's address gives them, to Into (as many
// as entrybox_test_script_length says).
void entrybox_test_script_bytes(char* into);
// The length in bytes of the script a replay plays (?replay= or #replay=); -1 when none is.
int entrybox_replay_script_length();
// Copies the replay's script, its bytes as the page's address gives them, to Into (as many as
// entrybox_replay_script_length says).
void entrybox_replay_script_bytes(char* into);
// Keeps the canvas as it is now as the test mode's or a replay's snap of Path.
void entrybox_snap(const char* path);
// The test mode's trace, as entrybox-play --trace writes it.
void entrybox_test_trace(const char* trace);
}
