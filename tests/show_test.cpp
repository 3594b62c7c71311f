// The whole show on the headless PC with the real module: scenes in order at
// their song positions, what each frame shows, the flashes, the fade to
// black and the end; Esc in the scenes; a song that never reaches an exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "assets/pictures.h"
#include "demo/music_clock.h"
#include "demo/program.h"
#include "effects/starfield.h"
#include "mod_builder.h"
#include "platform/core/headless_pc.h"
#include "platform/player/headless_music.h"
#include "test_support.h"

namespace {

using platform::TypedKey;
constexpr TypedKey kSpace{' ', platform::scan::Space};

// What one scan-out showed, reduced to the features the checks need.
struct Frame {
  uint8_t scene = 0;
  bool graphics = false;
  uint16_t p = 0, r = 0;
  uint8_t entry0_red = 0;
  int nonzero = 0;
  int logo_in_group_box = 0, logo_outside_group_box = 0;
  int logo_in_title_box = 0;           // where only the title logo reaches
  int white_in_text_band = 0;        // 159 on rows 95..104
  int white_right_of_pack = 0;       // 159 on rows 95..104, columns 168 on
  int white_anywhere = 0;
  int pack_red = 0;                  // the pack's reds 96..111
  bool palette_black = false;
};

Frame Describe(const demo::Program& program, const platform::HeadlessPc& pc) {
  Frame f;
  f.scene = program.timeline.scene;
  f.graphics = pc.Mode() == platform::VideoMode::Graphics;
  f.p = program.clock.play_info.song_position;
  f.r = program.clock.play_info.song_row;
  f.entry0_red = pc.ReadPalette(0).red;
  f.palette_black = std::all_of(pc.Palette().begin(), pc.Palette().end(),
                                [](const platform::Rgb6& c) { return c == platform::Rgb6{}; });
  if (!f.graphics) return f;
  const auto memory = pc.DisplayMemory();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t c = memory[y * 320 + x];
      if (c == 0) continue;
      ++f.nonzero;
      const bool logo_grey = c >= 134 && c <= 155;
      const bool in_logo_rows = y >= 90 && y <= 109;
      if (logo_grey && in_logo_rows && x >= 84 && x <= 231) ++f.logo_in_group_box;
      if (logo_grey && !(in_logo_rows && x >= 84 && x <= 231)) ++f.logo_outside_group_box;
      if (logo_grey && in_logo_rows && ((x >= 78 && x < 84) || (x > 231 && x <= 242))) ++f.logo_in_title_box;
      if (c == 159) {
        ++f.white_anywhere;
        if (y >= 95 && y <= 104) {
          ++f.white_in_text_band;
          if (x >= 168) ++f.white_right_of_pack;
        }
      }
      if (c >= 96 && c <= 111) ++f.pack_red;
    }
  }
  return f;
}

// Runs the program in a scratch directory holding the data files. The
// observer may inject keys; it sees every scan-out.
template <typename Observer>
int RunShow(std::vector<Frame>& frames, std::vector<std::string>& lines, Observer observer,
            const std::function<void(const demo::Program&)>& after = {}) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, 1234};
  pc.ScheduleKeyStroke(600'000, kSpace);
  demo::Program program(pc);
  pc.SetScanOutObserver([&](platform::HeadlessPc& p, uint64_t) {
    frames.push_back(Describe(program, p));
    observer(program, p, frames);
  });
  const int status = demo::RunProgram(program);
  lines = pc.TextLinesUtf8();
  if (after) after(program);
  return status;
}

struct ShowFixture : ::testing::Test {
  ShowFixture() {
    test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig());
    test_support::CopyDataFiles(scratch.path());
  }
  test_support::ScratchDirectory scratch;
};

// A frame's content was drawn on a snapshot up to three scan-outs old: a
// condition that held on all of them must show, one that held on none must not.
template <typename Condition>
std::optional<bool> Expected(const std::vector<Frame>& frames, size_t i, Condition holds) {
  int yes = 0, no = 0;
  for (size_t k = (i >= 3 ? i - 3 : 0); k <= i; ++k) (holds(frames[k].p, frames[k].r) ? yes : no)++;
  if (no == 0) return true;
  if (yes == 0) return false;
  return std::nullopt;
}

TEST_F(ShowFixture, TheWholeShowFollowsItsScript) {
  std::vector<Frame> frames;
  std::vector<std::string> lines;
  std::array<platform::Rgb6, 256> target{};
  const int status = RunShow(
      frames, lines, [](const demo::Program&, platform::HeadlessPc&, std::vector<Frame>&) {},
      [&target](const demo::Program& program) { target = program.palette_effects.target_palette; });

  // The end: after row 24 of position 24, the goodbye and status 0.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"brak rules."});
  const Frame* last_graphics = nullptr;
  for (const Frame& f : frames) {
    if (f.graphics) last_graphics = &f;
  }
  ASSERT_NE(last_graphics, nullptr);
  EXPECT_EQ(last_graphics->p, 24);
  EXPECT_EQ(last_graphics->r, 24);

  // Scenes in order, each entered at its song position.
  struct Entry {
    int scene, position, min_row;
  } const entries[] = {{1, 0, 0},   {2, 8, 0},   {3, 9, 60},  {4, 11, 48},  {5, 12, 0},  {6, 13, 60}, {7, 15, 48},
                       {8, 16, 0},  {9, 17, 60}, {10, 19, 48}, {11, 20, 0}, {12, 22, 0}, {13, 22, 4}, {14, 23, 44}};
  int scene_seen = 0;
  for (const Frame& f : frames) {
    if (!f.graphics || f.scene == scene_seen) continue;
    ASSERT_EQ(f.scene, scene_seen + 1) << "scenes run in order, none skipped";
    scene_seen = f.scene;
    const Entry& e = entries[scene_seen - 1];
    if (scene_seen > 1) {
      EXPECT_EQ(f.p, e.position) << "scene " << scene_seen;
      EXPECT_GE(f.r, e.min_row) << "scene " << scene_seen;
    }
  }
  EXPECT_EQ(scene_seen, 14);

  // The first picture shown is the group logo over the stars, inside its box.
  const auto first = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.nonzero > 0; });
  ASSERT_NE(first, frames.end());
  EXPECT_GT(first->logo_in_group_box, 500);
  EXPECT_EQ(first->logo_outside_group_box, 0);

  // Scene 1's texts in their row ranges and nowhere else; the title logo in position 2.
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    if (!f.graphics || f.scene != 1) continue;
    const auto text = Expected(frames, i, [](uint16_t p, uint16_t r) {
      return (p == 1 && r < 16) || (p == 1 && r > 32 && r < 48) || (p == 3 && r > 16 && r < 48) ||
             (p == 4 && r < 48) || (p == 5 && r < 15) || (p == 5 && r > 16 && r < 48) || (p == 6 && r < 48) ||
             (p == 7 && r < 48);
    });
    if (text) {
      EXPECT_EQ(f.white_in_text_band > 0, *text) << "frame " << i << " P" << f.p << " R" << f.r;
    }
    EXPECT_EQ(f.white_anywhere, f.white_in_text_band) << "frame " << i;
    const auto title = Expected(frames, i, [](uint16_t p, uint16_t) { return p == 2; });
    if (title) {
      EXPECT_EQ(f.logo_in_title_box > 10, *title) << "frame " << i;
    }
  }

  // Scene 2: the beat word only from row 4.
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].graphics || frames[i].scene != 2) continue;
    const auto word = Expected(frames, i, [](uint16_t, uint16_t r) { return r >= 4; });
    if (word) {
      EXPECT_EQ(frames[i].white_anywhere > 0, *word) << "frame " << i << " R" << frames[i].r;
    }
  }

  // Scene 3: the pack and ":n kanssa?" together, in position 11 only.
  int pack_frames = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    if (!f.graphics || f.scene != 3) continue;
    const auto both = Expected(frames, i, [](uint16_t p, uint16_t r) { return p == 11 && r < 48; });
    if (!both) continue;
    EXPECT_EQ(f.pack_red > 0, *both) << "frame " << i;
    if (*both || f.p == 11) {
      EXPECT_EQ(f.white_right_of_pack > 0, *both) << "frame " << i;
    }
    if (*both) ++pack_frames;
  }
  EXPECT_GT(pack_frames, 300);

  // Flashes: a rise of entry 0 to white. Full white in scene 2, one fade step
  // lower where a text scene, the third face or the credits flash; none in
  // the scenes that never flash, nor in position 12.
  std::set<std::pair<int, int>> flashed_beats;
  for (size_t i = 1; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    if (!f.graphics || f.entry0_red <= frames[i - 1].entry0_red || f.entry0_red < 57) continue;
    const int beat_row = demo::IsBeatRow(f.r) ? f.r : f.r - 1;
    if (f.scene == 1) {
      EXPECT_TRUE(f.p == 0 || (f.p == 2 && f.r <= 1)) << "frame " << i;
      continue;
    }
    EXPECT_TRUE(demo::IsBeatRow(static_cast<uint16_t>(beat_row))) << "flash off the beat, frame " << i;
    flashed_beats.insert({f.p, beat_row});
    const std::set<int> never{4, 7, 10, 11, 12, 14};
    EXPECT_FALSE(never.count(f.scene)) << "scene " << int(f.scene) << " flashed, frame " << i;
    EXPECT_NE(f.p, 12) << "frame " << i;
    EXPECT_EQ(f.entry0_red, f.scene == 2 ? 63 : 60) << "scene " << int(f.scene) << ", frame " << i;
  }
  for (int p : {8, 10, 13, 14, 16, 18, 22}) {
    for (uint8_t beat : demo::kBeatRows) EXPECT_TRUE(flashed_beats.count({p, beat})) << "P" << p << " R" << int(beat);
  }

  // The finale fades toward the photo's palette and ends on black.
  const auto photo = assets::PhotoPicture();
  for (int i = 0; i < 255; ++i) {
    const uint8_t* rgb = photo.data() + photo.size() - 768 + 3 * i;
    EXPECT_EQ(target[i], (platform::Rgb6{uint8_t(rgb[0] / 4), uint8_t(rgb[1] / 4), uint8_t(rgb[2] / 4)})) << i;
  }
  EXPECT_TRUE(last_graphics->palette_black);
  for (const Frame& f : frames) {
    if (f.graphics && f.palette_black) {
      EXPECT_EQ(f.p, 24) << "black only in the last position";
    }
  }
}

// Esc held from a scan-out in the given scene: the program ends at the next
// Esc test, with no further retrace.
TEST_F(ShowFixture, EscHeldEndsTheShowInTheSceneItIsPressedIn) {
  for (int scene : {1, 2, 3, 4, 9, 12, 13, 14}) {
    std::vector<Frame> frames;
    std::vector<std::string> lines;
    std::optional<size_t> pressed_at;
    const int status = RunShow(frames, lines,
                               [&](const demo::Program& program, platform::HeadlessPc& pc, std::vector<Frame>& seen) {
                                 if (pressed_at || program.timeline.scene != scene) return;
                                 // Not on a beat row, where a flash adds a retrace wait.
                                 const uint16_t r = program.clock.play_info.song_row;
                                 if (demo::IsBeatRow(r) || demo::IsBeatRow(r - 1) || r == 0) return;
                                 pc.InjectKeyEvent(platform::scan::Esc, TypedKey{27, platform::scan::Esc});
                                 pressed_at = seen.size();
                               });
    EXPECT_EQ(status, 0) << "scene " << scene;
    EXPECT_EQ(lines, std::vector<std::string>{"brak rules."}) << "scene " << scene;
    ASSERT_TRUE(pressed_at) << "scene " << scene;
    EXPECT_EQ(frames.size(), *pressed_at) << "scene " << scene << ": retraces after Esc";
  }
}

// In a wait scene the frame in which Esc is seen is not presented: the
// screen keeps the stars of the step before.
TEST_F(ShowFixture, AWaitSceneDoesNotPresentTheFrameThatSeesEsc) {
  std::vector<Frame> frames;
  std::vector<std::string> lines;
  effects::Starfield at_press;
  bool pressed = false;
  std::vector<uint8_t> expected_screen(video::kSurfaceBytes), unpresented(video::kSurfaceBytes), screen;
  RunShow(
      frames, lines,
      [&](const demo::Program& program, platform::HeadlessPc& pc, std::vector<Frame>&) {
        if (pressed || program.timeline.scene != 4) return;
        at_press = program.starfield;  // the stars of the frame being presented now
        pc.InjectKeyEvent(platform::scan::Esc, TypedKey{27, platform::scan::Esc});
        pressed = true;
      },
      [&](const demo::Program& program) {
        const auto memory = program.pc.DisplayMemory();
        screen.assign(memory.begin(), memory.end());
        effects::DrawStars(at_press, program.display, video::Surface(expected_screen.data(), video::kSurfaceBytes));
        effects::DrawStars(program.starfield, program.display, video::Surface(unpresented.data(), video::kSurfaceBytes));
      });
  ASSERT_TRUE(pressed);
  EXPECT_EQ(screen, expected_screen) << "the screen shows the last presented stars";
  EXPECT_NE(screen, unpresented) << "the step of the frame that saw Esc ran but was not shown";
}

// A song that never reaches position 8 keeps the show in its first scene
// until Esc.
TEST_F(ShowFixture, ASongThatNeverReachesAnExitStaysInItsScene) {
  test_support::ModBuilder song;
  song.orders = {0, 1};
  song.cells.push_back({0, 0, 0, 428, 1, 0xF, 6});
  test_support::WriteFile(scratch.path() / "vexilune.mod", song.Build());
  std::vector<Frame> frames;
  std::vector<std::string> lines;
  const int status = RunShow(frames, lines, [](const demo::Program&, platform::HeadlessPc& pc, std::vector<Frame>& seen) {
    if (seen.size() == 60 * 70) pc.InjectKeyEvent(platform::scan::Esc, TypedKey{27, platform::scan::Esc});
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"brak rules."});
  std::set<int> positions;
  int opening_frames = 0;
  for (const Frame& f : frames) {
    if (!f.graphics || f.scene == 0) continue;  // scene 0: the opening flash
    EXPECT_EQ(f.scene, 1);
    positions.insert(f.p);
    ++opening_frames;
  }
  EXPECT_GT(opening_frames, 50 * 70);
  EXPECT_EQ(positions, (std::set<int>{0, 1})) << "the song loops over its two positions";
}

}  // namespace
