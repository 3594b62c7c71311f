// Start-up, title screen, key wait and shutdown on the headless PC.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo/program.h"
#include "demo/startup.h"
#include "platform/core/headless_pc.h"
#include "platform/player/headless_music.h"
#include "test_support.h"

namespace {

using platform::TypedKey;
constexpr TypedKey kSpace{' ', platform::scan::Space};
constexpr TypedKey kEsc{27, platform::scan::Esc};

// Reads one text row, counted from 0, without its trailing blanks, so an empty row compares equal
// to "". Blanks before a closing bracket stay, which lets the tests see dots that are not there
// yet.
std::string Row(const platform::TextScreen& screen, int row) {
  std::string line;
  for (int column = 0; column < platform::kTextColumns; ++column) {
    line.push_back(static_cast<char>(screen.Cell(column, row).character));
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

struct RunResult {
  int status = -1;
  std::vector<std::string> lines;
  bool saw_graphics = false;
  std::size_t heap_used_at_end = 0;
};

// Each test gets its own current directory holding a "No Sound" configuration and the data files.
// The scratch member is built before the constructor body runs, so its path is ready for the
// writes.
struct StartupFixture : ::testing::Test {
  StartupFixture() {
    test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig());
    test_support::CopyDataFiles(scratch.path());
  }
  // Runs the whole program to its end, so keys must be scheduled before the call. The text lines
  // and the heap count are taken after the run but while the program object still exists.
  RunResult RunWith(platform::HeadlessPc& pc) {
    RunResult run;
    pc.SetScanOutObserver([&run](platform::HeadlessPc& p, uint64_t) {
      if (p.Mode() == platform::VideoMode::Graphics) run.saw_graphics = true;
    });
    demo::Program program(pc);
    run.status = demo::RunProgram(program);
    run.lines = pc.TextLinesUtf8();
    run.heap_used_at_end = program.heap.used_bytes;
    return run;
  }
  test_support::ScratchDirectory scratch;
};

// No key is scheduled, so returning at 520 ms shows that the title screen itself does not wait for
// one. The other tests place their keys before or after that moment.
TEST_F(StartupFixture, TitleScreenTextsPlacesAndWaits) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  demo::Program program(pc);
  demo::ShowTitleScreen(program);
  EXPECT_EQ(pc.ClockMicros(), 520'000u);
  const platform::TextScreen& screen = pc.Text();
  for (int row : {0, 1, 2, 3, 7, 24}) EXPECT_EQ(Row(screen, row), "") << row;
  EXPECT_EQ(Row(screen, 4), "[ initializing... ]");
  EXPECT_EQ(Row(screen, 5), "[ loading module... ]");
  EXPECT_EQ(Row(screen, 6), "[ done. hit space to continue (esc to quit) ]");
}

TEST_F(StartupFixture, TitleScreenDotsAppearAfterTheirWaits) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  struct Seen {
    uint64_t at_us;
    std::string row5, row6;
  };
  std::vector<Seen> seen;
  pc.SetScanOutObserver([&seen](platform::HeadlessPc& p, uint64_t) {
    // The names count rows from 1 and the screen from 0, so row5 is text row 4.
    seen.push_back({p.ClockMicros(), Row(p.Text(), 4), Row(p.Text(), 5)});
  });
  demo::Program program(pc);
  demo::ShowTitleScreen(program);
  // Gives the row as last scanned out at or before the given time, or an empty string when nothing
  // had been scanned out by then.
  auto row5_at = [&seen](uint64_t us) {
    std::string last;
    for (const Seen& s : seen) {
      if (s.at_us <= us) last = s.row5;
    }
    return last;
  };
  // The four times fall between the dots. Each dot replaces a blank, so the closing bracket stays
  // in its column.
  EXPECT_EQ(row5_at(299'000), "[ initializing    ]");
  EXPECT_EQ(row5_at(390'000), "[ initializing.   ]");
  EXPECT_EQ(row5_at(470'000), "[ initializing..  ]");
  EXPECT_EQ(row5_at(490'000), "[ initializing... ]");
}

// 700 ms is past the title's 520 ms, so Esc arrives during the key wait. Graphics mode must never
// have been seen, and the farewell is the only text left.
TEST_F(StartupFixture, EscAtTheTitleScreenEndsWithoutReleasing) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.ScheduleKeyStroke(700'000, kEsc);
  const RunResult run = RunWith(pc);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.saw_graphics);
  EXPECT_EQ(run.lines, std::vector<std::string>{"brak rules."});
}

// Esc is down at 100 ms and up 50 ms later, well before the key wait begins. Space at 800 ms then
// starts the show, and the second Esc at 1.5 s ends it.
TEST_F(StartupFixture, EscReleasedDuringTheTitleScreenDoesNotEndTheKeyWait) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.ScheduleKeyStroke(100'000, kEsc, 50'000);
  pc.ScheduleKeyStroke(800'000, kSpace);
  pc.ScheduleKeyStroke(1'500'000, kEsc);
  const RunResult run = RunWith(pc);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.saw_graphics);
  EXPECT_EQ(run.lines, std::vector<std::string>{"brak rules."});
  EXPECT_EQ(run.heap_used_at_end, 0u) << "the show's blocks are released at shutdown";
}

// When the key wait begins, Space is already in the buffer and Esc is still down. The held Esc
// wins, in contrast to the test above, where it had been released.
TEST_F(StartupFixture, SpaceTypedEarlyWithEscStillHeldEndsInsteadOfStarting) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.ScheduleKeyStroke(50'000, kSpace);
  pc.ScheduleKeyEvent(400'000, platform::scan::Esc, kEsc);  // held, never released
  const RunResult run = RunWith(pc);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.saw_graphics);
  EXPECT_EQ(run.lines, std::vector<std::string>{"brak rules."});
}

TEST_F(StartupFixture, KeysTypedDuringTheTitleScreenAreReadAfterItInOrder) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.ScheduleKeyStroke(10'000, TypedKey{'a', 0x1E});
  pc.ScheduleKeyStroke(100'000, kSpace);
  pc.ScheduleKeyStroke(200'000, TypedKey{'b', 0x30});
  pc.ScheduleKeyStroke(1'500'000, kEsc);
  demo::Program program(pc);
  platform::HeadlessPc* headless = &pc;
  bool started_after_title = false;
  pc.SetScanOutObserver([&](platform::HeadlessPc& p, uint64_t) {
    if (p.Mode() == platform::VideoMode::Graphics && !started_after_title) {
      // Set before the checks so that they run on the first graphics frame only; reading 'b'
      // empties the buffer, and a second pass would fail.
      started_after_title = true;
      // 'a' and Space were taken in order; 'b' is still in the buffer.
      EXPECT_TRUE(headless->KeyAvailable());
      EXPECT_EQ(headless->ReadKey(), (TypedKey{'b', 0x30}));
    }
  });
  EXPECT_EQ(demo::RunProgram(program), 0);
  EXPECT_TRUE(started_after_title);
  // The observer took 'b' from the buffer, not the program, so the last key the program recorded
  // is the Space that started the show.
  EXPECT_EQ(program.main.last_key, ' ');
}

// No key is scheduled, so the close alone must end the run. It comes while the title is still
// being shown and has to hold until the key wait looks for it.
TEST_F(StartupFixture, TheWindowClosedAtTheTitleScreenEndsLikeEsc) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.SetScanOutObserver([](platform::HeadlessPc& p, uint64_t frame) {
    if (frame == 10) p.InjectQuit();
  });
  demo::Program program(pc);
  EXPECT_EQ(demo::RunProgram(program), 0);
  EXPECT_EQ(pc.TextLinesUtf8(), std::vector<std::string>{"brak rules."});
}

// The key goes down and up after the close. If either event cleared the Esc state left by the
// close, the key wait would have nothing left to end it.
TEST_F(StartupFixture, KeyEventsAfterTheWindowClosedDoNotReleaseEsc) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.SetScanOutObserver([](platform::HeadlessPc& p, uint64_t frame) {
    if (frame == 10) p.InjectQuit();
  });
  pc.ScheduleKeyStroke(300'000, TypedKey{'a', 0x1E});  // released after the close
  demo::Program program(pc);
  EXPECT_EQ(demo::RunProgram(program), 0);
  EXPECT_EQ(pc.TextLinesUtf8(), std::vector<std::string>{"brak rules."});
}

TEST_F(StartupFixture, FrameBufferHeapExhaustionIsRuntimeError203) {
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost};
  pc.ScheduleKeyStroke(600'000, kSpace);
  demo::Program program(pc);
  // A 320 by 200 frame takes 64,000 bytes, so 10,000 cannot hold even one. The limit is set before
  // the run, and Space at 600 ms carries the program past the key wait.
  program.heap.capacity_bytes = 10'000;
  testing::internal::CaptureStderr();
  EXPECT_EQ(demo::RunProgram(program), 203);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 203\n");
}

// Stands outside the fixture, which would put its own SOUND.CFG into the directory. The search
// returns the name as spelled on disk, or an empty string when only a directory or a longer name
// is there.
TEST(ConfigSearch, FindsAnyMixOfCaseAndSkipsDirectories) {
  struct Case {
    const char* file;
    bool as_directory;
    const char* expected;
  } const cases[] = {
      {"SOUND.CFG", false, "SOUND.CFG"}, {"sound.cfg", false, "sound.cfg"}, {"SoUnD.cFg", false, "SoUnD.cFg"},
      {"SOUND.CFG", true, ""},           {"sound.cfgx", false, ""},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps earlier files out of the search. It is also made the
    // current one, which is why "." is searched below.
    test_support::ScratchDirectory scratch;
    if (c.as_directory) {
      std::filesystem::create_directory(scratch.path() / c.file);
    } else {
      test_support::WriteFile(scratch.path() / c.file, test_support::NoSoundConfig());
    }
    EXPECT_EQ(demo::FindFileIgnoringCase(".", "sound.cfg"), c.expected) << c.file;
  }
}

}  // namespace
