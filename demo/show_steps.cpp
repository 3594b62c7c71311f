// Each step of the scene script bound to the unit that does it.
#include "demo/show_steps.h"

#include "demo/music_clock.h"
#include "effects/orbit.h"
#include "effects/palette_effects.h"
#include "effects/starfield.h"
#include "text/shake_text.h"
#include "text/text_unit.h"
#include "video/catalogue.h"

namespace demo {

void StepStarfield(Program& s) { effects::StepStarfield(s.starfield, s.display); }
void FadeTowardTarget(Program& s, uint8_t step) { effects::FadeTowardTarget(s.palette_effects, s.display, step); }
void FlashWhite(Program& s) { effects::FlashWhite(s.display); }
void FadeToBlackStep(Program& s) { effects::FadeToBlackStep(s.display); }

void ReadPlayInfo(Program& s) { ReadPlayInfo(s.clock, s.sound); }

// A fresh read, then a flash on a beat row. A beat row lasts several frames
// and every frame that sees it flashes again.
void BeatFlash(Program& s) {
  ReadPlayInfo(s);
  if (IsBeatRow(s.clock.play_info.song_row)) FlashWhite(s);
}

// The word is drawn on every call; it moves only on a beat row of the
// current snapshot, which this step does not refresh.
void DrawBeatWord(Program& s, std::string_view text, uint8_t n) {
  MoveBeatWordOnBeat(s.clock, s.random, n);
  text::SetTextCursor(s.text, s.clock.beat_word_position.x, s.clock.beat_word_position.y);
  text::SetGlyphColors(s.text, 159);
  text::DrawText(s.text, text, text::kModeFile8x8, video::FrameBuffer(s.display));
}

void SelectFaceSprite1(Program& s) { video::SelectFaceSprite1(s.pictures); }
void SelectFaceSprite2(Program& s) { video::SelectFaceSprite2(s.pictures); }
void SelectFaceSprite3(Program& s) { video::SelectFaceSprite3(s.pictures); }
void SelectFaceSprite4(Program& s) { video::SelectFaceSprite4(s.pictures); }
void OrbitSprite1(Program& s) { effects::OrbitSprite1(s.orbit, s.display, s.pictures); }
void OrbitSprite2(Program& s) { effects::OrbitSprite2(s.orbit, s.display, s.pictures); }
void OrbitSprite3(Program& s) { effects::OrbitSprite3(s.orbit, s.display, s.pictures); }
void OrbitSprite4(Program& s) { effects::OrbitSprite4(s.orbit, s.display, s.pictures); }

void DrawGroupLogo(Program& s, int16_t x, int16_t y) { video::DrawGroupLogo(s.display, s.pictures, x, y); }
void DrawTitleLogo(Program& s, int16_t x, int16_t y) { video::DrawTitleLogo(s.display, s.pictures, x, y); }
void DrawPackSprite(Program& s) { video::DrawPackSprite(s.display, s.pictures); }
void DrawPhoto(Program& s) { video::DrawPhoto(s.display, s.pictures); }
void DrawPhotoWithPalette(Program& s) { video::DrawPhotoWithPalette(s.display, s.pictures, s.palette_effects.target_palette); }

void ShakeText(Program& s, int16_t x, int16_t y, std::string_view text, uint8_t colour) {
  text::ShakeText(s.shaker, s.text, video::FrameBuffer(s.display), x, y, text, colour);
}

void PresentFrame(Program& s) { video::PresentFrame(s.display); }

}  // namespace demo
