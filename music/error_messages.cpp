// SoundErrorMessages: one message per error code, indexed by the code.
#include "music/error_messages.h"

namespace music {

// clang-format off
constexpr std::array<std::string_view, kSoundErrorCount> kSoundErrorMessages{{
  /*  0 */ "OK",
  /*  1 */ "Undefined error",
  /*  2 */ "Out of conventional memory",
  /*  3 */ "Conventional memory heap corrupted",
  /*  4 */ "Invalid conventional memory block",
  /*  5 */ "Out of EMS memory",
  /*  6 */ "EMS memory heap corrupted",
  /*  7 */ "Invalid EMS memory block",
  /*  8 */ "Expanded Memory Manager failure",
  /*  9 */ "Out of soundcard memory",
  /* 10 */ "Soundcard memory heap corrupted",
  /* 11 */ "Invalid soundcard memory block",
  /* 12 */ "Out of instrument handles",
  /* 13 */ "Unable to open file",
  /* 14 */ "Unable to read file",
  /* 15 */ "Invalid module file",
  /* 16 */ "Invalid instrument in module",
  /* 17 */ "Invalid pattern data in module",
  /* 18 */ "Invalid channel number",
  /* 19 */ "Invalid instrument handle",
  /* 20 */ "Sound Device channels not open",
  /* 21 */ "Sound Device hardware failure",
  /* 22 */ "Invalid function arguments",
  /* 23 */ "File does not exist",
  /* 24 */ "Invalid file handle",
  /* 25 */ "Access denied",
  /* 26 */ "File exists",
  /* 27 */ "Too many open files",
  /* 28 */ "Disk full",
  /* 29 */ "Unexpected end of file",
  /* 30 */ "Invalid path",
  /* 31 */ "Unable to write file",
  /* 32 */ "Unable to lock Virtual DMA buffer",
  /* 33 */ "Unable to use Virtual DMA Services",
  /* 34 */ "Invalid Virtual DMA Service version",
  /* 35 */ "DPMI failure",
  /* 36 */ "Invalid segment descriptor",
  /* 37 */ "Out of system resources",
}};
// clang-format on

std::string_view SoundErrorMessage(uint16_t code) {
  // The code is the index itself, so the order of the table is part of the interface: a message
  // inserted in the middle would shift the meaning of all later codes, including the constants in
  // the header. Codes 0 to 37 select their own entry, so 29 gives "Unexpected end of file"; 38 or
  // 65535 falls back to entry 1. The code is unsigned, so the upper bound is the only check
  // needed. The view points at a string literal and stays valid for the whole run.
  return code < kSoundErrorCount ? kSoundErrorMessages[code] : kSoundErrorMessages[1];
}

}  // namespace music
