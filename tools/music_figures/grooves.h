// music_figures --grooves MODULE: the module rendered as the show plays it
// (the show's player settings), all four channels and each channel alone,
// measured per section with the BS.1770 meter.
#pragma once

namespace music_figures {

// Prints the table and the figures below it; returns false if the module
// cannot be read.
bool PrintGrooves(const char* module_path);

}  // namespace music_figures
