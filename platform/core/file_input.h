// The run time's file access on the host: data files opened for reading
// without ever blocking and read in full, and writes carried through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// `path` with its last part replaced by the spelling of the entry beside it
// that matches it without regard to case: the exact spelling when there is
// one, else the smallest of the others (the same every time); directories
// do not count. `path` as it is when nothing matches or the directory
// cannot be read. The data files are found so, as on the PC.
std::string NameIgnoringCase(const std::string& path);

// A descriptor open for reading on `name` when it is a regular file, else -1:
// a FIFO, a device or a directory counts as a file that cannot be opened.
// Opening never blocks (a FIFO without a writer would).
int OpenRegularForReading(const std::string& name);

// Reads up to `size` bytes, fewer only at the end of the file; -1 on error.
long ReadUpTo(int fd, uint8_t* into, std::size_t size);

// Writes all `size` bytes, through interrupted and partial writes; false on
// an error.
bool WriteAll(int fd, const uint8_t* bytes, std::size_t size);

}  // namespace platform
