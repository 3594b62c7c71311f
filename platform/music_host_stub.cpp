// Placeholder music hosts until the player lands: nothing loads.
#include "platform/music_host.h"

namespace platform {
namespace {
// Refuses to load or start anything and keeps no state, so both factories can return it and ignore
// the clock they are given.
class SilentHost final : public MusicHost {
 public:
  bool OutputAvailable() override { return false; }
  bool LoadModule(std::span<const uint8_t>, std::string& error) override {
    error = "no player";
    return false;
  }
  bool Start(const OutputRequest&, bool, OutputInfo&) override { return false; }
  // The defaults: speed 6, tempo 125, and zero for position and rows.
  PlayStatus Status() override { return {}; }
  void Stop() override {}
  void ReleaseModule() override {}
};
}  // namespace
std::unique_ptr<MusicHost> MakeHeadlessMusicHost(const Pc&) { return std::make_unique<SilentHost>(); }
std::unique_ptr<MusicHost> MakeSdlMusicHost(const Pc&) { return std::make_unique<SilentHost>(); }
}  // namespace platform
