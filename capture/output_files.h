// The files a capture writes. An output that is a regular file, or not
// there yet, is written to a new temporary in the directory of the file it
// names (links followed) and renamed over that file only when the whole
// capture has succeeded; a failed or stopped capture removes its
// temporaries and nothing else, so what was there stays byte for byte. An
// output that is not a regular file (a device, a FIFO, the terminal,
// /dev/stdout) is written in place and never removed; a link is followed and
// never removed. Before the run the outputs are checked: a directory that
// takes them, none of them one of the show's inputs, no two the same file.
//
// The temporaries are named ".vexilune-capture-PID-XXXXXX-NAME" (the
// capture's process id, six random letters, the output's own name, so that
// ffmpeg still sees the extension). A capture killed outright leaves them;
// the next capture that writes into the same directory removes those whose
// process has gone.
//
// Everything here runs on the capture's one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace capture {

// A UTF-8 name as a path, and back: on Windows the narrow strings of
// std::filesystem are in the ANSI code page, which holds few names.
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

// An output as the command line named it: the option and the path (UTF-8).
struct NamedOutput {
  std::string option;
  std::string path;
};

// Where one output goes.
struct OutputTarget {
  std::string option;
  std::string path;  // as named
  // The file it names, links followed; what a temporary is renamed over.
  std::string file;
  // Not a regular file: written in place, never removed.
  bool in_place = false;
  // A character device (/dev/null, a terminal): two outputs may share one.
  bool device = false;
  // /dev/stdout, /dev/fd/N and the like: the capture's own descriptor N,
  // written through (its offset and append mode kept), else -1.
  int descriptor = -1;
};

// Follows `output.path` to the file it names and checks that the capture
// can write it: false and the reason when it cannot.
bool ResolveOutput(const NamedOutput& output, OutputTarget& target, std::string& error);

// The stills asked for: frames `first` to `last` as DIR/frameNNNNNN.png.
struct StillsRequest {
  std::string directory;
  uint64_t first = 0;
  uint64_t last = 0;
};

// The name of a still in `directory`.
std::string StillName(uint64_t frame);

// False and the reason when an output is one of the files the show reads in
// the current directory (whose names the program matches without regard to
// case), or two outputs are the same file: the same path, the same file
// through a link (also one not yet created), or a still of the range.
bool CheckDistinctOutputs(const std::vector<OutputTarget>& outputs, const StillsRequest* stills, std::string& error);

// The directory for the video's temporary audio (TMPDIR, else the system's),
// or false and a reason that names TMPDIR.
bool TemporaryDirectory(std::string& directory, std::string& error);

// Opens `path` for writing, binary, as the capture writes its outputs:
// a temporary or a device by name (a UTF-8 name on Windows too), a
// /dev/stdout-like name through a copy of the descriptor, a FIFO once a
// reader has opened it (a stop signal ends the wait). Null and the reason
// on failure.
std::FILE* OpenOutput(const std::string& path, std::string& error);

// The name ffmpeg is given for `path`, read as a plain file name whatever
// it holds (colons, a leading dash): "file:PATH", or "pipe:N" for a
// descriptor.
std::string FfmpegFileName(const std::string& path);

// Opens `path` for reading, binary (a UTF-8 name on Windows too).
std::FILE* OpenInput(const std::string& path);

// Removes the temporaries left in `directory` by captures that were killed
// (their process is gone); never anything else.
void RemoveStaleTemporaries(const std::string& directory);

// What this capture writes. Unless committed, every temporary is removed
// when the list goes, then the directories the capture made, if empty.
class OutputFiles {
 public:
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles() { RemoveTemporaries(); }

  // The name to write `target` under: a new, empty temporary beside its
  // file, or the output itself when it is written in place. Empty and the
  // reason when no temporary can be made.
  std::string Begin(const OutputTarget& target, std::string& error);
  // A new, empty temporary named for `name` in `directory`, removed as the
  // others are but never renamed anywhere.
  std::string Scratch(const std::string& directory, const std::string& name, std::string& error);
  // The size of what was written under a name Begin gave for a regular
  // file, or -1 when there is nothing.
  static int64_t SizeOf(const std::string& name);
  void AddDirectory(const std::string& path);
  // `message` with each temporary's name replaced by its output's, as the
  // command line named it.
  std::string Named(std::string message) const;
  // The capture succeeded: every temporary is renamed over its file, the
  // scratch files removed. False and the reason for a rename that failed.
  bool Commit(std::string& error);
  void RemoveTemporaries();

 private:
  struct Pending {
    std::string temporary;
    std::string file;  // empty for scratch
    std::string named;
  };
  std::vector<Pending> pending_;
  std::vector<std::string> directories_;
};

}  // namespace capture
