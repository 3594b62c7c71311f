// Program entry, the title screen and the one orderly end of the program.
#include "demo/startup.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <new>
#include <system_error>

#include "demo/timeline.h"

namespace demo {
namespace {

// Takes the program from its first set-up calls to its exit code. RunProgram prepares sound, text
// and row offsets, looks for a sound configuration, shows the title and waits for a key, then
// starts music and graphics and hands over to the scene script. Both Esc and the script's end go
// through Shutdown, which throws ProgramExit back to RunProgram. The run flag, kept in the shared
// Program, tells Shutdown whether there is anything to release.
void WriteAt(platform::TextScreen& console, int column, int row, std::string_view text) {
  console.SetCursor(column - 1, row - 1);  // the console counts from 1
  console.Write(text);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, hence the casts for bytes above
    // 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Reads keys until Space; Esc, seen on the keyboard port, ends the program.
void KeyWait(Program& program) {
  while (true) {
    program.main.last_key = program.pc.ReadKey().character;
    if (EscDown(program)) program.main.run_flag = 0;
    if (program.main.run_flag == 0) Shutdown(program);
    if (program.main.last_key == ' ') return;
  }
}

}  // namespace

// The address taken is that of the caller's Pc, which must therefore outlive the Program.
Program::Program(platform::Pc& pc_in) : pc(pc_in) { display.pc = &pc; }

// Frees what Shutdown did not, for instance when memory runs out halfway through StartGraphics;
// the null checks prevent a second release.
Program::~Program() {
  if (display.frame_buffer != nullptr) video::ReleaseFrameBuffer(display, heap);
  if (text.file_font_8x8 != nullptr) text::ReleaseFileFont(text, heap);
}

std::string FindFileIgnoringCase(std::string_view directory, std::string_view name, std::error_code* error) {
  std::error_code listing;
  for (std::filesystem::directory_iterator it(directory, listing), end; !listing && it != end; it.increment(listing)) {
    const std::string file_name = it->path().filename().string();
    if (!SameNameIgnoringCase(file_name, name)) continue;
    std::error_code kind_error;
    if (it->is_directory(kind_error) || kind_error) continue;
    return file_name;
  }
  if (error != nullptr) *error = listing;
  return {};
}

void FirstRunSetup(Program& program) {
  music::SoundSetDefaults(program.sound);
  const uint16_t result = music::RunSoundSetup(program.sound);
  video::SetTextMode(program.display);
  if (result == 1) {
    music::SaveSoundConfig(program.sound, "SOUND.CFG");
  } else {
    program.pc.Text().WriteLine("Sound Configuration NOT saved");
  }
}

// The title screen's steps: a wait, then a write at (column, row), counted
// from 1. The waits are its only work, 520 ms in all.
struct TitleStep {
  uint32_t wait_ms;
  int column, row;
  std::string_view text;
};
// clang-format off
constexpr std::array<TitleStep, 9> kTitleSteps{{
  //wait  col row  text
  {  0,   1,  5, "[ initializing    ]"},
  {300,  15,  5, "."},
  {100,  16,  5, "."},
  { 80,  17,  5, "."},
  {  0,   1,  6, "[ loading module    ]"},
  { 10,  17,  6, "."},
  { 20,  18,  6, "."},
  { 10,  19,  6, "."},
  {  0,   1,  7, "[ done. hit space to continue (esc to quit) ]"},
}};
// clang-format on

void ShowTitleScreen(Program& program) {
  platform::TextScreen& console = program.pc.Text();
  console.Clear();
  for (const TitleStep& step : kTitleSteps) {
    if (step.wait_ms > 0) program.pc.Delay(step.wait_ms);
    // The dots fill the blanks of the line before: "[ initializing    ]" is blank in columns 15 to
    // 18, and dots go to 15, 16 and 17.
    WriteAt(console, step.column, step.row, step.text);
  }
}

void StartMusic(Program& program) {
  music::SoundSetDefaults(program.sound);
  music::LoadSoundConfig(program.sound, "sound.cfg");
  music::SoundInit(program.sound);
  // StartGraphics clears this buffer, so it must exist by the time StartMusic returns.
  video::AllocateFrameBuffer(program.display, program.heap);
  program.main.music_module = music::LoadModule(program.sound, "vexilune.mod", music::Player::ModPlayer);
  music::PlayModule(program.sound, program.main.music_module, 0);
}

// Undoes StartMusic backwards: the module stops playing before it is freed, and the sound closes
// last.
void StopMusic(Program& program) {
  music::StopModule(program.sound, program.main.music_module);
  music::FreeModule(program.sound, program.main.music_module);
  program.main.music_module = nullptr;
  music::SoundClose(program.sound);
}

void StartGraphics(Program& program) {
  program.random.seed = program.pc.TimeOfDayHundredths();
  StartMusic(program);
  text::LoadFileFont(program.text, program.heap, "vexilune.fnt");  // the show runs without it
  video::SetGraphicsMode(program.display);
  // Drawn for its colours: the capture reads them back as the level fades return to, so it must
  // come before the capture. The clears then wipe the pixels.
  video::DrawPalettePicture(program.display, program.pictures);
  effects::CaptureTargetPalette(program.palette_effects, program.display);
  video::ClearSurface(0, video::Screen(program.display));
  video::ClearSurface(0, video::FrameBuffer(program.display));
}

bool EscDown(const Program& program) { return program.pc.LastScanCode() == platform::scan::Esc; }

void Shutdown(Program& program) {
  video::SetTextMode(program.display);
  // Esc at the title sets the flag to 0, before StartGraphics has allocated anything; in the show
  // it is still 1.
  if (program.main.run_flag == 1) {
    video::ReleaseFrameBuffer(program.display, program.heap);
    text::ReleaseFileFont(program.text, program.heap);
    StopMusic(program);
  }
  program.pc.Text().WriteLine("brak rules.");
  // Unwinds out of whichever scene or key wait is running, so callers need no exit checks of their
  // own.
  throw platform::ProgramExit{0};
}

int RunProgram(Program& program) {
  try {
    music::SoundKitStartup(program.sound, program.pc);
    text::TextInit(program.text, program.pc);
    video::BuildRowOffsets(program.display);
    std::error_code listing;
    program.main.config_path = FindFileIgnoringCase(".", "sound.cfg", &listing);
    if (listing) {
      // Not knowing whether SOUND.CFG is there, the setup would ask again
      // what it holds (with open files at their limit, the usual cause).
      program.pc.NoteHostReason("cannot read the current directory to look for SOUND.CFG (" + listing.message() + ")");
      throw platform::ProgramExit{1};
    }
    if (program.main.config_path.empty()) FirstRunSetup(program);
    ShowTitleScreen(program);
    program.main.run_flag = 1;
    KeyWait(program);
    StartGraphics(program);
    effects::SeedStarfield(program.starfield, program.random, program.display, program.pictures);
    effects::FlashWhite(program.display);  // the show opens on white
    RunTimeline(program);
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  } catch (const std::bad_alloc&) {
    // Out of memory anywhere but inside the sound kit is the run time's
    // heap overflow, never an abort.
    return platform::ReportRunError(platform::kHeapOverflow);
  }
  return 0;
}

}  // namespace demo
