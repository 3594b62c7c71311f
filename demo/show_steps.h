// The steps the scene script is written in, each one procedure of a unit
// applied to the program's state, so that the script reads as its table.
#pragma once

#include <cstdint>
#include <string_view>

#include "demo/program.h"

namespace demo {

void StepStarfield(Program& s);
void FadeTowardTarget(Program& s, uint8_t step);
void FlashWhite(Program& s);
void FadeToBlackStep(Program& s);
void ReadPlayInfo(Program& s);
void BeatFlash(Program& s);
void DrawBeatWord(Program& s, std::string_view text, uint8_t n);
void SelectFaceSprite1(Program& s);
void SelectFaceSprite2(Program& s);
void SelectFaceSprite3(Program& s);
void SelectFaceSprite4(Program& s);
void OrbitSprite1(Program& s);
void OrbitSprite2(Program& s);
void OrbitSprite3(Program& s);
void OrbitSprite4(Program& s);
void DrawGroupLogo(Program& s, int16_t x, int16_t y);
void DrawTitleLogo(Program& s, int16_t x, int16_t y);
void DrawPackSprite(Program& s);
void DrawPhoto(Program& s);
void DrawPhotoWithPalette(Program& s);
void ShakeText(Program& s, int16_t x, int16_t y, std::string_view text, uint8_t colour);
void PresentFrame(Program& s);

}  // namespace demo
