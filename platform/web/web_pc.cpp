// The web front end: a virtual retrace on the page's clock, waits that yield
// to the browser (Asyncify), the page's key events fed to the keyboard, and
// each scan-out handed to the page, which paints the latest one at every
// display refresh.
#include "platform/web/web_pc.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/monitor.h"
#include "platform/core/real_time_pc.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_bridge.h"
#include "platform/web/web_keys.h"

namespace platform::web {
namespace {


uint64_t PageClockNs() { return static_cast<uint64_t>(emscripten_get_now() * 1e6); }

// While the page is hidden nobody sees a frame: the program wakes a few
// times a second, enough to follow the music (which the audio output keeps
// fed itself) and to find its scenes where the music is on return.
constexpr unsigned kHiddenWakeMs = 250;

// Sleeping hands the page back to the browser until the deadline; timers
// fire a little early or late, so the clock decides when it has passed.
void SleepOnPageClockUntil(uint64_t deadline_ns) {
  if (vex_page_hidden() != 0) {
    emscripten_sleep(kHiddenWakeMs);
    return;
  }
  while (true) {
    const uint64_t now_ns = PageClockNs();
    if (now_ns >= deadline_ns) return;
    emscripten_sleep(static_cast<unsigned>(std::max<uint64_t>((deadline_ns - now_ns + 999'999) / 1'000'000, 1)));
  }
}

KeyModifiers Modifiers(const EmscriptenKeyboardEvent& event) {
  return KeyModifiers{event.altKey != 0, event.ctrlKey != 0, event.metaKey != 0};
}

// Keys the browser keeps: its shortcuts with Ctrl or Meta, and the function
// keys other than F11 (help, reload, developer tools).
bool BrowserKeepsKey(const EmscriptenKeyboardEvent& event) {
  const std::string_view code = event.code;
  const bool function_key = code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9';
  return event.ctrlKey || event.metaKey || (function_key && code != "F11");
}

class WebPc final : public RealTimePc {
 public:
  WebPc() : RealTimePc(PageClockNs()) {
    SetMusicHost(MakeWebMusicHost(*this));
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebPc::OnKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebPc::OnKeyUp);
    ScanOut();
  }

  // The page keeps showing what the screen held at the end (the goodbye
  // line, an error), as the monitor did after a DOS program.
  ~WebPc() override {
    ScanOut();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    SetMusicHost(nullptr);
  }

 protected:
  // Key events arrive while the program sleeps and wait in the PC's queue.
  void PumpEvents(bool stop_after_key) override { DeliverKeyEvents(stop_after_key); }

  uint64_t NowNs() const override { return PageClockNs(); }
  void SleepUntilNs(uint64_t deadline_ns) override { SleepOnPageClockUntil(deadline_ns); }

  void ScanOut() override;

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* user) {
    return static_cast<WebPc*>(user)->KeyDown(*event);
  }
  static EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* event, void* user) {
    auto& pc = *static_cast<WebPc*>(user);
    const uint8_t scan_code = ScanCodeFromKeyCode(event->code);
    if (scan_code != 0) pc.PushKeyEvent(RawKeyEvent{static_cast<uint8_t>(scan_code | scan::ReleaseBit), {}});
    return scan_code != 0 && !BrowserKeepsKey(*event);
  }

  EM_BOOL KeyDown(const EmscriptenKeyboardEvent& event) {
    vex_user_gesture();
    const KeyModifiers modifiers = Modifiers(event);
    const bool full_screen_key = TogglesFullScreen(event.code, modifiers);
    if (full_screen_key && !event.repeat) vex_toggle_full_screen();
    const uint8_t scan_code = ScanCodeFromKeyCode(event.code);
    if (scan_code == 0) return full_screen_key;
    PushKeyEvent(RawKeyEvent{scan_code, TypedKeyFromKeyDown(event.code, event.key, modifiers)});
    // Space would scroll the page and Backspace leave it.
    return full_screen_key || !BrowserKeepsKey(event);
  }

  Monitor monitor_{kRgbaBytes};
  // The text screen whose lines the page was handed last.
  bool lines_sent_ = false;
  TextScreen::Cells sent_cells_{};
};

void WebPc::ScanOut() {
  const bool cursor_on = CursorBlinkOn(NextRetraceAfter(PageClockNs()));
  // A still frame (a held picture, no stars) needs no new picture.
  if (monitor_.ScanOut(*this, cursor_on)) {
    monitor_.TakeChanges();
    // The pixels are RGBA bytes in memory order, as ImageData holds them.
    vex_present(reinterpret_cast<const uint8_t*>(monitor_.Pixels().data()), monitor_.Width(), monitor_.Height());
  }
  if (Mode() == VideoMode::Graphics) {
    lines_sent_ = false;
  } else if (!lines_sent_ || sent_cells_ != Text().AllCells()) {
    lines_sent_ = true;
    sent_cells_ = Text().AllCells();
    std::string lines;
    for (const std::string& line : TextLinesUtf8()) lines += line + '\n';
    std::array<uint8_t, kTextColumns * kTextRows> attributes{};
    std::transform(sent_cells_.begin(), sent_cells_.end(), attributes.begin(),
                   [](const TextCell& cell) { return cell.attribute; });
    vex_text_lines(lines.c_str(), attributes.data());
  }
}

}  // namespace

}  // namespace platform::web

namespace platform {

std::unique_ptr<Pc> OpenWebPc() { return std::make_unique<web::WebPc>(); }

}  // namespace platform
