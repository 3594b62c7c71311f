// The SDL music host on SDL's dummy audio driver: the callback renders on
// SDL's audio thread while the main thread asks what is heard, and the music
// goes on on the timer once the device is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "mod_builder.h"
#include "test_support.h"
#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/core/music_ticks.h"
#include "platform/sdl/sdl_audio.h"

namespace {

using Clock = std::chrono::steady_clock;

// Speed 1 at tempo 255: a row every 9.8 ms, so positions change often.
std::vector<uint8_t> FastModule() {
  test_support::ModBuilder mod;
  mod.orders = {0, 1, 2, 3};
  mod.cells.push_back({0, 0, 1, 0, 0, 0xF, 1});
  mod.cells.push_back({0, 0, 2, 0, 0, 0xF, 255});
  for (int p = 0; p < 4; ++p) mod.cells.push_back({p, 0, 0, 428, 1, 0, 0});
  return mod.Build();
}

// A song of no positions: libxmp ends it at its first tick, so the player
// ends itself on the audio thread while the main thread reads the status.
std::vector<uint8_t> SongThatStops() {
  test_support::ModBuilder mod;
  mod.cells.push_back({0, 0, 0, 428, 1, 0, 0});
  std::vector<uint8_t> bytes = mod.Build();
  bytes[950] = 0;  // the song's length
  return bytes;
}

// Song order of a status: rows heard so far within one pass of the song.
int SongRow(const platform::PlayStatus& s) { return s.position * 64 + s.row; }

struct SdlAudioFixture : ::testing::Test {
  void SetUp() override {
    test_support::SetEnvironment("SDL_AUDIODRIVER", "dummy");
    host = platform::MakeSdlMusicHost(pc);
    if (!host->OutputAvailable()) GTEST_SKIP() << "SDL's dummy audio driver cannot be opened here";
    std::string error;
    ASSERT_TRUE(host->OpenOutput(platform::OutputRequest{}, info, error)) << error;
    ASSERT_TRUE(host->LoadModule(FastModule(), error)) << error;
  }
  platform::HeadlessPc pc;
  std::unique_ptr<platform::MusicHost> host;
  platform::OutputInfo info;
};

// Every status read comes from one tick: the pattern is the one its position
// plays, and the song never moves backwards except at the loop.
TEST_F(SdlAudioFixture, StatusReadWhileTheCallbackRendersIsAlwaysOneTick) {
  EXPECT_LE(info.buffer_frames, 1024u);
  ASSERT_TRUE(host->Play(0));
  platform::PlayStatus last;
  int reads = 0, advances = 0;
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  while (Clock::now() < end) {
    const platform::PlayStatus now = host->Status();
    ++reads;
    ASSERT_EQ(now.pattern, now.position);
    ASSERT_LT(now.row, 64);
    ASSERT_EQ(now.speed, now.rows_started == 0 ? 6 : 1);
    if (now.loop_count == last.loop_count) {
      ASSERT_GE(SongRow(now), SongRow(last));
    } else {
      ASSERT_EQ(now.loop_count, last.loop_count + 1);
    }
    ASSERT_GE(now.rows_started, last.rows_started);
    if (now.rows_started != last.rows_started) ++advances;
    last = now;
  }
  // 1.5 s of rows at 9.8 ms: the status follows the music as it plays. How
  // many rows each read sees depends on the machine's load, so the bounds
  // are loose: about 150 rows play, read in about as many steps (nearer
  // 130, as the dummy driver takes audio at only about 0.86x real time).
  EXPECT_GT(last.rows_started, 60u);
  EXPECT_GT(advances, 30);
  EXPECT_GT(reads, 1000);
  host->Stop();
}

TEST_F(SdlAudioFixture, AfterTheDeviceIsLostTheStatusKeepsAdvancingOnTheTimer) {
  ASSERT_TRUE(host->Play(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  host->OutputLost();
  const uint32_t at_loss = host->Status().rows_started;
  // Virtual time drives the timer once the device is gone.
  pc.Delay(1000);
  const uint32_t later = host->Status().rows_started;
  EXPECT_GE(later - at_loss, 95u);
  EXPECT_LE(later - at_loss, 110u);
  host->Stop();
}

// The module ends in the callback; the status reads that end from another
// thread (run under ThreadSanitizer), and the next module plays as usual.
TEST_F(SdlAudioFixture, AModuleThatEndsOnTheAudioThreadLeavesTheHostReady) {
  std::string error;
  ASSERT_TRUE(host->LoadModule(SongThatStops(), error)) << error;
  ASSERT_TRUE(host->Play(0));
  const auto end = Clock::now() + std::chrono::milliseconds(300);
  int reads = 0;
  while (Clock::now() < end) {
    ASSERT_EQ(host->Status(), platform::PlayStatus{}) << "a song that ended plays nothing";
    ++reads;
  }
  EXPECT_GT(reads, 100);
  host->Stop();
  ASSERT_TRUE(host->LoadModule(FastModule(), error)) << error;
  ASSERT_TRUE(host->Play(0));
  uint32_t rows = 0;
  for (const auto give_up = Clock::now() + std::chrono::seconds(5); rows < 10 && Clock::now() < give_up;) {
    rows = host->Status().rows_started;
  }
  EXPECT_GE(rows, 10u) << "the next module plays through the same device";
  host->Stop();
}

// The heard frame along a run of callbacks: the first comes long after the
// device was opened, one comes late and the next one catches up at once.
// Checked every 100 µs, with the mark each callback leaves taking over at
// its time, on the dummy driver (nothing held) and on a device that holds a
// buffer.
TEST(DeviceFrameHeard, StartsAtNothingAndNeverRunsBackAcrossCallbacks) {
  constexpr uint32_t kRate = 44'100, kBuffer = 882;  // 20 ms buffers
  const platform::DeviceMark marks[] = {
      {0, 0, 0},                        // opened, nothing handed over
      {0, kBuffer, 60'000},             // the first callback, 60 ms later
      {kBuffer, kBuffer, 80'000},       // on time
      {2 * kBuffer, kBuffer, 130'000},  // 30 ms late
      {3 * kBuffer, kBuffer, 131'000},  // catching up
  };
  for (const uint32_t latency : {0u, kBuffer}) {
    uint64_t last = 0;
    std::size_t in_force = 0;
    for (uint64_t now = 0; now <= 200'000; now += 100) {
      while (in_force + 1 < std::size(marks) && marks[in_force + 1].at_us <= now) ++in_force;
      const uint64_t heard = platform::DeviceFrameHeard(marks[in_force], now, kRate, latency);
      if (in_force == 0) {
        EXPECT_EQ(heard, 0u) << "at " << now << " µs, latency " << latency;
      }
      EXPECT_GE(heard, last) << "at " << now << " µs, latency " << latency;
      last = heard;
    }
    EXPECT_EQ(last, 4 * kBuffer - latency) << "latency " << latency;
  }
}

}  // namespace
