// The show's script: fourteen scenes, each its own frame loop, in step with
// the song position (P) and row (R) of the last PlayInfo snapshot. The steps
// of every frame run in the order written; the order is part of the show
// (it decides which frames are presented, flashed and faded).
#include "demo/timeline.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "demo/music_clock.h"
#include "demo/startup.h"
#include "effects/orbit.h"
#include "effects/palette_effects.h"
#include "effects/starfield.h"
#include "text/shake_text.h"
#include "text/text_unit.h"
#include "video/catalogue.h"
#include "video/display.h"

namespace demo {
namespace {

using Condition = bool (*)(uint16_t p, uint16_t r);
using Action = void (*)(Program& program);

// One conditional draw: a procedure, a line of text at column x, row 96, or
// a beat word whose random column range comes from n.
struct ConditionalDraw {
  Condition holds;
  Action action;
  int16_t text_x;
  std::string_view text;
  uint8_t word_n;
};

constexpr ConditionalDraw Do(Condition holds, Action action) { return {holds, action, 0, {}, 0}; }
constexpr ConditionalDraw Line(Condition holds, int16_t x, std::string_view text) {
  return {holds, nullptr, x, text, 0};
}
constexpr ConditionalDraw Word(Condition holds, std::string_view text, uint8_t n) {
  return {holds, nullptr, 0, text, n};
}

// The line of the last scene, drawn in every frame.
constexpr std::string_view kEndingLine = "kravent";

// A fresh read, then a flash on a beat row. A beat row lasts several frames
// and every frame that sees it flashes again.
void BeatFlash(Program& program) {
  ReadPlayInfo(program.clock, program.sound);
  if (IsBeatRow(program.clock.play_info.song_row)) effects::FlashWhite(program.display);
}

// The word is drawn on every call; it moves only on a beat row of the
// current snapshot, which this step does not refresh.
void DrawBeatWord(Program& program, std::string_view text, uint8_t n) {
  MoveBeatWordOnBeat(program.clock, program.random, n);
  text::SetTextCursor(program.text, program.clock.beat_word_position.x, program.clock.beat_word_position.y);
  text::SetGlyphColors(program.text, 159);
  text::DrawText(program.text, text, text::kModeFile8x8, video::FrameBuffer(program.display));
}

// A trembling line on row 96 of the frame being composed.
void ShakeLine(Program& program, int16_t x, std::string_view text) {
  text::ShakeText(program.shaker, program.text, video::FrameBuffer(program.display), x, 96, text, 159);
}

// Texts are code page 437: "\x84" is ä, "\xEF" is ∩.
// clang-format off
constexpr std::array kOpeningDraws{
  Do  ([](uint16_t p, uint16_t r) { return p == 0 && r < 48; },           [](Program& program) { video::DrawGroupLogo(program.display, program.pictures, 84, 90); }),
  Line([](uint16_t p, uint16_t r) { return p == 1 && r < 16; },           132, "esitt\x84\x84"),
  Line([](uint16_t p, uint16_t r) { return p == 1 && 32 < r && r < 48; }, 108, "vorta\xEF" "99 demo"),
  Do  ([](uint16_t p, uint16_t)   { return p == 2; },                     [](Program& program) { video::DrawTitleLogo(program.display, program.pictures, 78, 90); }),
  Do  ([](uint16_t p, uint16_t r) { return p == 2 && r == 0; },           [](Program& program) { effects::FlashWhite(program.display); }),
  Line([](uint16_t p, uint16_t r) { return p == 3 && 16 < r && r < 48; }, 36,  "..mutta eih\x84n t\x84m\x84 ole acidia!"),
  Line([](uint16_t p, uint16_t r) { return p == 4 && r < 48; },           12,  "..no mutta johan kuulostaa paremmalta"),
  Line([](uint16_t p, uint16_t r) { return p == 5 && r < 15; },           52,  "koodi, musiikki, grafiikka:"),
  Line([](uint16_t p, uint16_t r) { return p == 5 && 16 < r && r < 48; }, 136, "tarnok"),
  Line([](uint16_t p, uint16_t r) { return p == 6 && r < 48; },           12,  "..mutta t\x84st\x84h\x84n silti puuttuu jotain"),
  Line([](uint16_t p, uint16_t r) { return p == 7 && r < 48; },           40,  "..nimitt\x84in aito happonaama!.."),
};
constexpr std::array kFirstFaceDraws{
  Word([](uint16_t p, uint16_t r) { return p >= 8 && r >= 4; },           "oLdSkOol!", 9),
};
constexpr std::array kFirstTextDraws{
  Line([](uint16_t p, uint16_t r) { return p == 10 && r < 16; },           16,  "oletteko muuten koskaan ajatelleet.."),
  Line([](uint16_t p, uint16_t r) { return p == 10 && 32 < r && r < 48; }, 40,  "..milt\x84 happokasvo n\x84ytt\x84isi.."),
  Line([](uint16_t p, uint16_t r) { return p == 11 && r < 48; },           169, ":n kanssa?"),
  Do  ([](uint16_t p, uint16_t r) { return p == 11 && r < 48; },           [](Program& program) { video::DrawPackSprite(program.display, program.pictures); }),
};
constexpr std::array kSecondFaceDraws{
  Word([](uint16_t p, uint16_t r) { return p >= 12 && r >= 4; },          "aCieED!", 7),
  Do  ([](uint16_t p, uint16_t)   { return p == 13; },                    BeatFlash),
};
constexpr std::array kSecondTextDraws{
  Line([](uint16_t p, uint16_t r) { return p == 14 && r < 48; },          8,   "t\x84h\x84nkin kokonaisuuteen voisi lis\x84t\x84.."),
  Line([](uint16_t p, uint16_t r) { return p == 15 && r < 48; },          68,  "..t\x84ysin aidot arskat.."),
};
constexpr std::array kThirdFaceDraws{
  Word([](uint16_t p, uint16_t r) { return p >= 16 && r >= 4; },          "oLdSkOol!", 9),
};
constexpr std::array kThirdTextDraws{
  Line([](uint16_t p, uint16_t r) { return p == 18 && r < 16; },           52,  "viel\x84 n\x84yt\x84mme acidnaaman.."),
  Line([](uint16_t p, uint16_t r) { return p == 18 && 32 < r && r < 48; }, 84,  "..ulkoavaruudesta.."),
  Line([](uint16_t p, uint16_t r) { return p == 19 && r < 16; },           80,  "..sek\x84 fanaattisen.."),
  Line([](uint16_t p, uint16_t r) { return p == 19 && 32 < r && r < 48; }, 56,  "..acid-aatteen kannattajan"),
};
constexpr std::array kFourthFaceDraws{
  // P >= 8, not 20: always true here, kept as the show has it.
  Word([](uint16_t p, uint16_t r) { return p >= 8 && r >= 4; },           "aCiDHuMiS!", 10),
};
constexpr std::array kPhotoCreditDraws{
  Line([](uint16_t p, uint16_t r) { return p == 23 && r < 3; },  132, "kravent"),
  Line([](uint16_t, uint16_t r)   { return 4 < r && r < 11; },   128, "vexilune"),
  Line([](uint16_t, uint16_t r)   { return 12 < r && r < 19; },  136, "tarnok"),
  Line([](uint16_t, uint16_t r)   { return 20 < r && r < 27; },  128, "vorta\xEF" "99"),
  Line([](uint16_t, uint16_t r)   { return 28 < r && r < 35; },  136, "tarnok"),
  Line([](uint16_t, uint16_t r)   { return 36 < r && r < 43; },  128, "vexilune"),
  Line([](uint16_t, uint16_t r)   { return 44 < r && r < 51; },  132, "kravent"),
  Line([](uint16_t, uint16_t r)   { return 52 < r && r < 59; },  128, "vorta\xEF" "99"),
  Line([](uint16_t, uint16_t r)   { return r > 60; },            132, "kravent"),
};
// clang-format on

uint16_t P(const Program& program) { return program.clock.play_info.song_position; }
uint16_t R(const Program& program) { return program.clock.play_info.song_row; }

// Every draw whose condition holds on the current snapshot, in table order.
void Draws(Program& program, std::span<const ConditionalDraw> draws) {
  for (const ConditionalDraw& draw : draws) {
    if (!draw.holds(P(program), R(program))) continue;
    if (draw.action != nullptr) {
      draw.action(program);
    } else if (draw.word_n != 0) {
      DrawBeatWord(program, draw.text, draw.word_n);
    } else {
      ShakeLine(program, draw.text_x, draw.text);
    }
  }
}

void EscTest(Program& program) {
  if (EscDown(program)) Shutdown(program);
}

// Scene 1: the exit test comes before the frame's read and presentation, so
// the frame that sees position 8 is left in the buffer for scene 2 to finish.
void Opening(Program& program) {
  while (true) {
    effects::StepStarfield(program.starfield, program.display);
    effects::FadeTowardTarget(program.palette_effects, program.display, 1);
    Draws(program, kOpeningDraws);
    if (P(program) == 8) return;
    ReadPlayInfo(program.clock, program.sound);
    video::PresentFrame(program.display);
    EscTest(program);
  }
}

// Scenes 4, 7, 10 and 12: stars only; Esc is seen before the presentation.
void Wait(Program& program, Condition exit) {
  while (true) {
    effects::StepStarfield(program.starfield, program.display);
    ReadPlayInfo(program.clock, program.sound);
    EscTest(program);
    video::PresentFrame(program.display);
    if (exit(P(program), R(program))) return;
  }
}

void FirstFace(Program& program) {
  video::SelectFaceSprite1(program.pictures);
  while (true) {
    effects::StepStarfield(program.starfield, program.display);
    effects::OrbitSprite1(program.orbit, program.display, program.pictures);
    Draws(program, kFirstFaceDraws);
    effects::FadeTowardTarget(program.palette_effects, program.display, 3);
    BeatFlash(program);  // after the fade: beat frames present full white
    video::PresentFrame(program.display);
    ReadPlayInfo(program.clock, program.sound);
    if (P(program) == 9 && R(program) == 60) return;
    EscTest(program);
  }
}

// Scenes 3, 6 and 9: a text scene flashes before its fade step.
void TextScene(Program& program, std::span<const ConditionalDraw> draws, Condition exit) {
  while (true) {
    effects::StepStarfield(program.starfield, program.display);
    Draws(program, draws);
    BeatFlash(program);
    effects::FadeTowardTarget(program.palette_effects, program.display, 3);
    ReadPlayInfo(program.clock, program.sound);
    video::PresentFrame(program.display);
    if (exit(P(program), R(program))) return;
    EscTest(program);
  }
}

// Scene 5 flashes only through its draws (in position 13).
void SecondFace(Program& program) {
  video::SelectFaceSprite2(program.pictures);
  while (true) {
    effects::StepStarfield(program.starfield, program.display);
    effects::OrbitSprite2(program.orbit, program.display, program.pictures);
    Draws(program, kSecondFaceDraws);
    effects::FadeTowardTarget(program.palette_effects, program.display, 3);
    ReadPlayInfo(program.clock, program.sound);
    video::PresentFrame(program.display);
    if (P(program) == 13 && R(program) == 60) return;
    EscTest(program);
  }
}

void ThirdFace(Program& program) {
  video::SelectFaceSprite3(program.pictures);
  while (true) {
    effects::StepStarfield(program.starfield, program.display);
    effects::OrbitSprite3(program.orbit, program.display, program.pictures);
    Draws(program, kThirdFaceDraws);
    BeatFlash(program);
    effects::FadeTowardTarget(program.palette_effects, program.display, 3);
    ReadPlayInfo(program.clock, program.sound);
    video::PresentFrame(program.display);
    if (P(program) == 17 && R(program) == 60) return;
    EscTest(program);
  }
}

// Scene 11 never flashes.
void FourthFace(Program& program) {
  video::SelectFaceSprite4(program.pictures);
  while (true) {
    effects::StepStarfield(program.starfield, program.display);
    effects::OrbitSprite4(program.orbit, program.display, program.pictures);
    Draws(program, kFourthFaceDraws);
    effects::FadeTowardTarget(program.palette_effects, program.display, 3);
    ReadPlayInfo(program.clock, program.sound);
    video::PresentFrame(program.display);
    if (P(program) == 22) return;
    EscTest(program);
  }
}

// Scene 13 reads first, so its draws follow the current row. No stars.
void PhotoCredits(Program& program) {
  video::DrawPhotoWithPalette(program.display, program.pictures, program.palette_effects.target_palette);
  while (true) {
    ReadPlayInfo(program.clock, program.sound);
    BeatFlash(program);
    effects::FadeTowardTarget(program.palette_effects, program.display, 3);
    video::DrawPhoto(program.display, program.pictures);
    Draws(program, kPhotoCreditDraws);
    video::PresentFrame(program.display);
    if (P(program) == 23 && R(program) == 44) return;
    EscTest(program);
  }
}

// Scene 14: in position 24 every frame also steps the palette to black.
void PhotoEnding(Program& program) {
  while (true) {
    video::DrawPhoto(program.display, program.pictures);
    effects::FadeTowardTarget(program.palette_effects, program.display, 3);
    ReadPlayInfo(program.clock, program.sound);
    ShakeLine(program, 132, kEndingLine);
    video::PresentFrame(program.display);
    if (P(program) == 24) effects::FadeToBlackStep(program.display);
    if (P(program) == 24 && R(program) == 24) return;
    EscTest(program);
  }
}

// The script, one scene a row: scene n runs until its exit, then n + 1 begins.
// clang-format off
constexpr std::array<Action, 14> kScenes{{
  /*  1 */ Opening,
  /*  2 */ FirstFace,
  /*  3 */ [](Program& program) { TextScene(program, kFirstTextDraws, [](uint16_t p, uint16_t r) { return p == 11 && r == 48; }); },
  /*  4 */ [](Program& program) { Wait(program, [](uint16_t p, uint16_t) { return p == 12; }); },
  /*  5 */ SecondFace,
  /*  6 */ [](Program& program) { TextScene(program, kSecondTextDraws, [](uint16_t p, uint16_t r) { return p == 15 && r == 48; }); },
  /*  7 */ [](Program& program) { Wait(program, [](uint16_t p, uint16_t) { return p == 16; }); },
  /*  8 */ ThirdFace,
  /*  9 */ [](Program& program) { TextScene(program, kThirdTextDraws, [](uint16_t p, uint16_t r) { return p == 19 && r == 48; }); },
  /* 10 */ [](Program& program) { Wait(program, [](uint16_t p, uint16_t) { return p == 20; }); },
  /* 11 */ FourthFace,
  /* 12 */ [](Program& program) { Wait(program, [](uint16_t, uint16_t r) { return r == 4; }); },
  /* 13 */ PhotoCredits,
  /* 14 */ PhotoEnding,
}};
// clang-format on

}  // namespace

void RunTimeline(Program& program) {
  for (std::size_t i = 0; i < kScenes.size(); ++i) {
    program.timeline.scene = static_cast<uint8_t>(i + 1);
    kScenes[i](program);
  }
  Shutdown(program);
}

std::vector<std::string_view> ShowTexts() {
  std::vector<std::string_view> texts{kEndingLine};
  auto add = [&texts](std::span<const ConditionalDraw> draws) {
    for (const ConditionalDraw& draw : draws) {
      if (!draw.text.empty()) texts.push_back(draw.text);
    }
  };
  add(kOpeningDraws), add(kFirstFaceDraws), add(kFirstTextDraws), add(kSecondFaceDraws), add(kSecondTextDraws);
  add(kThirdFaceDraws), add(kThirdTextDraws), add(kFourthFaceDraws), add(kPhotoCreditDraws);
  return texts;
}

}  // namespace demo
