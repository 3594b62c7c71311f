// The Linux calls the program makes that this Emscripten's C library
// declares but does not provide, built on what it does provide.
#include <unistd.h>
// After unistd.h: this Emscripten's sys/random.h uses size_t undeclared.
#include <sys/random.h>

#include <algorithm>
#include <cstdint>

// getentropy (the browser's or node's crypto) gives at most 256 bytes a call.
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < length) {
    const size_t part = std::min<size_t>(length - done, 256);
    if (getentropy(bytes + done, part) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += part;
  }
  return static_cast<ssize_t>(done);
}
