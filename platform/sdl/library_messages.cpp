// The libraries are loaded here by the names SDL loads them by, so both
// get the same instance and its handler; one that is not installed has
// nothing to say. The handles stay open for the life of the program.
#include "platform/sdl/library_messages.h"

#include <SDL.h>
#ifndef _WIN32
#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#endif

namespace platform {
#ifdef _WIN32
// Windows' audio and video libraries print nothing of their own.
void SilenceLibraryMessages() {}
#else
namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using WaylandLogHandler = void (*)(const char* format, va_list arguments);

void AlsaSaysNothing(const char*, int, const char*, int, const char*, ...) {}
void WaylandSaysNothing(const char*, va_list) {}

template <class Handler>
void SetHandler(const char* library, const char* setter_name, Handler handler) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return;
  using Setter = void (*)(Handler);
  if (void* setter = dlsym(handle, setter_name)) reinterpret_cast<Setter>(setter)(handler);
}

}  // namespace

void SilenceLibraryMessages() {
  // SDL's own audio drivers log to standard error too: the disk driver two
  // "CRITICAL" lines on every start. What matters reaches the program as a
  // failure to open, which the sound kit reports in its own words.
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  SetHandler<AlsaErrorHandler>("libasound.so.2", "snd_lib_error_set_handler", &AlsaSaysNothing);
  SetHandler<WaylandLogHandler>("libwayland-client.so.0", "wl_log_set_handler_client", &WaylandSaysNothing);
  // PulseAudio's client library has no handler to set: its lines (such as
  // "Failed to create secure directory" when HOME cannot be written) go to
  // the system log instead, unless the user chose where they go.
  setenv("PULSE_LOG_SYSLOG", "1", 0);
}

#endif

}  // namespace platform
