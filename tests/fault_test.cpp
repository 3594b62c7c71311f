// Faults from outside the program: the window closed in each phase, the
// audio device going away mid-show, a SOUND.CFG that cannot be written, and
// the module or the font replaced by garbage of the same size.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "demo/program.h"
#include "demo/startup.h"
#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/core/retrace.h"
#include "platform/player/headless_music.h"
#include "platform/sdl/sdl_audio.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::TypedKey;
constexpr TypedKey kSpace{' ', platform::scan::Space};
constexpr TypedKey kUp{0, platform::scan::Up};
constexpr TypedKey kDown{0, platform::scan::Down};
constexpr TypedKey kEnter{13, platform::scan::Enter};

const std::vector<std::string> kGoodbye{"brak rules."};

struct Outcome {
  int status = -1;
  std::vector<std::string> lines;
  bool text_mode_at_end = false;
  uint8_t last_scene = 0;
  uint16_t last_position = 0, last_row = 0;
  uint64_t frames = 0;
  std::size_t heap_used = 0;
  bool music_released = false;
};

using Observer = std::function<void(demo::Program&, platform::HeadlessPc&, uint64_t frame)>;

// Runs the program on the headless PC in the current directory.
Outcome RunHeadless(platform::HeadlessPc& pc, const Observer& observer = {}) {
  Outcome out;
  demo::Program program(pc);
  pc.SetScanOutObserver([&](platform::HeadlessPc& p, uint64_t frame) {
    if (p.Mode() == platform::VideoMode::Graphics && program.timeline.scene != 0) {
      out.last_scene = program.timeline.scene;
      out.last_position = program.clock.play_info.song_position;
      out.last_row = program.clock.play_info.song_row;
    }
    if (observer) observer(program, p, frame);
  });
  out.status = demo::RunProgram(program);
  out.lines = pc.TextLinesUtf8();
  out.text_mode_at_end = pc.Mode() == platform::VideoMode::Text;
  out.frames = pc.FramesScannedOut();
  out.heap_used = program.heap.used_bytes;
  out.music_released = !program.sound.playing && !program.sound.module_loaded && !program.sound.output_open;
  // A sound error ends the program without releasing the blocks one by one,
  // leaving them to the end of the process; here the process goes on.
  if (program.display.frame_buffer != nullptr) video::ReleaseFrameBuffer(program.display, program.heap);
  if (program.text.file_font_8x8 != nullptr) text::ReleaseFileFont(program.text, program.heap);
  return out;
}

// The setup's key strokes that pick "No Sound", the last of the eleven cards.
uint64_t ScheduleNoSoundSetup(platform::HeadlessPc& pc) {
  uint64_t at_us = 20'000;
  auto stroke = [&](TypedKey key) {
    pc.ScheduleKeyStroke(at_us, key, 5'000);
    at_us += 20'000;
  };
  for (int i = 0; i < 11; ++i) stroke(kUp);
  for (int i = 0; i < 10; ++i) stroke(kDown);
  stroke(kEnter);
  return at_us;
}

std::vector<uint8_t> Garbage(std::size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

std::vector<std::string> DirectoryListing() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct FaultFixture : ::testing::Test {
  FaultFixture() { test_support::CopyDataFiles(scratch.path()); }
  void WriteNoSoundConfig() { test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig()); }
  test_support::ScratchDirectory scratch;
};

// Closing the window (or a signal) in any phase is Esc held from then on:
// the orderly end, with the show's resources released when it was started.
TEST_F(FaultFixture, TheWindowClosedInEachPhaseEndsInOrder) {
  struct Case {
    const char* phase;
    bool first_start;    // no SOUND.CFG: the setup screen comes first
    int quit_in_scene;   // -1: at scan-out `quit_frame`, in text mode
    uint64_t quit_frame;
    int text_row;        // in text mode, a row that shows the phase...
    const char* shows;   // ...by its start
  } const cases[] = {
      {"setup screen", true, -1, 3, 0, "                            Sound Kit configuration"},
      {"title screen", false, -1, 10, 4, "[ initializing"},
      {"key wait", false, -1, 60, 6, "[ done. hit space"},
      {"opening flash", false, 0, 0, 0, nullptr},
      {"first scene", false, 1, 0, 0, nullptr},
      {"sprite scene", false, 5, 0, 0, nullptr},
      {"finale", false, 14, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    std::error_code ignored;
    fs::remove(scratch.path() / "SOUND.CFG", ignored);
    if (!c.first_start) WriteNoSoundConfig();
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
    // Space starts the show in the show cases; in the others the program
    // waits for keys until the quit.
    if (c.quit_in_scene >= 0) {
      pc.ScheduleKeyStroke(600'000, kSpace);
    } else {
      pc.ScheduleKeyEvent(2'000'000, 0x1E);  // a key event that types nothing: time moves on to it
    }
    uint64_t quit_at = 0;
    bool quit = false;
    std::string shown;
    const Outcome out = RunHeadless(pc, [&](demo::Program& program, platform::HeadlessPc& p, uint64_t frame) {
      if (quit) return;
      const bool due = c.quit_in_scene < 0
                           ? frame == c.quit_frame
                           : p.Mode() == platform::VideoMode::Graphics && program.timeline.scene == c.quit_in_scene;
      if (!due) return;
      if (c.shows != nullptr) shown = p.TextLinesUtf8().at(c.text_row);
      p.InjectQuit();
      quit = true;
      quit_at = frame;
    });
    ASSERT_TRUE(quit);
    if (c.shows != nullptr) {
      EXPECT_TRUE(shown.starts_with(c.shows)) << "the quit came while the screen showed '" << shown << "'";
    }
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.lines, kGoodbye);
    EXPECT_TRUE(out.text_mode_at_end);
    EXPECT_EQ(out.heap_used, 0u) << "frame buffer and font released";
    EXPECT_TRUE(out.music_released);
    // The next Esc test ends it: a frame with a flash waits for one more retrace.
    if (c.quit_in_scene >= 0) {
      EXPECT_LE(out.frames - quit_at, 3u);
    }
    if (c.first_start) {
      EXPECT_EQ(demo::FindFileIgnoringCase(".", "sound.cfg"), "");
    }
  }
}

// A virtual PC with the headless PC's virtual time whose music goes through
// the SDL audio host, so that a real (dummy) audio device can go away.
class SdlAudioPc final : public platform::Pc {
 public:
  explicit SdlAudioPc(std::function<void(SdlAudioPc&, uint64_t)> observer) : observer_(std::move(observer)) {
    SetMusicHost(platform::MakeSdlMusicHost(*this));
    // Space typed and released before the title screen: the key wait reads it.
    KeyEvent(kSpace.scan_code, &kSpace);
    KeyEvent(kSpace.scan_code | platform::scan::ReleaseBit, nullptr);
  }
  ~SdlAudioPc() override { SetMusicHost(nullptr); }
  uint64_t ClockMicros() const override { return now_ns_ / 1000; }
  uint32_t TimeOfDayHundredths() const override { return 4321; }
  // While the device plays, frames keep to real time, as in the window, so
  // that the device's position and the show's clock agree; after that the
  // rest of the show runs as fast as it can.
  bool real_time = true;

 protected:
  void PumpEvents(bool) override {}
  void SleepUntilNextRetrace() override {
    while (platform::retrace::StartNs(retrace_) <= now_ns_) ++retrace_;
    now_ns_ = platform::retrace::StartNs(retrace_);
  }
  void SleepFor(uint32_t delay_ms) override { now_ns_ += uint64_t{delay_ms} * 1'000'000; }
  void WaitForEvents() override {
    if (!QuitRequested()) throw std::runtime_error("the program waits for a key that never comes");
  }
  void ScanOut() override {
    if (now_ns_ > 600ull * 1'000'000'000ull) throw std::runtime_error("virtual time limit");
    if (real_time) std::this_thread::sleep_until(started_ + std::chrono::nanoseconds(now_ns_));
    observer_(*this, frames_++);
  }

 private:
  std::function<void(SdlAudioPc&, uint64_t)> observer_;
  uint64_t now_ns_ = 0;
  uint64_t retrace_ = 0;
  uint64_t frames_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// With no descriptor left to read the directory (a tight open-files limit),
// whether SOUND.CFG is there is not known: the program says so and ends,
// rather than asking for the settings again over a file that is there.
TEST_F(FaultFixture, ADirectoryThatCannotBeReadEndsTheProgramWithItsReason) {
#if defined(__SANITIZE_ADDRESS__)
  // UndefinedBehaviorSanitizer's vptr check opens a pipe to see whether a
  // vtable is readable; with no descriptor left it reports every virtual call.
  GTEST_SKIP() << "the sanitizers' own checks need free file descriptors";
#endif
  EXPECT_EXIT(
      {
        const int lowest_free = dup(0);
        close(lowest_free);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(lowest_free);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(99);
        platform::HeadlessPc pc;
        const Outcome out = RunHeadless(pc);
        std::fprintf(stderr, "[%zu lines][%s]", out.lines.size(),
                     pc.HostReasons().empty() ? "" : pc.HostReasons().front().c_str());
        std::_Exit(out.status);
      },
      ::testing::ExitedWithCode(1),
      "\\[0 lines\\]\\[cannot read the current directory to look for SOUND.CFG \\(Too many open files\\)\\]");
}

// The audio device disappears while the show plays (closed behind the music
// host's back, as an unplugged card or a dead sound server leaves it): the
// host notices, the module goes on on the timer from where it was heard, and
// the show runs to its end.
TEST_F(FaultFixture, TheAudioDeviceLostMidShowLeavesTheShowRunning) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Device 3, the sound card, 44100 Hz 16-bit stereo: the music plays
  // through the audio device.
  test_support::WriteFile(scratch.path() / "SOUND.CFG",
                          {3, 0, 5, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0xAC, 10, 0});
  struct Seen {
    uint16_t position, row;
    uint8_t scene;
  };
  std::vector<Seen> before_loss, after_loss;
  bool lost = false;
  int devices_closed = 0;
  std::optional<demo::Program> program;
  SdlAudioPc pc([&](SdlAudioPc& p, uint64_t) {
    if (!program || p.Mode() != platform::VideoMode::Graphics) return;
    const auto& info = program->clock.play_info;
    (lost ? after_loss : before_loss).push_back({info.song_position, info.song_row, program->timeline.scene});
    // Once the device has played a few rows, close every open audio device.
    if (!lost && info.song_row >= 3) {
      for (SDL_AudioDeviceID id = 1; id < 32; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED) continue;
        SDL_CloseAudioDevice(id);
        ++devices_closed;
      }
      lost = true;
      p.real_time = false;
    }
  });
  if (!pc.Music().OutputAvailable()) GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here";
  program.emplace(pc);
  const int status = demo::RunProgram(*program);
  const std::vector<std::string> lines = pc.TextLinesUtf8();
  program.reset();

  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines, kGoodbye);
  ASSERT_TRUE(lost) << "the device never played three rows";
  ASSERT_EQ(devices_closed, 1) << "the music did not play through an audio device";
  ASSERT_FALSE(before_loss.empty());
  ASSERT_FALSE(after_loss.empty());
  // The music goes on from where it was heard, never back to its start.
  const Seen at_loss = before_loss.back();
  const Seen first_after = after_loss.front();
  EXPECT_EQ(first_after.position, at_loss.position);
  EXPECT_GE(first_after.row, at_loss.row);
  EXPECT_LE(first_after.row, at_loss.row + 1);
  // ... and keeps advancing until the last scene ends at position 24, row 24.
  const Seen end = after_loss.back();
  EXPECT_EQ(end.scene, 14);
  EXPECT_EQ(end.position, 24);
  EXPECT_EQ(end.row, 24);
}

// A first start whose completed setup cannot be saved: the kit's error line
// and status 1, and the directory left as it was (no SOUND.CFG, whole or in
// part, and no temporary file).
struct UnwritableConfig : FaultFixture {
  void ExpectWriteError() {
    const std::vector<std::string> before = DirectoryListing();
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
    ScheduleNoSoundSetup(pc);
    const Outcome out = RunHeadless(pc);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.lines, std::vector<std::string>{"Sound Error: Unable to write file"});
    EXPECT_TRUE(out.text_mode_at_end);
    EXPECT_EQ(DirectoryListing(), before);
  }
};

// A name in the way of the save, which stops root as well: the file's own
// name taken by a directory. (The temporary file has a name of its own each
// time, so nothing planted can be in its way.)
TEST_F(UnwritableConfig, ADirectoryInTheWayEndsWithTheWriteError) {
  fs::create_directory(scratch.path() / "SOUND.CFG");
  ExpectWriteError();
  EXPECT_TRUE(fs::is_directory(scratch.path() / "SOUND.CFG"));
}

// Clears the immutable flag it set on a directory, before the directory goes.
struct Immutable {
  explicit Immutable(const fs::path& path) : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY)) {
    int flags = 0;
    if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags |= FS_IMMUTABLE_FL;
    set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ~Immutable() {
    int flags = 0;
    if (set && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) close(fd);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  int fd;
  bool set = false;
};

// A directory the program may not write in: by its permissions for a user,
// by the immutable attribute for root (whom permissions do not stop).
TEST_F(UnwritableConfig, AReadOnlyDirectoryEndsWithTheWriteError) {
  std::optional<Immutable> immutable;
  if (geteuid() != 0) {
    fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  } else {
    immutable.emplace(scratch.path());
    if (!immutable->set) GTEST_SKIP() << "running as root, and this file system cannot make the directory immutable";
  }
  ASSERT_NE(access(".", W_OK), 0) << "the directory is still writable";
  ExpectWriteError();
}

// The module's bytes replaced by garbage of the same length, from a point
// on: a garbage header fails the loader's own checks, garbage pattern data
// is refused by the player, and garbage sample data is simply played, so the
// song and the show keep their course.
TEST_F(FaultFixture, AModuleOfGarbageEndsWithTheErrorOrPlaysWithoutHarm) {
  WriteNoSoundConfig();
  const std::vector<uint8_t> module = test_support::ReadFile(scratch.path() / "vexilune.mod");
  ASSERT_GT(module.size(), 1084u);
  const std::size_t patterns = *std::max_element(module.begin() + 952, module.begin() + 1080) + std::size_t{1};
  const std::size_t samples_start = 1084 + patterns * 64 * 4 * 4;
  ASSERT_LT(samples_start, module.size());
  struct Case {
    const char* name;
    std::size_t garbage_from;
    bool plays;
  } const cases[] = {
      {"the whole file", 0, false},
      {"patterns and samples", 1084, false},
      {"samples", samples_start, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = Garbage(module.size(), 7);
    std::copy(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(c.garbage_from), bytes.begin());
    test_support::WriteFile(scratch.path() / "vexilune.mod", bytes);
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, 1234};
    pc.ScheduleKeyStroke(600'000, kSpace);
    const Outcome out = RunHeadless(pc);
    if (c.plays) {
      EXPECT_EQ(out.status, 0);
      EXPECT_EQ(out.lines, kGoodbye);
      EXPECT_EQ(out.last_scene, 14);
      EXPECT_EQ(out.last_position, 24);
      EXPECT_EQ(out.last_row, 24);
    } else {
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.lines, std::vector<std::string>{"Sound Error: Invalid module file"});
      EXPECT_EQ(out.last_scene, 0) << "nothing of the show drawn";
    }
  }
}

// The font file replaced by garbage of the same size: the shout words come
// out as noise, and the show runs to its end.
TEST_F(FaultFixture, AFontOfGarbageStillRunsTheShowToItsEnd) {
  WriteNoSoundConfig();
  test_support::WriteFile(scratch.path() / "vexilune.fnt", Garbage(2048, 3));
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, 1234};
  pc.ScheduleKeyStroke(600'000, kSpace);
  const Outcome out = RunHeadless(pc);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.lines, kGoodbye);
  EXPECT_EQ(out.last_scene, 14);
  EXPECT_EQ(out.last_position, 24);
  EXPECT_EQ(out.last_row, 24);
}

}  // namespace
