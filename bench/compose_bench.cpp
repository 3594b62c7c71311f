// What one frame of the show costs to compose: the stars, a face, the photo,
// a fade over the palette, a text line and the presentation, and the
// heaviest frame of them together.
#include <benchmark/benchmark.h>

#include "effects/orbit.h"
#include "effects/palette_effects.h"
#include "effects/starfield.h"
#include "platform/core/headless_pc.h"
#include "text/shake_text.h"
#include "text/text_unit.h"
#include "video/catalogue.h"
#include "video/display.h"

namespace {

// Every presented frame moves the virtual clock one refresh on; a benchmark
// presents far more frames than a show, so the headless time limit is lifted.
constexpr uint64_t kVirtualSecondsAllowed = 1'000'000'000;

// A display in graphics mode with the demo palette, a seeded field, the
// file font and the faces, as the show has them after start-up.
struct Stage {
  Stage() {
    pc.SetVirtualTimeLimit(kVirtualSecondsAllowed);
    display.pc = &pc;
    video::BuildRowOffsets(display);
    video::AllocateFrameBuffer(display, heap);
    video::SetGraphicsMode(display);
    text::TextInit(unit, pc);
    text::LoadFileFont(unit, heap, VEXILUNE_SOURCE_DIR "/assets/vexilune.fnt");
    effects::SeedStarfield(field, random, display, pictures);
    effects::CaptureTargetPalette(palette_effects, display);
    video::ClearSurface(0, video::FrameBuffer(display));
  }
  ~Stage() {
    text::ReleaseFileFont(unit, heap);
    video::ReleaseFrameBuffer(display, heap);
  }

  platform::HeadlessPc pc;
  platform::Heap heap;
  platform::Random random{1999};
  video::Display display;
  video::Pictures pictures;
  effects::Starfield field;
  effects::PaletteEffects palette_effects;
  effects::Orbit orbit;
  text::TextUnit unit;
  text::Shaker shaker;
};

void BM_StepStarfield(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    effects::StepStarfield(stage.field, stage.display);
    benchmark::DoNotOptimize(video::FrameBuffer(stage.display).data());
  }
}
BENCHMARK(BM_StepStarfield);

void BM_FaceDecode(benchmark::State& state) {
  Stage stage;
  video::SelectFaceSprite3(stage.pictures);
  for (auto _ : state) {
    effects::OrbitSprite3(stage.orbit, stage.display, stage.pictures);
    benchmark::DoNotOptimize(video::FrameBuffer(stage.display).data());
  }
}
BENCHMARK(BM_FaceDecode);

void BM_PhotoDecode(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    video::DrawPhoto(stage.display, stage.pictures);
    benchmark::DoNotOptimize(video::FrameBuffer(stage.display).data());
  }
}
BENCHMARK(BM_PhotoDecode);

void BM_FadeTowardTarget(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    // Restart from white now and then so the fade keeps writing changes.
    if (stage.pc.ReadPalette(1).red <= 1) {
      for (int i = 0; i < 256; ++i) video::WritePaletteEntry(stage.display, static_cast<uint8_t>(i), 63, 63, 63);
    }
    effects::FadeTowardTarget(stage.palette_effects, stage.display, 3);
  }
}
BENCHMARK(BM_FadeTowardTarget);

void BM_PresentFrame(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) video::PresentFrame(stage.display);
}
BENCHMARK(BM_PresentFrame);

void BM_ShakeText(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    text::ShakeText(stage.shaker, stage.unit, video::FrameBuffer(stage.display), 40, 150,
                    "t\x84ss\x84 ei ole mit\x84\x84n j\x84rke\x84", 159);
    benchmark::DoNotOptimize(video::FrameBuffer(stage.display).data());
  }
}
BENCHMARK(BM_ShakeText);

// Stars, a face, the beat word, a fade step and the presentation.
void BM_HeaviestFrame(benchmark::State& state) {
  Stage stage;
  video::SelectFaceSprite3(stage.pictures);
  for (auto _ : state) {
    effects::StepStarfield(stage.field, stage.display);
    effects::OrbitSprite3(stage.orbit, stage.display, stage.pictures);
    text::SetTextCursor(stage.unit, 120, 20);
    text::DrawText(stage.unit, "oLdSkOol!", text::kModeFile8x8, video::FrameBuffer(stage.display));
    text::ShakeText(stage.shaker, stage.unit, video::FrameBuffer(stage.display), 40, 150, "ei mit\x84\x84n", 159);
    effects::FadeTowardTarget(stage.palette_effects, stage.display, 3);
    video::PresentFrame(stage.display);
  }
}
BENCHMARK(BM_HeaviestFrame);

}  // namespace

BENCHMARK_MAIN();
