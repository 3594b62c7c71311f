// Checks and clean-up of the capture's outputs.
#include "capture/output_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace capture {
namespace {

namespace fs = std::filesystem;

// What the show opens in its directory.
constexpr std::array<std::string_view, 3> kShowInputs{"vexilune.mod", "vexilune.fnt", "SOUND.CFG"};

// The sizes are compared first because std::equal takes its length from a alone and would read
// past a shorter b. The casts matter too: tolower is undefined for negative char values other than
// EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The same file, through whatever names and links (device and inode, or
// Windows' file index); false when either is missing.
bool SameExistingFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// A bare name such as "show.mkv" has an empty parent path, which names no directory to look up.
fs::path DirectoryOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// weakly_canonical also takes a path whose last parts do not exist yet, as with a new output. If
// it fails, the path is only tidied as text, without following links.
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal() : resolved;
}

// The input `output` would be, if any: the same name in the show's
// directory, or the same file under another name.
std::optional<std::string> InputItWouldBe(const fs::path& output) {
  // Compared as directories rather than as text, so an absolute path or a link to the current
  // directory counts too.
  const bool in_show_directory = SameExistingFile(DirectoryOf(output), ".");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(".", error)) {
    const std::string name = entry.path().filename().string();
    for (const std::string_view input : kShowInputs) {
      if (!SameIgnoringCase(name, input)) continue;
      if (in_show_directory && SameIgnoringCase(output.filename().string(), input)) return name;
      // Catches an output with another name or place that links to the input.
      if (SameExistingFile(entry.path(), output)) return name;
    }
  }
  // The loop above sees only inputs that exist. This one also keeps an output from taking the name
  // of an absent input.
  if (in_show_directory) {
    for (const std::string_view input : kShowInputs) {
      if (SameIgnoringCase(output.filename().string(), input)) return std::string(input);
    }
  }
  return std::nullopt;
}

// Comparing resolved paths covers outputs not created yet; the second test covers hard links,
// whose paths differ.
bool SameFile(const fs::path& a, const fs::path& b) { return Resolved(a) == Resolved(b) || SameExistingFile(a, b); }

}  // namespace

// Only looks and creates nothing. A new file needs a writable directory, and an existing one must
// be writable itself as well.
bool CheckWritable(const std::string& path, std::string& error) {
  const fs::path file(path);
  const fs::path dir = DirectoryOf(file);
  std::error_code ignored;
  if (fs::is_directory(file, ignored)) {
    error = path + " is a directory";
  } else if (!fs::is_directory(dir, ignored)) {
    error = "cannot write " + path + ": no directory " + dir.string();
  } else if (access(dir.string().c_str(), W_OK) != 0) {
    error = "cannot write " + path + ": " + dir.string() + " is not writable";
  } else if (fs::exists(file, ignored) && access(path.c_str(), W_OK) != 0) {
    error = "cannot write " + path;
  } else {
    return true;
  }
  return false;
}

bool CheckDistinctOutputs(const std::vector<NamedOutput>& outputs, std::string& error) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedOutput& output = outputs[i];
    if (const std::optional<std::string> input = InputItWouldBe(output.path)) {
      error = output.option + " " + output.path + " would overwrite the show's own " + *input;
      return false;
    }
    // Looking only at earlier outputs tests each pair once and never an output against itself.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameFile(outputs[j].path, output.path)) {
        error = outputs[j].option + " " + outputs[j].path + " and " + output.option + " " + output.path +
                " are the same file";
        return false;
      }
    }
  }
  return true;
}

void WrittenFiles::AddFile(const std::string& path) { files_.push_back(path); }
void WrittenFiles::AddDirectory(const std::string& path) { directories_.push_back(path); }

void WrittenFiles::RemoveAll() {
  for (const std::string& file : files_) std::remove(file.c_str());
  // The last directory added goes first, so a nested one is gone before its parent is tried; rmdir
  // refuses a directory that still holds something.
  for (auto dir = directories_.rbegin(); dir != directories_.rend(); ++dir) rmdir(dir->c_str());
  // Forgets the names, so the destructor's own RemoveAll does not delete files made later under
  // them.
  Keep();
}

void WrittenFiles::Keep() {
  files_.clear();
  directories_.clear();
}

}  // namespace capture
