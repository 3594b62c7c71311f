// Palette flashes and fades: the step sequences, the 8-bit wrap, the retrace
// waits, and the capture of a loaded picture palette.
#include <gtest/gtest.h>

#include <vector>

#include "draw_support.h"
#include "effects/palette_effects.h"
#include "video/pcx.h"

namespace {

using platform::Rgb6;

struct PaletteEffectsTest : ::testing::Test {
  void SetAll(Rgb6 colour) {
    // The counter is an int because a uint8_t would wrap at 255 and never end the loop.
    for (int i = 0; i < 256; ++i) {
      video::WritePaletteEntry(rig.display, static_cast<uint8_t>(i), colour.red, colour.green, colour.blue);
    }
  }
  // The values one component takes over `calls` fades from `start`.
  std::vector<int> RedSequence(uint8_t start, uint8_t target, uint8_t step, int calls) {
    // Sets both the target and the start of entry 40, so sequences run one after another on the
    // same fixture don't affect each other. The fade covers the whole palette, but only this
    // entry's red is recorded.
    effects.target_palette[40] = {target, 0, 0};
    video::WritePaletteEntry(rig.display, 40, start, 0, 0);
    std::vector<int> seen;
    for (int i = 0; i < calls; ++i) {
      effects::FadeTowardTarget(effects, rig.display, step);
      seen.push_back(video::ReadPaletteEntry(rig.display, 40).red);
    }
    return seen;
  }

  test_pcx::DisplayRig rig;
  effects::PaletteEffects effects;
};

// A component falls by the whole step while it is above its target, with no clamping: toward 10,
// 12 is still above and becomes 9, where it stays. Toward 0, 2 becomes 255, whose low six bits
// read back as 63.
TEST_F(PaletteEffectsTest, FadeStepSequences) {
  struct Case {
    const char* name;
    uint8_t start, target, step;
    std::vector<int> expected;
  } const cases[] = {
      {"step 3 toward 10 stops at 9", 63, 10, 3,
       {60, 57, 54, 51, 48, 45, 42, 39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 9, 9}},
      {"step 3 toward 12 lands on it", 63, 12, 3, {60, 57, 54, 51, 48, 45, 42, 39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 12}},
      {"2 - 3 wraps to 255, shown as 63, and falls again", 2, 0, 3, {63, 60, 57, 54}},
      {"at the target nothing moves", 20, 20, 3, {20, 20}},
      {"below the target nothing is raised", 5, 20, 1, {5, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RedSequence(c.start, c.target, c.step, static_cast<int>(c.expected.size())), c.expected) << c.name;
  }
  const std::vector<int> step1 = RedSequence(63, 10, 1, 60);
  // Index n holds the value after n + 1 calls, so index 51 is 63 - 52 = 11.
  EXPECT_EQ(step1[51], 11);
  EXPECT_EQ(step1[52], 10) << "step 1 reaches 10 after 53 calls";
  EXPECT_EQ(step1.back(), 10);
  EXPECT_EQ(RedSequence(63, 0, 3, 21).back(), 0) << "a target of 0 is reached after 21 calls";
}

TEST_F(PaletteEffectsTest, FadeComparesEachComponentWithItsOwnTarget) {
  for (int i = 0; i < 256; ++i) {
    // The three targets differ within most entries, so a mixed-up component shows: entry 10 gets
    // {10, 6, 53}.
    effects.target_palette[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 7) % 64),
                                 static_cast<uint8_t>(63 - i % 64)};
  }
  SetAll({63, 63, 63});
  // 63 calls are enough for the farthest target, 0, and step 1 cannot overshoot the nearer ones.
  for (int call = 0; call < 63; ++call) effects::FadeTowardTarget(effects, rig.display, 1);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(rig.pc.ReadPalette(static_cast<uint8_t>(i)), effects.target_palette[i]) << i;
  }
  // At the target every entry is written back unchanged.
  const auto before = rig.pc.Palette();
  // Step 3 would show a wrongly lowered component even more clearly than step 1.
  effects::FadeTowardTarget(effects, rig.display, 3);
  EXPECT_EQ(rig.pc.Palette(), before);
}

TEST_F(PaletteEffectsTest, FadeToBlackLowersByOneAndStopsAtZero) {
  struct Case {
    Rgb6 before, after;
  } const cases[] = {{{1, 0, 63}, {0, 0, 62}}, {{0, 0, 0}, {0, 0, 0}}, {{63, 63, 63}, {62, 62, 62}}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Rgb6 b = cases[i].before;
    video::WritePaletteEntry(rig.display, static_cast<uint8_t>(i), b.red, b.green, b.blue);
  }
  effects::FadeToBlackStep(rig.display);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rig.pc.ReadPalette(static_cast<uint8_t>(i)), cases[i].after) << i;
  }
  SetAll({63, 40, 1});
  // The component that starts at 1 reaches 0 on the first call and must hold there for the other
  // 62 without wrapping.
  for (int call = 0; call < 63; ++call) effects::FadeToBlackStep(rig.display);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(rig.pc.ReadPalette(static_cast<uint8_t>(i)), (Rgb6{0, 0, 0})) << i;
}

// FlashWhite and FadeToBlackStep each wait for one retrace and change the
// palette after it: the retrace they wait for still shows the old colours.
TEST_F(PaletteEffectsTest, FlashAndFadeToBlackWaitOneRetraceFirst) {
  struct Case {
    const char* name;
    void (*effect)(video::Display&);
    Rgb6 after;
  } const cases[] = {{"FlashWhite", effects::FlashWhite, {63, 63, 63}},
                     {"FadeToBlackStep", effects::FadeToBlackStep, {19, 19, 19}}};
  for (const Case& c : cases) {
    SetAll({20, 20, 20});
    std::vector<Rgb6> scanned;
    // Records the first and last entries at each scan-out. Exactly two old colours in the list
    // mean one retrace passed before either entry changed.
    rig.pc.SetScanOutObserver([&](platform::HeadlessPc& pc, uint64_t) {
      scanned.push_back(pc.ReadPalette(0));
      scanned.push_back(pc.ReadPalette(255));
    });
    const uint64_t frames_before = rig.pc.FramesScannedOut();
    c.effect(rig.display);
    EXPECT_EQ(rig.pc.FramesScannedOut() - frames_before, 1u) << c.name;
    EXPECT_EQ(scanned, (std::vector<Rgb6>{{20, 20, 20}, {20, 20, 20}})) << c.name;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(rig.pc.ReadPalette(static_cast<uint8_t>(i)), c.after) << c.name << i;
    // The observer holds a reference to this iteration's vector, so it must be removed before the
    // vector goes out of scope.
    rig.pc.SetScanOutObserver({});
  }
  const uint64_t frames_before = rig.pc.FramesScannedOut();
  effects::FadeTowardTarget(effects, rig.display, 3);
  EXPECT_EQ(rig.pc.FramesScannedOut(), frames_before) << "the fade toward the target does not wait";
}

TEST_F(PaletteEffectsTest, CaptureAfterAPaletteLoadHoldsTheFileBytesDividedBy4) {
  std::vector<uint8_t> bytes = test_pcx::Picture(1, 0, {0});
  test_pcx::AppendPalette(bytes, [](int i) { return std::tuple{255 - i, i, (i * 5) % 256}; });
  // The picture load leaves entry 255 alone, so these values must survive it and reach the
  // captured target.
  video::WritePaletteEntry(rig.display, 255, 7, 8, 9);
  // The flag 1 makes the drawer load the palette into the display, which the capture then reads.
  // Capturing first would store the old colours.
  video::DrawPicture(0, 0, bytes, rig.frame(), 1, rig.display);
  effects::CaptureTargetPalette(effects, rig.display);
  for (int i = 0; i < 255; ++i) {
    // Entry 100 has file bytes 155, 100 and 244, so its target is {38, 25, 61}.
    ASSERT_EQ(effects.target_palette[i],
              (Rgb6{static_cast<uint8_t>((255 - i) / 4), static_cast<uint8_t>(i / 4),
                    static_cast<uint8_t>(((i * 5) % 256) / 4)}))
        << i;
  }
  EXPECT_EQ(effects.target_palette[255], (Rgb6{7, 8, 9}));
}

}  // namespace
