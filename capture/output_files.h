// The files a capture writes: looked at before the show runs (a directory
// that takes them, none of them one of the show's inputs or another
// output), and removed again when the capture does not succeed.
#pragma once

#include <string>
#include <vector>

namespace capture {

// An output as the command line named it: the option and the path.
struct NamedOutput {
  std::string option;
  std::string path;
};

// False and the reason when `path` cannot be created or replaced.
bool CheckWritable(const std::string& path, std::string& error);

// False and the reason when an output is one of the files the show reads in
// the current directory (whose names the program matches without regard to
// case) or the same file as another output: the same path, or the same
// device and inode through a link.
bool CheckDistinctOutputs(const std::vector<NamedOutput>& outputs, std::string& error);

// What this capture has created or truncated so far. Unless kept, all of it
// is removed when the list goes: files first, then the directories it made,
// if they are empty by then.
class WrittenFiles {
 public:
  WrittenFiles() = default;
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;
  ~WrittenFiles() { RemoveAll(); }

  void AddFile(const std::string& path);
  void AddDirectory(const std::string& path);
  void RemoveAll();
  // The capture succeeded: everything stays.
  void Keep();

 private:
  std::vector<std::string> files_;
  std::vector<std::string> directories_;
};

}  // namespace capture
