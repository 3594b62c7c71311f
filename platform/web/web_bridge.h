// The page's side of the web front end (web_library.js): what the program
// asks of the page's canvas, full screen and Web Audio.
#pragma once

#include <cstdint>

extern "C" {
// The picture of the most recent scan-out, RGBA; the page paints it at its
// next display refresh.
void vex_present(const uint8_t* rgba, int width, int height);
// The text screen's lines (UTF-8, one per line) and its cells' attributes
// (80×25, row by row) whenever they change.
void vex_text_lines(const char* utf8, const uint8_t* attributes);
// Whether the page is hidden (another tab, a minimised window).
int vex_page_hidden();
void vex_toggle_full_screen();
// A key press: the user gesture a browser needs before it plays audio.
void vex_user_gesture();
// The program ended with this status; the page offers a new start.
void vex_program_ended(int status);

// Web Audio. open: starts a stereo float output fed by vex_audio_write and
// pumped through vex_audio_pump(host); 0 when the browser has no Web Audio.
int vex_audio_available();
int vex_audio_open(void* host);
// 0 while the output starts, 1 running, -1 failed or gone.
int vex_audio_state();
double vex_audio_rate();
double vex_audio_latency_s();
// Interleaved stereo frames, appended to what the output plays.
void vex_audio_write(const float* samples, int frames);
// Where the output stands: out[0] the stream frame that plays at output
// time out[1] seconds, out[2] the frames queued after it, out[3] the
// output's time now.
void vex_audio_position(double* out);
// Drops what is queued (the module stopped).
void vex_audio_clear();
// Closes the output; the page lets its audio context rest until an output
// opens again (a running context keeps the browser's audio threads busy
// even in silence).
void vex_audio_close();
// No output will be opened ("No Sound"): the page lets its audio context,
// made at the first key, rest.
void vex_audio_rest();
}
