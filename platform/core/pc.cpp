// The hardware behaviour of the virtual PC, shared by all backends.
#include "platform/core/pc.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/charset.h"
#include "platform/core/music_host.h"

namespace platform {

Pc::Pc() = default;
Pc::~Pc() = default;

void Pc::SetGraphicsMode() {
  mode_ = VideoMode::Graphics;
  std::fill_n(display_memory_, kScreenBytes, uint8_t{0});
  // The adapter's default palette: only entry 255 (black) is ever seen
  // before the first palette load, so the rest is a plain grey ramp.
  for (int i = 0; i < kPaletteEntries; ++i) {
    const auto level = static_cast<uint8_t>(i < 255 ? (i * 63) / 254 : 0);
    palette_[i] = Rgb6{level, level, level};
  }
}

void Pc::SetTextMode() {
  mode_ = VideoMode::Text;
  text_.Clear();
}

void Pc::WaitVerticalRetrace() {
  SleepUntilNextRetrace();
  PumpEvents(false);
  ScanOut();
}

std::span<const uint8_t> Pc::RomFont8x8() const { return CharSet8x8(); }
std::span<const uint8_t> Pc::RomFont8x16() const { return CharSet8x16(); }

bool Pc::KeyAvailable() {
  if (key_queue_.empty()) PumpEvents(true);
  return !key_queue_.empty();
}

TypedKey Pc::ReadKey() {
  while (key_queue_.empty()) {
    if (quit_requested_) return TypedKey{27, scan::Esc};
    PumpEvents(true);
    if (key_queue_.empty()) WaitForEvents();
  }
  const TypedKey key = key_queue_.front();
  key_queue_.erase(key_queue_.begin());
  return key;
}

void Pc::Delay(uint32_t delay_ms) { SleepFor(delay_ms); }

void Pc::KeyEvent(uint8_t scan_code, const TypedKey* typed) {
  // Once the window is gone Esc stays held; the key releases that follow a
  // close (Alt+F4, say) must not let go of it.
  if (quit_requested_) return;
  last_scan_code_ = scan_code;
  // The BIOS buffer holds 15 keys; further presses are dropped.
  if (typed != nullptr && key_queue_.size() < 15) key_queue_.push_back(*typed);
}

void Pc::DeliverKeyEvents(bool stop_after_key) {
  key_events_.Pump(stop_after_key, [this](const RawKeyEvent& event) {
    KeyEvent(event.scan_code, event.typed ? &*event.typed : nullptr);
  });
}

void Pc::RequestQuit() {
  quit_requested_ = true;
  key_queue_.clear();
  key_events_.Clear();
  last_scan_code_ = scan::Esc;
}

MusicHost& Pc::Music() {
  if (!music_) throw std::logic_error("this PC has no sound output");
  return *music_;
}

void Pc::SetMusicHost(std::unique_ptr<MusicHost> host) { music_ = std::move(host); }

std::vector<std::string> Pc::TextLinesUtf8() const {
  std::vector<std::string> lines;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column) {
      AppendCp437AsUtf8(text_.Cell(column, row).character, line);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace platform
