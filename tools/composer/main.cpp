// composer: renders every instrument, lays out the score and writes the
// 4-channel module. Usage: composer out.mod
#include <cstdio>
#include <exception>
#include <fstream>

#include "instruments.h"
#include "module.h"
#include "score.h"

// Exits with 2 on wrong usage, 1 on a failure while building or writing, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: composer out.mod\n");
    return 2;
  }
  try {
    composer::Module module;
    module.title = "vexilune";
    module.instruments = composer::BuildInstruments();
    std::array<int, composer::kInstrumentSlots> note_shift{};
    // The shifts come from the finished instruments, so BuildInstruments has to run first;
    // BuildPatterns moves the notes by them to match each sample's rate.
    for (std::size_t i = 0; i < note_shift.size(); ++i) note_shift[i] = module.instruments[i].note_shift;
    module.patterns = composer::BuildPatterns(note_shift);
    // Position n plays pattern n, so each pattern is heard once, in arrangement order.
    for (int position = 0; position < composer::kPositions; ++position) {
      module.order.push_back(static_cast<uint8_t>(position));
    }
    const std::vector<uint8_t> bytes = composer::WriteModule(module);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends up here, since write does nothing on a failed stream.
    if (!out) {
      std::fprintf(stderr, "composer: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "composer: %s\n", e.what());
    return 1;
  }
  return 0;
}
