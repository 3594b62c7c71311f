// The show's script: fourteen scenes, each its own frame loop, in step with
// the song position (P) and row (R) of the last PlayInfo snapshot. The steps
// of every frame run in the order written; the order is part of the show
// (it decides which frames are presented, flashed and faded).
#include "demo/timeline.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "demo/show_steps.h"
#include "demo/startup.h"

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

// Texts are code page 437: "\x84" is ä, "\xEF" is ∩.
// clang-format off
constexpr std::array kOpeningDraws{
  Do  ([](uint16_t p, uint16_t r) { return p == 0 && r < 48; },           [](Program& s) { DrawGroupLogo(s, 84, 90); }),
  Line([](uint16_t p, uint16_t r) { return p == 1 && r < 16; },           132, "esitt\x84\x84"),
  Line([](uint16_t p, uint16_t r) { return p == 1 && 32 < r && r < 48; }, 108, "vorta\xEF" "99 demo"),
  Do  ([](uint16_t p, uint16_t)   { return p == 2; },                     [](Program& s) { DrawTitleLogo(s, 78, 90); }),
  Do  ([](uint16_t p, uint16_t r) { return p == 2 && r == 0; },           [](Program& s) { FlashWhite(s); }),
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
  Do  ([](uint16_t p, uint16_t r) { return p == 11 && r < 48; },           [](Program& s) { DrawPackSprite(s); }),
};
constexpr std::array kSecondFaceDraws{
  Word([](uint16_t p, uint16_t r) { return p >= 12 && r >= 4; },          "aCieED!", 7),
  Do  ([](uint16_t p, uint16_t)   { return p == 13; },                    [](Program& s) { BeatFlash(s); }),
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

uint16_t P(const Program& s) { return s.clock.play_info.song_position; }
uint16_t R(const Program& s) { return s.clock.play_info.song_row; }

// Every draw whose condition holds on the current snapshot, in table order.
void Draws(Program& s, std::span<const ConditionalDraw> draws) {
  for (const ConditionalDraw& draw : draws) {
    if (!draw.holds(P(s), R(s))) continue;
    if (draw.action != nullptr) {
      draw.action(s);
    } else if (draw.word_n != 0) {
      DrawBeatWord(s, draw.text, draw.word_n);
    } else {
      ShakeText(s, draw.text_x, 96, draw.text, 159);
    }
  }
}

void EscTest(Program& s) {
  if (EscDown(s)) Shutdown(s);
}

// Scene 1: the exit test comes before the frame's read and presentation, so
// the frame that sees position 8 is left in the buffer for scene 2 to finish.
void Opening(Program& s) {
  while (true) {
    StepStarfield(s);
    FadeTowardTarget(s, 1);
    Draws(s, kOpeningDraws);
    if (P(s) == 8) return;
    ReadPlayInfo(s);
    PresentFrame(s);
    EscTest(s);
  }
}

// Scenes 4, 7, 10 and 12: stars only; Esc is seen before the presentation.
void Wait(Program& s, Condition exit) {
  while (true) {
    StepStarfield(s);
    ReadPlayInfo(s);
    EscTest(s);
    PresentFrame(s);
    if (exit(P(s), R(s))) return;
  }
}

void FirstFace(Program& s) {
  SelectFaceSprite1(s);
  while (true) {
    StepStarfield(s);
    OrbitSprite1(s);
    Draws(s, kFirstFaceDraws);
    FadeTowardTarget(s, 3);
    BeatFlash(s);  // after the fade: beat frames present full white
    PresentFrame(s);
    ReadPlayInfo(s);
    if (P(s) == 9 && R(s) == 60) return;
    EscTest(s);
  }
}

// Scenes 3, 6 and 9: a text scene flashes before its fade step.
void TextScene(Program& s, std::span<const ConditionalDraw> draws, Condition exit) {
  while (true) {
    StepStarfield(s);
    Draws(s, draws);
    BeatFlash(s);
    FadeTowardTarget(s, 3);
    ReadPlayInfo(s);
    PresentFrame(s);
    if (exit(P(s), R(s))) return;
    EscTest(s);
  }
}

// Scene 5 flashes only through its draws (in position 13).
void SecondFace(Program& s) {
  SelectFaceSprite2(s);
  while (true) {
    StepStarfield(s);
    OrbitSprite2(s);
    Draws(s, kSecondFaceDraws);
    FadeTowardTarget(s, 3);
    ReadPlayInfo(s);
    PresentFrame(s);
    if (P(s) == 13 && R(s) == 60) return;
    EscTest(s);
  }
}

void ThirdFace(Program& s) {
  SelectFaceSprite3(s);
  while (true) {
    StepStarfield(s);
    OrbitSprite3(s);
    Draws(s, kThirdFaceDraws);
    BeatFlash(s);
    FadeTowardTarget(s, 3);
    ReadPlayInfo(s);
    PresentFrame(s);
    if (P(s) == 17 && R(s) == 60) return;
    EscTest(s);
  }
}

// Scene 11 never flashes.
void FourthFace(Program& s) {
  SelectFaceSprite4(s);
  while (true) {
    StepStarfield(s);
    OrbitSprite4(s);
    Draws(s, kFourthFaceDraws);
    FadeTowardTarget(s, 3);
    ReadPlayInfo(s);
    PresentFrame(s);
    if (P(s) == 22) return;
    EscTest(s);
  }
}

// Scene 13 reads first, so its draws follow the current row. No stars.
void PhotoCredits(Program& s) {
  DrawPhotoWithPalette(s);
  while (true) {
    ReadPlayInfo(s);
    BeatFlash(s);
    FadeTowardTarget(s, 3);
    DrawPhoto(s);
    Draws(s, kPhotoCreditDraws);
    PresentFrame(s);
    if (P(s) == 23 && R(s) == 44) return;
    EscTest(s);
  }
}

// Scene 14: in position 24 every frame also steps the palette to black.
void PhotoEnding(Program& s) {
  while (true) {
    DrawPhoto(s);
    FadeTowardTarget(s, 3);
    ReadPlayInfo(s);
    ShakeText(s, 132, 96, kEndingLine, 159);
    PresentFrame(s);
    if (P(s) == 24) FadeToBlackStep(s);
    if (P(s) == 24 && R(s) == 24) return;
    EscTest(s);
  }
}

}  // namespace

void RunTimeline(Program& s) {
  auto scene = [&s](uint8_t number) { s.timeline.scene = number; };
  scene(1), Opening(s);
  scene(2), FirstFace(s);
  scene(3), TextScene(s, kFirstTextDraws, [](uint16_t p, uint16_t r) { return p == 11 && r == 48; });
  scene(4), Wait(s, [](uint16_t p, uint16_t) { return p == 12; });
  scene(5), SecondFace(s);
  scene(6), TextScene(s, kSecondTextDraws, [](uint16_t p, uint16_t r) { return p == 15 && r == 48; });
  scene(7), Wait(s, [](uint16_t p, uint16_t) { return p == 16; });
  scene(8), ThirdFace(s);
  scene(9), TextScene(s, kThirdTextDraws, [](uint16_t p, uint16_t r) { return p == 19 && r == 48; });
  scene(10), Wait(s, [](uint16_t p, uint16_t) { return p == 20; });
  scene(11), FourthFace(s);
  scene(12), Wait(s, [](uint16_t, uint16_t r) { return r == 4; });
  scene(13), PhotoCredits(s);
  scene(14), PhotoEnding(s);
  Shutdown(s);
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
