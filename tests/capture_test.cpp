// The capture: same seed, same log and audio; the log shows the scenes and
// the beat flashes where the show puts them; the claps under the flashes;
// the frame image, the PNG and WAV files and the command line's errors.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/media_files.h"
#include "capture/show_run.h"
#include "demo/program.h"
#include "mod_builder.h"
#include "platform/core/charset.h"
#include "platform/core/frame_image.h"
#include "platform/core/headless_pc.h"
#include "platform/core/retrace.h"
#include "platform/core/text_raster.h"
#include "platform/player/headless_music.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using capture::FrameRecord;
using capture::ShowRun;

constexpr uint32_t kSeed = 4242;
constexpr std::array<uint16_t, 8> kBeatRows{4, 12, 20, 28, 36, 44, 52, 60};

// SOUND.CFG for the audio output device: 44100 Hz, stereo, 16 bits.
std::vector<uint8_t> AudioConfig() { return {3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0xAC, 10, 0}; }

// A directory holding what the show reads, as the show's own run directory.
struct ShowDirectory {
  test_support::ScratchDirectory dir;
  ShowDirectory() {
    test_support::CopyDataFiles(dir.path());
    test_support::WriteFile(dir.path() / "SOUND.CFG", AudioConfig());
  }
};

// A flash frame: graphics with every palette component at 60 or more (full
// white, or white lowered by one fade step toward the target).
bool IsFlashFrame(const platform::Pc& pc) {
  if (pc.Mode() != platform::VideoMode::Graphics) return false;
  return std::all_of(pc.Palette().begin(), pc.Palette().end(), [](const platform::Rgb6& c) {
    return c.red >= 60 && c.green >= 60 && c.blue >= 60;
  });
}

struct SharedShow {
  ShowRun run;
  std::vector<bool> flashed;  // per frame
};

// One run shared by the tests that only read it.
const SharedShow& Shared() {
  static const SharedShow shared = [] {
    ShowDirectory show;
    SharedShow result;
    result.run = capture::RunShow(kSeed, [&](const platform::HeadlessPc& pc, const FrameRecord&) {
      result.flashed.push_back(IsFlashFrame(pc));
    });
    return result;
  }();
  return shared;
}
const ShowRun& SharedRun() { return Shared().run; }
const std::vector<bool>& Flashed() { return Shared().flashed; }

bool IsBeatRow(uint16_t row) { return std::find(kBeatRows.begin(), kBeatRows.end(), row) != kBeatRows.end(); }

// High-frequency energy of each video frame's audio: the sum of squared
// first differences of the mono mix, which the claps dominate and the kick
// and the bass hardly reach.
std::vector<double> FrameBrightness(const ShowRun& run) {
  const auto* samples = reinterpret_cast<const int16_t*>(run.audio.bytes.data());
  std::vector<double> energy;
  double previous = 0;
  for (std::size_t k = 0; k + 1 < run.frame_samples.size(); ++k) {
    double sum = 0;
    for (uint64_t s = run.frame_samples[k]; s < run.frame_samples[k + 1]; ++s) {
      const double mono = (samples[2 * s] + samples[2 * s + 1]) / 2.0;
      sum += (mono - previous) * (mono - previous);
      previous = mono;
    }
    energy.push_back(sum);
  }
  return energy;
}

// Positions and rows as the log has them.
using Place = std::pair<uint16_t, uint16_t>;

// The first frame whose scan-out heard each (position, row).
std::map<Place, uint64_t> FirstFrameOf(const ShowRun& run) {
  std::map<Place, uint64_t> first;
  for (const FrameRecord& r : run.frames) {
    if (r.mode == platform::VideoMode::Graphics) first.emplace(Place{r.position, r.row}, r.frame);
  }
  return first;
}

// The beat rows the show flashes on, by its script: the first face scene
// (8–9), the text scenes (10–11, 14–15, 18–19, each up to row 48 of its
// second position), the second face in 13, the third face (16–17) and the
// photo credits (22 from row 4, 23 up to row 44). Where a scene's exit row
// is a beat row of a flashing position (13:60, 17:60), whether its last
// frame flashes depends on when in the frame the row began: not listed.
const std::array<Place, 2> kMaybeFlashBeats{{{13, 60}, {17, 60}}};
std::set<Place> ExpectedFlashBeats() {
  std::set<Place> beats;
  auto add = [&](uint16_t position, uint16_t from_row, uint16_t to_row) {
    for (uint16_t row : kBeatRows) {
      if (row >= from_row && row <= to_row) beats.insert({position, row});
    }
  };
  for (uint16_t p : {8, 9, 10, 14, 16, 18}) add(p, 0, 63);
  for (uint16_t p : {13, 17}) add(p, 0, 59);
  for (uint16_t p : {11, 15, 19}) add(p, 0, 47);
  add(22, 4, 63);
  add(23, 0, 44);
  return beats;
}

TEST(CaptureShow, SameSeedSameLogAndAudioOtherSeedOtherPictures) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const ShowRun& first = SharedRun();
  ShowDirectory show;
  const ShowRun again = capture::RunShow(kSeed, {});
  ASSERT_EQ(again.frames.size(), first.frames.size());
  for (std::size_t k = 0; k < first.frames.size(); ++k) {
    ASSERT_EQ(capture::FrameLogLine(again.frames[k]), capture::FrameLogLine(first.frames[k])) << "frame " << k;
  }
  EXPECT_TRUE(again.audio.bytes == first.audio.bytes);
  EXPECT_EQ(again.frame_samples, first.frame_samples);

  // The seed moves the beat words about; the music does not hear it.
  const ShowRun other = capture::RunShow(kSeed + 1, {});
  ASSERT_EQ(other.frames.size(), first.frames.size());
  std::size_t differing = 0;
  for (std::size_t k = 0; k < first.frames.size(); ++k) {
    differing += other.frames[k].display_crc32 != first.frames[k].display_crc32;
  }
  EXPECT_GT(differing, 1000u);
  EXPECT_TRUE(other.audio.bytes == first.audio.bytes);
}

TEST(CaptureShow, LogFollowsTheShowFromTitleToGoodbye) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const ShowRun& run = SharedRun();
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(run.stopped_by_capture);
  // One frame per retrace, on the 70.086 Hz clock.
  for (std::size_t k = 1; k < run.frames.size(); ++k) {
    ASSERT_EQ(run.frames[k].retrace, run.frames[k - 1].retrace + 1) << "frame " << k;
    ASSERT_EQ(run.frames[k].time_ns, platform::retrace::StartNs(run.frames[k].retrace));
  }
  // Title screen in text mode until Space, the show in graphics, then the
  // goodbye screen held for the tail.
  const auto graphics_begin = std::find_if(run.frames.begin(), run.frames.end(),
                                           [](const FrameRecord& r) { return r.mode == platform::VideoMode::Graphics; });
  ASSERT_NE(graphics_begin, run.frames.end());
  EXPECT_GE(graphics_begin->time_ns, capture::kSpaceAtUs * 1000);
  EXPECT_LT(graphics_begin->time_ns, capture::kSpaceAtUs * 1000 + 20'000'000);
  const auto graphics_end = std::find_if(graphics_begin, run.frames.end(),
                                         [](const FrameRecord& r) { return r.mode == platform::VideoMode::Text; });
  ASSERT_NE(graphics_end, run.frames.end());
  const FrameRecord& last_graphics = *(graphics_end - 1);
  EXPECT_EQ(last_graphics.position, 24);
  EXPECT_GE(last_graphics.row, 24);
  EXPECT_LE(last_graphics.row, 25);
  EXPECT_TRUE(std::all_of(graphics_end, run.frames.end(),
                          [](const FrameRecord& r) { return r.mode == platform::VideoMode::Text; }));
  EXPECT_NEAR(static_cast<double>(run.frames.end() - graphics_end), capture::kTailDelayMs * platform::retrace::kHz / 1000, 1.0);
  // Every row of the song is heard by some frame, in order.
  const std::map<Place, uint64_t> first = FirstFrameOf(run);
  for (uint16_t p = 0; p < 24; ++p) {
    for (uint16_t r = 0; r < 64; ++r) EXPECT_TRUE(first.count({p, r})) << p << ":" << r;
  }
}

// Flash frames on the beat rows of the flashing scenes and nowhere else but
// the opening flash (already one fade step down when first shown) and row 0
// of position 2 (full white, then fading);
// full white (63) where the flash comes after the fade (the first face), one
// fade step lower elsewhere.
TEST(CaptureShow, FlashesLandOnTheBeatRowsOfTheFlashingScenes) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const ShowRun& run = SharedRun();
  const uint32_t white = capture::WhitePaletteCrc32();
  std::set<Place> flashed_beats;
  std::set<Place> full_white_beats;
  bool full_white_at_row_0_of_2 = false;
  for (const FrameRecord& r : run.frames) {
    if (!Flashed()[r.frame]) continue;
    if ((r.position == 0 || r.position == 2) && r.row <= 1) {
      full_white_at_row_0_of_2 |= r.position == 2 && r.row == 0 && r.palette_crc32 == white;
      continue;
    }
    // The log hears the row at scan-out, a moment after the show read it.
    const uint16_t beat = IsBeatRow(r.row) ? r.row : static_cast<uint16_t>(r.row - 1);
    ASSERT_TRUE(IsBeatRow(beat)) << "flash off the beat at " << r.position << ":" << r.row;
    flashed_beats.insert({r.position, beat});
    if (r.palette_crc32 == white) full_white_beats.insert({r.position, beat});
  }
  EXPECT_TRUE(full_white_at_row_0_of_2);
  for (const Place& edge : kMaybeFlashBeats) flashed_beats.erase(edge);
  EXPECT_EQ(flashed_beats, ExpectedFlashBeats());
  std::set<Place> first_face_beats;
  for (const Place& beat : ExpectedFlashBeats()) {
    if (beat.first == 8 || (beat.first == 9 && beat.second < 60)) first_face_beats.insert(beat);
  }
  EXPECT_EQ(full_white_beats, first_face_beats);
}

// The show reads the play status one refresh ahead of what is heard, as the
// picture it composes appears one refresh later; a frame carries the audio
// of the refresh its picture was on the screen. So the log, which records
// the status at each scan-out, names a row one or two frames before its clap
// is heard, and the white frame of a flash comes within one frame of the clap.
TEST(CaptureShow, ClapsUnderTheFlashes) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const ShowRun& run = SharedRun();
  ASSERT_EQ(run.audio.bits, 16);
  ASSERT_EQ(run.audio.channels, 2);
  const std::vector<double> energy = FrameBrightness(run);
  const std::map<Place, uint64_t> first = FirstFrameOf(run);
  for (const Place& beat : ExpectedFlashBeats()) {
    const uint64_t seen = first.at(beat);
    std::vector<double> before(energy.begin() + seen - 8, energy.begin() + seen - 3);
    std::nth_element(before.begin(), before.begin() + 2, before.end());
    const double baseline = before[2];
    const double peak = *std::max_element(energy.begin() + seen - 3, energy.begin() + seen + 4);
    ASSERT_GT(peak, 3 * baseline) << "no clap at " << beat.first << ":" << beat.second;
    uint64_t onset = seen - 3;
    while (energy[onset] < baseline + (peak - baseline) / 4) ++onset;
    EXPECT_TRUE(onset == seen + 1 || onset == seen + 2)
        << beat.first << ":" << beat.second << " row first read at frame " << seen << ", clap at " << onset;
    uint64_t flash = seen;
    while (!Flashed()[flash]) ++flash;
    // Row 4 of position 22 is first read by the wait scene, which leaves for
    // the credits after presenting: one frame more.
    const uint64_t latest = beat == Place{22, 4} ? onset + 2 : onset + 1;
    EXPECT_TRUE(flash >= onset && flash <= latest)
        << beat.first << ":" << beat.second << " clap at frame " << onset << ", white at " << flash;
  }
}

// The frame scanned out at retrace r carries the samples from retrace r - 1's
// start to retrace r's; before the music starts and after it stops the track
// is silent.
TEST(CaptureShow, AudioIsLaidOnTheFrames) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const ShowRun& run = SharedRun();
  ASSERT_EQ(run.frame_samples.size(), run.frames.size() + 1);
  ASSERT_EQ(run.frame_samples.back(), run.audio.Frames());
  for (std::size_t k = 0; k < run.frames.size(); ++k) {
    const uint64_t r = run.frames[k].retrace;
    ASSERT_EQ(run.frame_samples[k + 1] - run.frame_samples[k],
              platform::retrace::StartFrame(r, 44100) - platform::retrace::StartFrame(r - 1, 44100));
  }
  auto loudest = [&](std::size_t from_frame, std::size_t to_frame) {
    const auto* samples = reinterpret_cast<const int16_t*>(run.audio.bytes.data());
    int peak = 0;
    for (uint64_t s = 2 * run.frame_samples[from_frame]; s < 2 * run.frame_samples[to_frame]; ++s) {
      peak = std::max(peak, std::abs(int{samples[s]}));
    }
    return peak;
  };
  const std::map<Place, uint64_t> first = FirstFrameOf(run);
  const std::size_t music_start = first.at({0, 0});
  EXPECT_EQ(loudest(0, music_start - 1), 0) << "the title screen is silent";
  EXPECT_GT(loudest(first.at({8, 0}), first.at({9, 0})), 4000);
  EXPECT_EQ(loudest(run.frames.size() - 60, run.frames.size()), 0) << "the goodbye screen is silent";
}

// The capture asks the music for its place at every scan-out; the show must
// come out the same as when nobody asks.
TEST(CaptureShow, WatchingDoesNotChangeTheShow) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const ShowRun& run = SharedRun();
  ShowDirectory show;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, kSeed};
  std::vector<std::pair<uint32_t, uint32_t>> crcs;
  pc.SetScanOutObserver([&](platform::HeadlessPc& scanned, uint64_t) {
    crcs.emplace_back(capture::DisplayCrc32(scanned), capture::PaletteCrc32(scanned));
  });
  pc.ScheduleKeyStroke(capture::kSpaceAtUs, platform::TypedKey{' ', platform::scan::Space});
  demo::Program program(pc);
  EXPECT_EQ(demo::RunProgram(program), 0);
  ASSERT_LE(crcs.size(), run.frames.size());
  ASSERT_GT(crcs.size(), run.frames.size() - 80) << "only the goodbye tail is the capture's own";
  for (std::size_t k = 0; k < crcs.size(); ++k) {
    ASSERT_EQ(crcs[k].first, run.frames[k].display_crc32) << "frame " << k;
    ASSERT_EQ(crcs[k].second, run.frames[k].palette_crc32) << "frame " << k;
  }
}

// A song that never reaches the show's end (one pattern, over and over)
// keeps the show in its first scene; the capture presses Esc for it, and
// the program ends as Esc ends it.
TEST(CaptureShow, EndlessSongEndsWithEsc) {
  ShowDirectory show;
  test_support::WriteFile(show.dir.path() / "vexilune.mod", test_support::ModBuilder{}.Build());
  const ShowRun run = capture::RunShow(kSeed, {});
  EXPECT_TRUE(run.stopped_by_capture);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_FALSE(run.frames.empty());
  const auto last_graphics = std::find_if(run.frames.rbegin(), run.frames.rend(), [](const FrameRecord& r) {
    return r.mode == platform::VideoMode::Graphics;
  });
  ASSERT_NE(last_graphics, run.frames.rend());
  EXPECT_GT(last_graphics->time_ns, capture::kGiveUpAfterNs);
  EXPECT_LT(last_graphics->time_ns, capture::kGiveUpAfterNs + 100'000'000);
  EXPECT_EQ(run.frames.back().mode, platform::VideoMode::Text);
}

// The 64 DAC levels expand as (c·255 + 31) / 63, pixel by pixel through the
// palette; 0 stays 0 and 63 becomes 255.
TEST(FrameImage, GraphicsThroughThePalette) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.SetGraphicsMode();
  for (int level = 0; level < 64; ++level) {
    pc.WritePalette(static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(63 - level), 0);
    pc.DisplayMemory()[level * 321] = static_cast<uint8_t>(level);  // pixel (level, level)
  }
  const platform::RgbImage image = platform::FrameImage(pc, true);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  for (int level = 0; level < 64; ++level) {
    const uint8_t* pixel = &image.rgb[static_cast<std::size_t>(level * 321) * 3];
    EXPECT_EQ(pixel[0], (level * 255 + 31) / 63) << level;
    EXPECT_EQ(pixel[1], ((63 - level) * 255 + 31) / 63) << level;
    EXPECT_EQ(pixel[2], 0) << level;
  }
  EXPECT_EQ(image.rgb[3 * 63 * 321], 255);
}

// Text mode: 640×400, glyph rows from the 8×16 set in the attribute's
// colours, and the cursor underline only in its on phase.
TEST(FrameImage, TextScreenWithCursor) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.SetTextMode();
  pc.Text().PutCell(2, 1, 'A', 0x1E);  // yellow on blue
  pc.Text().SetCursor(2, 1);
  const auto glyph = platform::CharSet8x16().subspan('A' * 16, 16);
  for (const bool cursor_on : {false, true}) {
    const platform::RgbImage image = platform::FrameImage(pc, cursor_on);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    for (int line = 0; line < 16; ++line) {
      for (int bit = 0; bit < 8; ++bit) {
        const bool ink = (glyph[line] & (0x80 >> bit)) != 0 || (cursor_on && line >= 14);
        const uint8_t* pixel = &image.rgb[((16 + line) * 640 + 16 + bit) * 3];
        const platform::Rgb8 want = platform::kTextColours[ink ? 0x0E : 0x01];
        ASSERT_EQ(pixel[0], want.red) << cursor_on << " " << line << " " << bit;
        ASSERT_EQ(pixel[1], want.green);
        ASSERT_EQ(pixel[2], want.blue);
      }
    }
  }
}

uint32_t BigEndian(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Reads the PNG back: every chunk's CRC, the header, and the inflated rows.
TEST(MediaFiles, PngReadsBack) {
  test_support::ScratchDirectory dir;
  platform::RgbImage image{3, 2, {}};
  for (int i = 0; i < 18; ++i) image.rgb.push_back(static_cast<uint8_t>(i * 14));
  std::string error;
  ASSERT_TRUE(capture::WritePng("still.png", image, error)) << error;
  const std::vector<uint8_t> png = test_support::ReadFile(dir.path() / "still.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  std::vector<std::string> types;
  std::vector<uint8_t> header, packed;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    const uLong crc = crc32(0L, png.data() + at + 4, length + 4);
    EXPECT_EQ(BigEndian(png, at + 8 + length), crc) << type;
    const auto data = png.begin() + static_cast<std::ptrdiff_t>(at + 8);
    (type == "IHDR" ? header : packed).insert((type == "IHDR" ? header : packed).end(), data, data + length);
    types.push_back(type);
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(BigEndian(header, 0), 3u);
  EXPECT_EQ(BigEndian(header, 4), 2u);
  EXPECT_EQ(header[8], 8);
  EXPECT_EQ(header[9], 2);
  std::vector<uint8_t> rows(2 * (1 + 9));
  uLongf rows_bytes = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &rows_bytes, packed.data(), packed.size()), Z_OK);
  ASSERT_EQ(rows_bytes, rows.size());
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(rows[y * 10], 0) << "filter byte";
    EXPECT_TRUE(std::equal(rows.begin() + y * 10 + 1, rows.begin() + y * 10 + 10, image.rgb.begin() + y * 9)) << y;
  }
}

// The RIFF header of both sample widths; 8-bit samples turn unsigned.
TEST(MediaFiles, WavHeaderAndSampleWidths) {
  test_support::ScratchDirectory dir;
  struct Case {
    uint16_t channels, bits;
    std::vector<uint8_t> samples, stored;
  };
  const std::vector<Case> cases{
      {2, 16, {0x01, 0x80, 0xFF, 0x7F}, {0x01, 0x80, 0xFF, 0x7F}},
      {1, 8, {0x00, 0x80, 0x7F}, {0x80, 0x00, 0xFF}},
  };
  for (const Case& c : cases) {
    capture::AudioTrack track{22050, c.channels, c.bits, c.samples};
    std::string error;
    ASSERT_TRUE(capture::WriteWav("a.wav", track, error)) << error;
    const std::vector<uint8_t> wav = test_support::ReadFile(dir.path() / "a.wav");
    ASSERT_EQ(wav.size(), 44 + c.samples.size());
    auto le = [&](std::size_t at, int bytes) {
      uint32_t v = 0;
      for (int i = bytes - 1; i >= 0; --i) v = v << 8 | wav[at + i];
      return v;
    };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(le(4, 4), 36 + c.samples.size());
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(22, 2), c.channels);
    EXPECT_EQ(le(24, 4), 22050u);
    EXPECT_EQ(le(28, 4), 22050u * c.channels * c.bits / 8);
    EXPECT_EQ(le(32, 2), c.channels * c.bits / 8u);
    EXPECT_EQ(le(34, 2), c.bits);
    EXPECT_EQ(le(40, 4), c.samples.size());
    EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()), c.stored) << c.bits;
  }
}

int RunCli(const std::vector<std::string>& args) { return capture::CaptureMain(args); }

// The command line without video: the log file is the in-process log and the
// WAV holds the same samples.
TEST(CaptureCommand, LogAndWavMatchTheRun) {
  ASSERT_TRUE(test_support::CommittedFile("assets/vexilune.mod"));
  const ShowRun& run = SharedRun();
  ShowDirectory show;
  ASSERT_EQ(RunCli({"--seed", std::to_string(kSeed), "--no-video", "--log", "frames.csv", "--wav", "show.wav",
                    "--stills", "100-101", "stills"}),
            0);
  std::ifstream log(show.dir.path() / "frames.csv");
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(line, capture::kFrameLogHeader);
  std::size_t lines = 0;
  while (std::getline(log, line)) {
    ASSERT_LT(lines, run.frames.size());
    ASSERT_EQ(line, capture::FrameLogLine(run.frames[lines])) << "line " << lines;
    ++lines;
  }
  EXPECT_EQ(lines, run.frames.size());
  const std::vector<uint8_t> wav = test_support::ReadFile(show.dir.path() / "show.wav");
  ASSERT_EQ(wav.size(), 44 + run.audio.bytes.size());
  EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), run.audio.bytes.begin()));
  EXPECT_TRUE(fs::exists(show.dir.path() / "stills" / "frame000100.png"));
  EXPECT_TRUE(fs::exists(show.dir.path() / "stills" / "frame000101.png"));
  EXPECT_FALSE(fs::exists(show.dir.path() / "stills" / "frame000102.png"));
}

// The line about the audio names what SOUND.CFG selects.
TEST(CaptureCommand, SaysWhatSoundCfgSelects) {
  struct Case {
    std::vector<uint8_t> config;
    const char* line;
  };
  const std::vector<Case> cases{
      {AudioConfig(), "SOUND.CFG selects Sound Blaster 1.0 or clone (DSP v1.xx); the audio is 44100 Hz, 16-bit stereo"},
      {{3, 0, 5, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x22, 0x56, 5, 0},
       "SOUND.CFG selects Sound Blaster 16 (DSP v4.00+); the audio is 22050 Hz, 8-bit mono"},
      {test_support::NoSoundConfig(), "SOUND.CFG selects No Sound; the audio is silent"},
  };
  for (const Case& c : cases) {
    ShowDirectory show;
    test_support::WriteFile(show.dir.path() / "SOUND.CFG", c.config);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCli({"--seed", "1", "--no-video"}), 0) << c.line;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("vexilune-capture: ") + c.line + "\n"), std::string::npos) << said;
  }
}

// Any Unicode name and a path longer than Windows' old 260 characters are
// written (natively, and under wine where the capture opens every file by
// its wide name), and no temporary is left.
TEST(CaptureCommand, UnicodeNamesAndLongPaths) {
  ShowDirectory show;
  const auto utf8 = [](std::u8string_view text) { return std::string(text.begin(), text.end()); };
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + utf8(u8"\u0436 \u2713");
  fs::create_directories(fs::path(std::u8string(deep.begin(), deep.end())));
  const std::string log = deep + "/" + utf8(u8"kuvat \u00e4\u00f6 \u2713.csv");
  const std::string stills = utf8(u8"stills \u6f22\u5b57");
  ASSERT_GT(fs::absolute(fs::path(std::u8string(log.begin(), log.end()))).u8string().size(), 260u);
  ASSERT_EQ(RunCli({"--seed", std::to_string(kSeed), "--no-video", "--log", log, "--stills", "100-100", stills}), 0);
  const fs::path log_path(std::u8string(log.begin(), log.end()));
  EXPECT_GT(fs::file_size(log_path), 13000u * 40);
  EXPECT_TRUE(fs::exists(fs::path(std::u8string(stills.begin(), stills.end())) / "frame000100.png"));
  const auto names_in = [](const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::u8string name = entry.path().filename().u8string();
      names.emplace(name.begin(), name.end());
    }
    return names;
  };
  EXPECT_EQ(names_in(fs::path(std::u8string(stills.begin(), stills.end()))), std::set<std::string>{"frame000100.png"});
  EXPECT_EQ(names_in("."),
            (std::set<std::string>{std::string(120, 'd'), "SOUND.CFG", stills, "vexilune.fnt", "vexilune.mod"}));
}

// Mistakes end with status 1, before the show runs where they can be seen
// then: nothing is written, the show's own files stay as they were, and no
// stills directory is left.
TEST(CaptureCommand, ClearErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool sound_config = true;
    const char* path = nullptr;  // PATH for the run
  };
  const std::vector<Case> cases{
      {"unknown argument", {"--fast"}},
      {"seed not a number", {"--seed", "soon"}},
      {"stills range backwards", {"--stills", "9-3", "dir"}},
      {"stills in a missing directory's directory", {"--no-video", "--stills", "1-2", "missing/stills"}},
      {"no SOUND.CFG", {"--no-video"}, false},
      {"log in a missing directory", {"--no-video", "--log", "nowhere/frames.csv"}},
      {"output is a directory", {"-o", "."}},
      {"ffmpeg missing", {"-o", "show.mkv"}, true, "/nonexistent"},
      {"WAV over SOUND.CFG", {"--no-video", "--wav", "SOUND.CFG"}},
      {"WAV over SOUND.CFG in other letters", {"--no-video", "--wav", "./sound.cfg"}},
      {"log over the module", {"--no-video", "--log", "vexilune.mod"}},
      {"video over the font", {"-o", "vexilune.fnt"}},
      {"log over the module through a link", {"--no-video", "--log", "linked.mod"}},
      {"log and WAV the same file", {"--no-video", "--log", "show.mkv", "--wav", "./show.mkv"}},
      {"video and log the same file", {"--log", "show.mkv", "-o", "show.mkv"}},
      {"no video, yet a video's name", {"--no-video", "-o", "show.mkv", "--log", "show.csv"}},
      {"no video, yet its format", {"--no-video", "--h264", "--square", "--log", "show.csv"}},
      // The show runs, and the range is found to hold none of its frames.
      {"stills beyond the show's end", {"--no-video", "--stills", "20000-30000", "stills", "--log", "show.csv"}},
  };
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (const Case& c : cases) {
    ShowDirectory show;
    if (!c.sound_config) fs::remove(show.dir.path() / "SOUND.CFG");
    fs::create_hard_link(show.dir.path() / "vexilune.mod", show.dir.path() / "linked.mod");
    std::map<std::string, std::vector<uint8_t>> before;
    for (const auto& entry : fs::directory_iterator(show.dir.path())) {
      before[entry.path().filename().string()] = test_support::ReadFile(entry.path());
    }
    if (c.path) test_support::SetEnvironment("PATH", c.path);
    EXPECT_EQ(RunCli(c.args), 1) << c.name;
    test_support::SetEnvironment("PATH", saved_path.c_str());
    std::map<std::string, std::vector<uint8_t>> after;
    for (const auto& entry : fs::directory_iterator(show.dir.path())) {
      after[entry.path().filename().string()] = test_support::ReadFile(entry.path());
    }
    EXPECT_TRUE(after == before) << c.name << ": the directory changed";
  }
}

}  // namespace
