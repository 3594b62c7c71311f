// The music host of a front end with an audio output: the module rendered by
// the player into a stream the output plays, what is heard taken from the
// output's own position. The front end supplies only the output (an
// AudioStream); the rest is here once: the "No Sound" timer, the fall back
// to it when the output is lost, and the play status carried forward from
// what is heard.
//
// Threads: every MusicHost call comes from the program's thread. The only
// call from elsewhere is StreamSource::Fill, on the output's thread (SDL's
// audio thread; the program's thread on the page). Fill and the calls that
// start, stop or replace the player (Play, Stop, ReleaseModule, OpenOutput,
// CloseOutput, the loss of the output) exclude each other by a lock that
// Fill holds only while it renders. Status takes no lock: it reads the
// player's tick ring and its "started" flag, both made for a reader on
// another thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/music_host.h"

namespace platform {

// Where the output stands: the stream frame heard (at the speaker) when the
// output's own clock read `at_us`, which is the moment of the call. Each
// output carries its last report forward to that moment itself, since only
// it knows its clock and how far it may run (an SDL device no further than
// the buffer it was last handed, the page no further than what it had
// queued). `lost` once the output has stopped for good.
struct HeardPosition {
  uint64_t frame = 0;
  uint64_t at_us = 0;
  bool lost = false;
};

// What the output pulls its samples from; the host implements it.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // The output's thread: the next `frames` frames of the stream, in the
  // format the output was opened with (silence while nothing plays).
  virtual void Fill(uint8_t* out, uint32_t frames) = 0;
  // Any thread: whether the module plays, so an output that renders ahead
  // need not queue silence before it.
  virtual bool Playing() const = 0;
};

// The three calls a front end's audio output implements, and two it may.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Program's thread. Opens the output at the request's rate and format and
  // starts it pulling from `source`; the output may change the rate, `info`
  // says what was obtained (rate, buffer and latency frames). False, with the
  // reason, when no output opens.
  virtual bool Open(const OutputRequest& request, StreamSource& source, OutputInfo& info, std::string& error) = 0;
  // Program's thread, while open: the frames played so far, with when.
  virtual HeardPosition Played() = 0;
  // Program's thread. Stops pulling (waiting for a Fill under way) and
  // closes; nothing is pulled afterwards. Safe when not open.
  virtual void Close() = 0;

  // Program's thread. Whether an output can be opened now; it may open one
  // and keep it for the next Open.
  virtual bool CanOpen() { return true; }
  // Program's thread, while open: what the output holds but has not yet
  // played is dropped (the module stopped).
  virtual void Discard() {}
};

std::unique_ptr<MusicHost> MakeStreamMusicHost(const Pc& clock, std::unique_ptr<AudioStream> stream);

}  // namespace platform
