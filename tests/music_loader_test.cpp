// Loading vexilune.mod: the channel signature, the length its header
// promises, the error line each bad file ends the program with, and files
// that are no module at all (devices, FIFOs, huge files).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "mod_builder.h"
#include "music/module_loader.h"
#include "music/sound_kit.h"
#include "platform/core/headless_pc.h"
#include "platform/core/music_host.h"
#include "platform/player/headless_music.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

using test_support::CatchKitExit;
using test_support::ModBuilder;

TEST(ModuleSignature, NamesTheChannelCountOrNothing) {
  struct Case {
    const char* signature;
    int channels;
  };
  const Case cases[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"OCTA", 8},  {"6CHN", 6},  {"1CHN", 1},  {"12CH", 12},
      {"32CH", 32}, {"TDZ8", 8}, {"TDZ1", 1}, {"33CH", 0}, {"0CHN", 0},  {"00CH", 0},  {"TDZ0", 0},
      {"M.K ", 0}, {"m.k.", 0}, {"FLT8", 0}, {"CD81", 0},  {"xCHN", 0},  {"6CHM", 0},  {"\0\0\0\0", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(music::ChannelsFromSignature(std::string_view(c.signature, 4)), c.channels) << c.signature;
  }
}

struct LoadFixture : ::testing::Test {
  LoadFixture() {
    test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig());
    StartKit(kit);
  }
  void StartKit(music::SoundKitState& state) {
    music::SoundKitStartup(state, pc);
    music::LoadSoundConfig(state, "sound.cfg");
    music::SoundInit(state);
    pc.SetGraphicsMode();
  }
  test_support::ScratchDirectory scratch;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  music::SoundKitState kit;
};

// Every signature the loader knows also plays: libxmp takes the file and
// PlayInfo reports its channels.
TEST_F(LoadFixture, ModulesOfEveryKnownSignaturePlay) {
  struct Case {
    const char* signature;
    int channels;
  };
  for (const Case& c : {Case{"M.K.", 4}, Case{"M!K!", 4}, Case{"FLT4", 4}, Case{"OCTA", 8}, Case{"6CHN", 6},
                        Case{"12CH", 12}, Case{"TDZ8", 8}}) {
    ModBuilder mod;
    mod.signature = c.signature;
    mod.channels = c.channels;
    mod.orders = {0, 1};
    test_support::WriteFile(scratch.path() / "VEXILUNE.MOD", mod.Build());
    music::SoundKitState local;
    StartKit(local);
    const auto exit = CatchKitExit(pc, [&] {
      music::ModuleHandle module = music::LoadModule(local, "vexilune.mod", music::Player::ModPlayer);
      music::PlayModule(local, module, 0);
      pc.Delay(7700);
      const music::PlayInfo* info = nullptr;
      music::GetPlayInfo(local, info);
      EXPECT_EQ(info->channel_count, c.channels) << c.signature;
      EXPECT_EQ(info->song_position, 1) << c.signature;
      music::SoundClose(local);
    });
    EXPECT_FALSE(exit.exited) << c.signature << ": " << exit.last_line;
  }
}

TEST_F(LoadFixture, BadModulesEndWithTheirSoundErrorLineAndStatusOne) {
  const std::vector<uint8_t> whole = ModBuilder{}.Build();  // 1084 + 1024 + 64 bytes
  auto cut = [&](size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + n); };
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = whole;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> bytes;
    const char* line;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "Sound Error: File does not exist"},
      {"cut inside the sample data", cut(whole.size() - 1), "Sound Error: Unexpected end of file"},
      {"cut inside the patterns", cut(1084 + 512), "Sound Error: Unexpected end of file"},
      {"cut before the signature", cut(1000), "Sound Error: Unexpected end of file"},
      {"empty", cut(0), "Sound Error: Unexpected end of file"},
      {"garbled signature", with(1081, '?'), "Sound Error: Invalid module file"},
      {"song length 0", with(950, 0), "Sound Error: Invalid module file"},
      {"an order past the patterns present", with(953, 5), "Sound Error: Unexpected end of file"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(scratch.path() / "vexilune.mod");
    if (c.bytes) test_support::WriteFile(scratch.path() / "vexilune.mod", *c.bytes);
    music::SoundKitState local;
    StartKit(local);
    const auto exit = CatchKitExit(pc, [&] { music::LoadModule(local, "vexilune.mod", music::Player::ModPlayer); });
    EXPECT_TRUE(exit.exited) << c.name;
    EXPECT_EQ(exit.code, 1) << c.name;
    EXPECT_TRUE(exit.text_mode) << c.name;
    EXPECT_EQ(exit.last_line, c.line) << c.name;
    EXPECT_EQ(local.module, nullptr) << c.name;
  }
  // The whole file is fine: the cuts above are what fails.
  test_support::WriteFile(scratch.path() / "vexilune.mod", whole);
  EXPECT_FALSE(CatchKitExit(pc, [&] { music::LoadModule(kit, "vexilune.mod", music::Player::ModPlayer); }).exited);
}

// A link to a device, a FIFO without a writer: files that cannot be opened
// for reading, found out before a byte is read (a FIFO would block).
TEST_F(LoadFixture, AFileThatIsNotARegularFileCannotBeOpened) {
  struct Case {
    const char* name;
    void (*plant)();
  };
  const Case cases[] = {
      {"link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "vexilune.mod"); }},
      {"FIFO", [] { mkfifo("vexilune.mod", 0600); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(scratch.path() / "vexilune.mod");
    c.plant();
    music::SoundKitState local;
    StartKit(local);
    const auto exit = CatchKitExit(pc, [&] { music::LoadModule(local, "vexilune.mod", music::Player::ModPlayer); });
    EXPECT_TRUE(exit.exited) << c.name;
    EXPECT_EQ(exit.last_line, "Sound Error: File does not exist") << c.name;
  }
}

// A module at the start of a much longer file: the header tells where the
// module ends, and nothing after that is read.
TEST_F(LoadFixture, NothingPastTheModulesExtentIsRead) {
  const std::vector<uint8_t> whole = ModBuilder{}.Build();
  test_support::WriteFile(scratch.path() / "vexilune.mod", whole);
  std::filesystem::resize_file(scratch.path() / "vexilune.mod", 64u << 20);
  ASSERT_FALSE(CatchKitExit(pc, [&] { music::LoadModule(kit, "vexilune.mod", music::Player::ModPlayer); }).exited);
  EXPECT_EQ(kit.module->bytes, whole);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerShadowMemory = true;
#else
constexpr bool kSanitizerShadowMemory = false;
#endif

// Leaves `headroom_bytes` of address space to this process.
bool LimitAddressSpace(size_t headroom_bytes) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  const rlim_t limit = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom_bytes;
  const rlimit address_space{limit, limit};
  return setrlimit(RLIMIT_AS, &address_space) == 0;
}

// The largest module a header can describe (256 patterns of 32 channels,
// 31 samples of 128 KB, about 6 MB) with too little memory left for it:
// the kit's "Out of conventional memory", not an abort.
TEST_F(LoadFixture, NoMemoryForTheModuleIsTheKitsOutOfMemory) {
  if (kSanitizerShadowMemory) GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
  ModBuilder mod;
  mod.signature = "32CH";
  mod.channels = 32;
  mod.orders = {255};
  std::vector<uint8_t> bytes = mod.Build();
  bytes.resize(1084);
  for (int i = 0; i < 31; ++i) bytes[20 + 30 * i + 22] = bytes[20 + 30 * i + 23] = 0xFF;
  test_support::WriteFile(scratch.path() / "vexilune.mod", bytes);
  std::filesystem::resize_file(scratch.path() / "vexilune.mod", 1084 + 256 * 8192 + 31 * 131070);
  EXPECT_EXIT(
      {
        if (!LimitAddressSpace(3u << 20)) std::_Exit(99);
        const auto exit = CatchKitExit(pc, [&] { music::LoadModule(kit, "vexilune.mod", music::Player::ModPlayer); });
        std::fprintf(stderr, "[%s]", exit.last_line.c_str());
        std::_Exit(exit.code);
      },
      ::testing::ExitedWithCode(1), "\\[Sound Error: Out of conventional memory\\]");
}

enum class HostStep { OpenOutput, LoadModule, Play };

// The headless music host failing at one of its steps: running out of memory
// there, or, given a reason, refusing with it as a host library does.
class HostFailingAt final : public platform::MusicHost {
 public:
  HostFailingAt(HostStep step, const platform::Pc& clock, std::string reason = {})
      : step_(step), reason_(std::move(reason)), real_(platform::MakeHeadlessMusicHost(clock)) {}
  bool OutputAvailable() override { return real_->OutputAvailable(); }
  bool OpenOutput(const platform::OutputRequest& request, platform::OutputInfo& info, std::string& error) override {
    return !FailsAt(HostStep::OpenOutput, error) && real_->OpenOutput(request, info, error);
  }
  bool LoadModule(std::span<const uint8_t> bytes, std::string& error) override {
    return !FailsAt(HostStep::LoadModule, error) && real_->LoadModule(bytes, error);
  }
  bool Play(uint16_t position) override {
    std::string ignored;
    return !FailsAt(HostStep::Play, ignored) && real_->Play(position);
  }
  platform::PlayStatus Status() override { return real_->Status(); }
  void Stop() override { real_->Stop(); }
  void ReleaseModule() override { real_->ReleaseModule(); }
  void CloseOutput() override { real_->CloseOutput(); }

 private:
  bool FailsAt(HostStep step, std::string& error) const {
    if (step != step_) return false;
    if (reason_.empty()) throw std::bad_alloc();
    error = reason_;
    return true;
  }
  HostStep step_;
  std::string reason_;
  std::unique_ptr<platform::MusicHost> real_;
};

struct HostFailure {
  test_support::KitExit exit;
  std::vector<std::string> host_reasons;
};

// Starts the kit and the module on a headless PC whose music host fails at
// `step` (out of memory, or refusing with `reason`).
HostFailure StartWithHostFailingAt(HostStep step, const std::string& reason = {}) {
  platform::HeadlessPc local_pc{
      [step, reason](const platform::Pc& clock) { return std::make_unique<HostFailingAt>(step, clock, reason); }};
  music::SoundKitState local;
  music::SoundKitStartup(local, local_pc);
  const auto exit = CatchKitExit(local_pc, [&] {
    music::LoadSoundConfig(local, "sound.cfg");
    music::SoundInit(local);
    music::PlayModule(local, music::LoadModule(local, "vexilune.mod", music::Player::ModPlayer), 0);
  });
  return {exit, local_pc.HostReasons()};
}

// Memory running out in the music host while the kit starts the output,
// loads the module or starts it is the kit's failure too.
TEST_F(LoadFixture, TheMusicHostRunningOutOfMemoryIsTheKitsOutOfMemory) {
  test_support::WriteFile(scratch.path() / "vexilune.mod", ModBuilder{}.Build());
  for (const HostStep step : {HostStep::OpenOutput, HostStep::LoadModule, HostStep::Play}) {
    SCOPED_TRACE(static_cast<int>(step));
    const HostFailure failure = StartWithHostFailingAt(step);
    EXPECT_TRUE(failure.exit.exited);
    EXPECT_EQ(failure.exit.code, 1);
    EXPECT_EQ(failure.exit.last_line, "Sound Error: Out of conventional memory");
    EXPECT_TRUE(failure.host_reasons.empty());
  }
}

// A host library refusing keeps the kit's own line and status, and its reason
// is kept, named by what refused, for the front end to report.
TEST_F(LoadFixture, TheHostsReasonIsKeptBesideTheKitsLine) {
  test_support::WriteFile(scratch.path() / "vexilune.mod", ModBuilder{}.Build());
  struct Case {
    HostStep step;
    const char* line;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {HostStep::OpenOutput, "Sound Error: Sound Device hardware failure", {"audio: the host's reason"}},
      {HostStep::LoadModule, "Sound Error: Invalid module file", {"module: the host's reason"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HostFailure failure = StartWithHostFailingAt(c.step, "the host's reason");
    EXPECT_TRUE(failure.exit.exited);
    EXPECT_EQ(failure.exit.code, 1);
    EXPECT_EQ(failure.exit.last_line, c.line);
    EXPECT_EQ(failure.host_reasons, c.reasons);
  }
}

}  // namespace
