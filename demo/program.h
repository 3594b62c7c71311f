// The program object: every unit's state, owned in one place, on one
// virtual PC. Each test builds a fresh one.
#pragma once

#include <cstdint>
#include <string>

#include "demo/music_clock.h"
#include "effects/orbit.h"
#include "effects/palette_effects.h"
#include "effects/starfield.h"
#include "music/sound_kit.h"
#include "platform/core/pc.h"
#include "platform/core/runtime.h"
#include "text/shake_text.h"
#include "text/text_unit.h"
#include "video/catalogue.h"
#include "video/display.h"

namespace demo {

// The main program's own state.
struct MainState {
  std::string config_path;        // ConfigPath: the name the search found, or empty
  uint8_t run_flag = 0;           // RunFlag: 1 once the key wait began, 0 after Esc there
  uint8_t last_key = 0;           // LastKey
  music::ModuleHandle music_module = nullptr;
};

// The timeline's only state: the scene running (1..14, 0 before the show).
struct TimelineState {
  uint8_t scene = 0;
};

struct Program {
  explicit Program(platform::Pc& pc_in);
  // What an end without Shutdown (a sound error) leaves allocated goes back
  // to the heap here, as it would with the end of the process.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::Pc& pc;
  platform::Heap heap;
  platform::Random random;
  video::Display display;
  video::Pictures pictures;
  text::TextUnit text;
  text::Shaker shaker;
  effects::Starfield starfield;
  effects::PaletteEffects palette_effects;
  effects::Orbit orbit;
  music::SoundKitState sound;
  MusicClock clock;
  TimelineState timeline;
  MainState main;
};

// Runs the program from entry to its end and yields the exit status.
int RunProgram(Program& program);

}  // namespace demo
