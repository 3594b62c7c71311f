// The PC's queue of key events: bounded as the keyboard controller was, a
// tap held on the port for one pump, a backlog taken in one pump, and a
// close or signal never behind keys.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/core/key_events.h"
#include "platform/core/pc.h"

namespace {

using platform::RawKeyEvent;
using platform::TypedKey;
namespace scan = platform::scan;

constexpr uint8_t kA = 0x1E;
constexpr uint8_t kB = 0x30;
constexpr uint8_t kShift = 0x2A;
constexpr uint8_t Up(uint8_t code) { return static_cast<uint8_t>(code | scan::ReleaseBit); }

// Press attaches a typed key even when the character is 0, so a key that types nothing, like the
// shift in the cases below, has to be built as RawKeyEvent{code, {}}.
RawKeyEvent Press(uint8_t code, uint8_t character = 0) { return RawKeyEvent{code, TypedKey{character, code}}; }
RawKeyEvent Release(uint8_t code) { return RawKeyEvent{Up(code), {}}; }

std::vector<uint8_t> Pump(platform::KeyEventQueue& queue, bool stop_after_key) {
  std::vector<uint8_t> delivered;
  queue.Pump(stop_after_key, [&](const RawKeyEvent& event) { delivered.push_back(event.scan_code); });
  return delivered;
}

TEST(KeyEventQueue, EachPumpDeliversWhatThePortMustShow) {
  struct Case {
    std::string name;
    std::vector<RawKeyEvent> pushed;
    bool stop_after_key;
    // Together the lists must name each event the queue still holds after the pushes, since it has
    // to be empty after the last pump.
    std::vector<std::vector<uint8_t>> pumps;  // what each pump delivers, in order
  };
  std::vector<RawKeyEvent> flood;
  // Twenty taps and the Esc tap make 42 events. The newest sixteen are seven taps of A (14
  // events), the Esc press and its release; that release waits for the second pump, so
  // newest_sixteen lists only fifteen codes.
  for (int i = 0; i < 20; ++i) {
    flood.push_back(Press(kA, 'a'));
    flood.push_back(Release(kA));
  }
  flood.push_back(Press(scan::Esc, 27));
  flood.push_back(Release(scan::Esc));
  std::vector<uint8_t> newest_sixteen;
  for (int i = 0; i < 7; ++i) {
    newest_sixteen.push_back(kA);
    newest_sixteen.push_back(Up(kA));
  }
  newest_sixteen.push_back(scan::Esc);

  // Without stop_after_key a pump delivers up to and including the newest press waiting, and the
  // releases behind it go in the next. For A down, B down, A up, B up the newest press is B, so
  // the pumps give {A, B} and then {A up, B up}. With stop_after_key the pump ends at the first
  // typed key: the shift types nothing, so A goes out with it and B waits.
  const std::vector<Case> cases = {
      {"a tap waits a pump for its release", {Press(scan::Space, ' '), Release(scan::Space)}, false,
       {{scan::Space}, {Up(scan::Space)}}},
      {"a release of a key held from before passes at once", {Release(scan::Esc), Press(scan::Up)}, false,
       {{Up(scan::Esc), scan::Up}}},
      {"a backlog goes in one pump; only the newest press is held",
       {Press(kA, 'a'), Release(kA), Press(kB, 'b'), Release(kB), Press(scan::Esc, 27), Release(scan::Esc)}, false,
       {{kA, Up(kA), kB, Up(kB), scan::Esc}, {Up(scan::Esc)}}},
      {"overlapping keys: the releases behind the newest press wait",
       {Press(kA, 'a'), Press(kB, 'b'), Release(kA), Release(kB)}, false, {{kA, kB}, {Up(kA), Up(kB)}}},
      {"a key read stops after one typed key", {RawKeyEvent{kShift, {}}, Press(kA, 'A'), Press(kB, 'B')}, true,
       {{kShift, kA}, {kB}}},
      {"a flood keeps the newest sixteen, the Esc after it among them", flood, false,
       {newest_sixteen, {Up(scan::Esc)}}},
  };
  for (const Case& c : cases) {
    platform::KeyEventQueue queue;
    for (const RawKeyEvent& event : c.pushed) queue.Push(event);
    EXPECT_LE(queue.Size(), platform::KeyEventQueue::kCapacity) << c.name;
    for (std::size_t p = 0; p < c.pumps.size(); ++p) {
      EXPECT_EQ(Pump(queue, c.stop_after_key), c.pumps[p]) << c.name << ", pump " << p + 1;
    }
    EXPECT_TRUE(queue.Empty()) << c.name;
  }
}

// A PC whose front end hands over a script of host events at each pump.
class ScriptedPc final : public platform::Pc {
 public:
  // A pump that finds no batch left still delivers, which lets a held release out after the script
  // has ended.
  std::deque<std::vector<RawKeyEvent>> host_events;  // one batch per pump
  bool quit_at_next_pump = false;
  int pumps = 0;

  uint64_t ClockMicros() const override { return 0; }
  uint32_t TimeOfDayHundredths() const override { return 0; }

 protected:
  // The batch is queued first and the quit requested before delivery, so a quit competes with keys
  // that are already ahead of it in the same pump.
  void PumpEvents(bool stop_after_key) override {
    ++pumps;
    if (!host_events.empty()) {
      for (const RawKeyEvent& event : host_events.front()) PushKeyEvent(event);
      host_events.pop_front();
    }
    if (quit_at_next_pump) RequestQuit();
    DeliverKeyEvents(stop_after_key);
  }
  void SleepUntilNextRetrace() override {}
  void SleepFor(uint32_t) override {}
  // Events come only from the script, so a wait with no batch, queued key or quit left would never
  // end; the exception makes that a test failure instead of a hang.
  void WaitForEvents() override {
    if (host_events.empty() && !KeyEventsWaiting() && !QuitRequested()) throw std::runtime_error("no more keys");
  }
  void ScanOut() override {}
};

TEST(KeyboardPort, AnEscAfterAFloodShowsAtTheNextRetrace) {
  ScriptedPc pc;
  // Each batch brings 60 events, the last one 62, to a queue that keeps sixteen. A backlog carried
  // over from pump to pump would show the Esc later than retrace 50.
  for (int batch = 0; batch < 50; ++batch) {
    std::vector<RawKeyEvent> keys;
    for (int i = 0; i < 30; ++i) {
      keys.push_back(Press(i % 2 == 0 ? kA : kB, 'x'));
      keys.push_back(Release(i % 2 == 0 ? kA : kB));
    }
    if (batch == 49) {
      keys.push_back(Press(scan::Esc, 27));
      keys.push_back(Release(scan::Esc));
    }
    pc.host_events.push_back(keys);
  }
  int retraces = 0;
  // The limit of 1000 turns a lost Esc into a failed count instead of an endless loop.
  while (pc.LastScanCode() != scan::Esc && retraces < 1000) {
    pc.WaitVerticalRetrace();
    ++retraces;
  }
  EXPECT_EQ(retraces, 50) << "the Esc came with the 50th batch of host events";
  pc.WaitVerticalRetrace();
  EXPECT_EQ(pc.LastScanCode(), Up(scan::Esc)) << "and it is let go at the pump after";
  // The BIOS buffer kept the first fifteen typed keys and dropped the rest.
  int typed = 0;
  while (pc.KeyAvailable()) {
    // All characters being 'x' also shows that the typed Esc was among those dropped, although its
    // scan code did reach the port.
    EXPECT_EQ(pc.ReadKey().character, 'x');
    ++typed;
  }
  EXPECT_EQ(typed, 15);
}

TEST(KeyboardPort, AQuitIsNotQueuedBehindKeys) {
  ScriptedPc pc;
  std::vector<RawKeyEvent> keys;
  // Twelve presses fit both the event queue and the typed-key buffer, so nothing is dropped before
  // the quit comes.
  for (int i = 0; i < 12; ++i) keys.push_back(Press(kA, 'a'));
  pc.host_events.push_back(keys);
  pc.WaitVerticalRetrace();
  // Without typed keys already waiting, the check that the quit goes ahead of them would prove
  // nothing.
  ASSERT_TRUE(pc.KeyAvailable());
  pc.host_events.push_back(keys);
  pc.quit_at_next_pump = true;
  pc.WaitVerticalRetrace();
  EXPECT_EQ(pc.LastScanCode(), scan::Esc);
  EXPECT_EQ(pc.ReadKey(), (TypedKey{27, scan::Esc})) << "the typed keys still waiting give way to the quit";
  // The quit is not used up by one read: the next gives Esc again, not one of the waiting 'a'
  // keys.
  EXPECT_EQ(pc.ReadKey(), (TypedKey{27, scan::Esc}));
}

}  // namespace
