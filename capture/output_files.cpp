// Checks, temporaries and the final renames of the capture's outputs.
#include "capture/output_files.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "capture/stop_signals.h"
#include "platform/core/replace_file.h"

namespace capture {
namespace {

namespace fs = std::filesystem;

// What the show opens in its directory.
constexpr std::array<std::string_view, 3> kShowInputs{"vexilune.mod", "vexilune.fnt", "SOUND.CFG"};
// CreateTemporary builds names from these three constants and TemporaryOwner takes them apart
// again, so a change to the layout must be made in both.
constexpr std::string_view kTemporaryPrefix = ".vexilune-capture-";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;
// Room for the prefix, the process id and the letters within a name's 255.
constexpr std::size_t kLongestKeptName = 200;
// How deep links may nest before the name is given up on, as the kernel does.
constexpr int kLinkDepth = 40;

#ifdef _WIN32
// The wide name the system's calls take: absolute with the \\?\ prefix,
// which lifts the 260-character limit on a path.
std::wstring SystemName(const std::string& utf8) {
  std::error_code error;
  fs::path absolute = fs::absolute(PathOf(utf8), error);
  if (error) return PathOf(utf8).wstring();
  std::wstring name = absolute.lexically_normal().make_preferred().wstring();
  // A share such as \\server\share\a becomes \\?\UNC\server\share\a, a drive path C:\a becomes
  // \\?\C:\a, and a name that has the prefix already is kept.
  if (name.starts_with(L"\\\\")) return name.starts_with(L"\\\\?\\") ? name : L"\\\\?\\UNC\\" + name.substr(2);
  return L"\\\\?\\" + name;
}

std::string LastWindowsError() {
  wchar_t* text = nullptr;
  // Read before any other call can replace the thread's last error. The system allocates the text,
  // which is why it goes back through LocalFree; text stays null when there is no message for the
  // code.
  const DWORD code = GetLastError();
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = text != nullptr ? Utf8Of(fs::path(std::wstring(text))) : "Windows error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) out.pop_back();
  return out;
}
#endif

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter for bytes above 127, which std::tolower must not be given as negative values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A bare name such as "a.mkv" has no parent path; "." stands in so that the result can be opened
// and checked as a directory.
fs::path DirectoryOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

bool Writable(const fs::path& path) {
#ifdef _WIN32
  return _waccess(SystemName(Utf8Of(path)).c_str(), 2) == 0;
#else
  return access(path.c_str(), W_OK) == 0;
#endif
}

// The same file, through whatever names and links; false when either is
// missing.
bool SameExistingFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// The input `file` would be, if any: the same name in the show's
// directory, or the same file under another name.
std::optional<std::string> InputItWouldBe(const fs::path& file) {
  // By identity and not by spelling, so an absolute path or a link to the current directory counts
  // too.
  const bool in_show_directory = SameExistingFile(DirectoryOf(file), ".");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(".", error)) {
    const std::string name = Utf8Of(entry.path().filename());
    for (const std::string_view input : kShowInputs) {
      if (!SameIgnoringCase(name, input)) continue;
      // Two ways to hit an input that exists: the output has its name here, in whatever case, or
      // it is the same file under another name or in another directory, through a link. The name
      // returned is the one on disk.
      if (in_show_directory && SameIgnoringCase(Utf8Of(file.filename()), input)) return name;
      if (SameExistingFile(entry.path(), file)) return name;
    }
  }
  // An input that is not there yet was not met in the loop above, nor is one when the directory
  // cannot be listed. Creating it would still give the show a file to open, so the bare name is
  // enough to refuse.
  if (in_show_directory) {
    for (const std::string_view input : kShowInputs) {
      if (SameIgnoringCase(Utf8Of(file.filename()), input)) return std::string(input);
    }
  }
  return std::nullopt;
}

// The descriptor a name stands for: /dev/stdout, /dev/fd/N,
// /proc/self/fd/N and the like; -1 for any other name.
int DescriptorNamed(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return -1;
#else
  // Normalised first, so "/dev//stdout" and "/dev/./stdout" are recognised as well.
  const std::string name = path.lexically_normal().string();
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string& prefix :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"), "/proc/" + std::to_string(getpid()) + "/fd/"}) {
    // At least one and at most six characters may follow the prefix, which keeps the value within
    // an int for atoi: "/dev/fd/3" gives 3, while "/dev/fd/" and "/dev/fd/3x" end at -1.
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 6) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") == std::string::npos) return std::atoi(digits.c_str());
  }
  return -1;
#endif
}

// How a file is told from another: device and inode for what exists (and
// for a descriptor), the absolute path with its directories' links
// followed for what does not yet.
std::string IdentityOf(const OutputTarget& target) {
#ifndef _WIN32
  struct stat info {};
  // Both calls look at the file itself, so hard links, symbolic links and an open descriptor on
  // one file all give the same text. The words "inode" and "path" in front keep the two kinds of
  // identity from being mistaken for each other.
  if ((target.descriptor >= 0 ? fstat(target.descriptor, &info) : stat(target.file.c_str(), &info)) == 0) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
#endif
  std::error_code error;
  const fs::path absolute = fs::absolute(PathOf(target.file), error);
  // The part of the path that exists is resolved and the rest is kept as written. If "link" points
  // to "real", then "link/new.wav" and "real/new.wav" agree before either file is made.
  std::string name = Utf8Of(fs::weakly_canonical(absolute, error).lexically_normal());
  if (error) name = Utf8Of(absolute.lexically_normal());
#ifdef _WIN32
  // Windows' names differ in case only as the same file.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
  return "path " + name;
}

// The frame a still's name is for, if `name` is one of the range's.
std::optional<uint64_t> StillFrame(const std::string& name, const StillsRequest& stills) {
  // The shortest still name has 15 characters: 5 for "frame", 6 digits and 4 for ".png". The
  // digits are therefore all but 9 of the characters, "000012" in "frame000012.png".
  if (!name.starts_with("frame") || !name.ends_with(".png") || name.size() < 15) return std::nullopt;
  const std::string digits = name.substr(5, name.size() - 9);
  // Any number of 19 digits fits in 64 bits, so the conversion below cannot overflow.
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 19) return std::nullopt;
  const uint64_t frame = std::strtoull(digits.c_str(), nullptr, 10);
  // Building the name again refuses other spellings of the same number: "frame0000012.png" also
  // reads as 12, but the still for 12 is "frame000012.png".
  if (StillName(frame) != name || frame < stills.first || frame > stills.last) return std::nullopt;
  return frame;
}

bool ProcessAlive(unsigned long pid) {
#ifdef _WIN32
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // An invalid parameter is how Windows reports an id with no process. Any other failure, such as
  // denied access, counts as alive, so that the temporary is kept when in doubt.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  // A process handle becomes signalled when the process ends, so a wait of no length that times
  // out means it is still running.
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
#else
  // Signal 0 is not delivered and only tests for the process. EPERM means that it exists but
  // belongs to somebody else.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

unsigned long OwnProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// The process id in one of our temporaries' names, or 0 for any other name.
unsigned long TemporaryOwner(const std::string& name) {
  if (!name.starts_with(kTemporaryPrefix)) return 0;
  const std::size_t digits = kTemporaryPrefix.size();
  const std::size_t dash = name.find('-', digits);
  // A 32-bit process id has at most 10 digits, so a longer run is not one of ours.
  if (dash == std::string::npos || dash == digits || dash - digits > 10) return 0;
  if (name.find_first_not_of("0123456789", digits) != dash) return 0;
  const std::size_t letters = dash + 1;
  // For ".vexilune-capture-123-AbCdEf-x" the digits start at 18, the dash is at 21, the letters
  // start at 22 and the second dash is at 28. At least one character must follow it, which makes
  // 30 the least size here.
  if (name.size() < letters + kRandomLetters + 2 || name[letters + kRandomLetters] != '-') return 0;
  if (name.substr(letters, kRandomLetters).find_first_not_of(kLetters) != std::string::npos) return 0;
  return std::strtoul(name.substr(digits, dash - digits).c_str(), nullptr, 10);
}

// The tail of `name` that fits in a temporary's name, cut at a character.
std::string KeptName(const std::string& name) {
  // The tail is kept, not the head, because it holds the extension. With 18 for the prefix, up to
  // 10 for the id, 6 letters and 2 dashes, a name comes to 236 bytes at most.
  if (name.size() <= kLongestKeptName) return name;
  // Bytes of the form 10xxxxxx continue a UTF-8 character. If the cut falls inside one, the start
  // moves on to the next character and slightly fewer than 200 bytes remain.
  std::size_t start = name.size() - kLongestKeptName;
  while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) ++start;
  return name.substr(start);
}

// A new, empty file of ours in `directory` named for `name`.
std::string CreateTemporary(const fs::path& directory, const std::string& name, std::string& error) {
  const std::string stem =
      Utf8Of(directory / PathOf(std::string(kTemporaryPrefix) + std::to_string(OwnProcessId()) + "-"));
  int error_number = 0;
  for (int attempt = 0; attempt < platform::kTemporaryAttempts; ++attempt) {
    uint8_t random[kRandomLetters] = {};
    platform::RandomBytes(random, sizeof random);
    std::string candidate = stem;
    // Adding the attempt makes the letters differ from the last try even if the same random bytes
    // came again. With 62 letters, a byte of 255 on the first attempt gives index 7, "H".
    for (const uint8_t r : random) candidate += kLetters[(r + attempt) % kLetters.size()];
    candidate += '-';
    candidate += KeptName(name);
#ifdef _WIN32
    const HANDLE file = CreateFileW(SystemName(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return candidate;
    }
    // Only a name already taken is worth another attempt; new letters would not cure a missing
    // directory or a full disk.
    if (GetLastError() == ERROR_FILE_EXISTS) continue;
    error = "cannot make a temporary file in " + Utf8Of(directory) + ": " + LastWindowsError();
    return {};
#else
    // O_EXCL makes the call fail if anything has the name, a dangling link included, so no
    // existing file is taken over.
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The empty file stays behind to hold the name; it is opened again by name when the output
      // is written.
      close(fd);
      return candidate;
    }
    error_number = errno;
    if (error_number != EEXIST) break;
#endif
  }
  error = "cannot make a temporary file in " + Utf8Of(directory) + ": " + std::strerror(error_number);
  return {};
}

bool RemoveFile(const std::string& name) {
#ifdef _WIN32
  return DeleteFileW(SystemName(name).c_str()) != 0;
#else
  return unlink(name.c_str()) == 0;
#endif
}

}  // namespace

fs::path PathOf(const std::string& utf8) {
#ifdef _WIN32
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return fs::path(utf8);
#endif
}

std::string Utf8Of(const fs::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

std::FILE* OpenInput(const std::string& path) {
#ifdef _WIN32
  return _wfopen(SystemName(path).c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

std::string StillName(uint64_t frame) {
  // The largest 64-bit frame has 20 digits, so a name needs at most 30 bytes with its terminator.
  // Six digits is a minimum width: 7 gives "frame000007.png" and 1234567 gives "frame1234567.png".
  // StillFrame relies on this being the one spelling.
  char name[40];
  std::snprintf(name, sizeof name, "frame%06llu.png", static_cast<unsigned long long>(frame));
  return name;
}

bool ResolveOutput(const NamedOutput& output, OutputTarget& target, std::string& error) {
  target = OutputTarget{output.option, output.path, output.path};
  fs::path path = PathOf(output.path);
  std::error_code ignored;
  // Links are followed one at a time so that every name on the way can be tested for a descriptor.
  // /dev/stdout is commonly a link itself, and following it to the end would lose the descriptor
  // and arrive at a file to be replaced.
  for (int depth = 0;; ++depth) {
    if (const int fd = DescriptorNamed(path); fd >= 0) {
#ifndef _WIN32
      const int flags = fcntl(fd, F_GETFL);
      struct stat info {};
      // F_GETFL fails for a descriptor that is not open. /dev/stdin passes when descriptor 0 is
      // open for reading and writing, as a terminal often is.
      if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || fstat(fd, &info) != 0) {
        error = "cannot write " + output.path + ": descriptor " + std::to_string(fd) + " is not open for writing";
        return false;
      }
      target.device = S_ISCHR(info.st_mode);
#endif
      target.in_place = true;
      target.descriptor = fd;
      return true;
    }
    if (!fs::is_symlink(fs::symlink_status(path, ignored))) break;
    const fs::path to = fs::read_symlink(path, ignored);
    // Up to 40 links are followed, and one more is an error, which also ends a circle of links. An
    // empty target means that the link could not be read.
    if (depth == kLinkDepth || to.empty()) {
      error = "cannot write " + output.path + ": too many levels of links";
      return false;
    }
    // A relative target counts from the directory of the link, not the current one: "out/last.mkv"
    // pointing to "a.mkv" leads to "out/a.mkv".
    path = to.is_absolute() ? to : DirectoryOf(path) / to;
  }
  target.file = Utf8Of(path);
  std::error_code error_code;
  const fs::file_status status = fs::status(path, error_code);
  const fs::path directory = DirectoryOf(path);
  if (fs::is_directory(status)) {
    error = output.path + " is a directory";
  } else if (fs::exists(status) && !fs::is_regular_file(status)) {
    // Set before the checks below because a device or FIFO has to be written itself; renaming a
    // temporary over it would replace it with a regular file.
    target.in_place = true;
    target.device = fs::is_character_file(status);
    if (fs::is_socket(status)) {
      error = "cannot write " + output.path + ": it is a socket";
    } else if (!Writable(path)) {
      // Writable gives just yes or no, so the usual text for denied access is supplied here.
      error = "cannot write " + output.path + ": " + std::strerror(EACCES);
    } else {
      return true;
    }
  } else if (!fs::is_directory(directory, ignored)) {
    error = "cannot write " + output.path + ": no directory " + Utf8Of(directory);
  } else if (!Writable(directory)) {
    // Making the temporary and renaming it both change the directory, so its permission is needed
    // even when the file exists.
    error = "cannot write " + output.path + ": " + Utf8Of(directory) + " is not writable";
  } else if (fs::exists(status) && !Writable(path)) {
    // A rename does not ask for write permission on the file it replaces, so without this test a
    // read-only file would be overwritten.
    error = "cannot write " + output.path + ": it is read-only";
  } else {
    return true;
  }
  return false;
}

bool CheckDistinctOutputs(const std::vector<OutputTarget>& outputs, const StillsRequest* stills, std::string& error) {
  struct Seen {
    std::string identity;
    std::string what;
    bool device;
  };
  std::vector<Seen> seen;
  auto add = [&](const OutputTarget& target, const std::string& what) {
    const std::string identity = IdentityOf(target);
    for (const Seen& other : seen) {
      // Sharing is allowed when both are character devices, for example two outputs sent to
      // /dev/null. Two names for one FIFO are still refused.
      if (other.identity != identity || (other.device && target.device)) continue;
      error = other.what + " and " + what + " are the same file";
      return false;
    }
    seen.push_back({identity, what, target.device});
    return true;
  };
  for (const OutputTarget& output : outputs) {
    const std::string what = output.option + " " + output.path;
    if (output.descriptor < 0) {
      // The name as given and the file behind its links are both tested. A link called SOUND.CFG
      // that points elsewhere is caught by the first, and "out.mkv" linked to SOUND.CFG by the
      // second.
      for (const fs::path& name : {PathOf(output.path), PathOf(output.file)}) {
        if (const std::optional<std::string> input = InputItWouldBe(name)) {
          error = what + " would overwrite the show's own " + *input;
          return false;
        }
      }
    }
    if (!add(output, what)) return false;
  }
  if (stills == nullptr) return true;
  // The stills' directory, and each still of the range already there
  // (a link, say): no output may be one of them.
  OutputTarget directory{"--stills", stills->directory, stills->directory};
  const std::string directory_identity = IdentityOf(directory);
  std::error_code ignored;
  const fs::path canonical_directory = fs::weakly_canonical(fs::absolute(PathOf(stills->directory), ignored), ignored);
  for (const OutputTarget& output : outputs) {
    const std::string what = output.option + " " + output.path;
    // ResolveOutput refuses a directory that exists, but the stills' directory may not be there
    // yet; then the two paths are what shows the clash.
    if (IdentityOf(output) == directory_identity) {
      error = what + " is the stills' directory " + stills->directory;
      return false;
    }
    if (output.descriptor >= 0) continue;
    const fs::path file = fs::weakly_canonical(fs::absolute(PathOf(output.file), ignored), ignored);
    if (file.parent_path() == canonical_directory) {
      // Catches a still that is not there yet: with frames 1 to 10 asked for, an output named
      // frame000003.png in that directory is refused, and frame000011.png is not.
      if (StillFrame(Utf8Of(file.filename()), *stills)) {
        error = what + " is one of the stills, " + Utf8Of(PathOf(stills->directory) / file.filename());
        return false;
      }
    }
  }
  for (const auto& entry : fs::directory_iterator(PathOf(stills->directory), ignored)) {
    if (!StillFrame(Utf8Of(entry.path().filename()), *stills)) continue;
    OutputTarget still;
    const std::string name = Utf8Of(entry.path());
    std::string unused;
    // A still that cannot be resolved is passed over, as this function just looks for clashes.
    if (!ResolveOutput({"--stills", name}, still, unused)) continue;
    // The still is recorded as well as compared, so two stills of the range linked to one regular
    // file are refused too.
    if (!add(still, "the still " + name)) return false;
  }
  return true;
}

bool TemporaryDirectory(std::string& directory, std::string& error) {
  // Read here for the wording of the errors and to notice an empty value; the directory itself
  // comes from the standard library below.
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string named = tmpdir != nullptr ? "TMPDIR=" + std::string(tmpdir) : "the temporary directory";
  const std::string remedy = " (set TMPDIR to a writable directory, or give --wav FILE for the audio)";
  if (tmpdir != nullptr && *tmpdir == '\0') {
    error = "TMPDIR is set but empty: no place for the video's temporary audio" + remedy;
    return false;
  }
  std::error_code error_code;
  const fs::path path = fs::temp_directory_path(error_code);
  if (error_code || !fs::is_directory(path, error_code)) {
    error = "cannot keep the video's temporary audio in " + named + ": it is not a directory" + remedy;
    return false;
  }
  if (!Writable(path)) {
    error = "cannot keep the video's temporary audio in " + named + ": it is not writable" + remedy;
    return false;
  }
  directory = Utf8Of(path);
  return true;
}

std::FILE* OpenOutput(const std::string& path, std::string& error) {
#ifdef _WIN32
  std::FILE* file = _wfopen(SystemName(path).c_str(), L"wb");
  if (file == nullptr) error = "cannot write " + path + ": " + std::strerror(errno);
  return file;
#else
  int fd = -1;
  if (const int named = DescriptorNamed(path); named >= 0) {
    // The copy gets a number of 3 or above, clear of the standard streams, and is closed on exec.
    // Closing the returned stream closes the copy and leaves the capture's own descriptor open.
    fd = fcntl(named, F_DUPFD_CLOEXEC, 3);
  } else {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
      // No reader yet: wait for one, looking out for a stop signal.
      while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && (errno == ENXIO || errno == EINTR)) {
        ThrowIfStopped();
        pollfd stop{StopSignalDescriptor(), POLLIN, 0};
        // Without a reader a non-blocking open fails at once with ENXIO, so the loop tries again
        // after at most 50 ms. When there is no stop descriptor the count is 0 and poll is a plain
        // pause.
        poll(&stop, stop.fd >= 0 ? 1 : 0, 50);
      }
      // Back to blocking mode, or a write to a full FIFO would fail instead of waiting for the
      // reader.
      if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
      while ((fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) < 0 && errno == EINTR) {
        ThrowIfStopped();
      }
    }
  }
  std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    // The message is made before the close below, which could change errno. That close is needed
    // because no stream took over the descriptor.
    error = "cannot write " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
  }
  return file;
#endif
}

std::string FfmpegFileName(const std::string& path) {
  if (const int fd = DescriptorNamed(PathOf(path)); fd >= 0) return "pipe:" + std::to_string(fd);
  return "file:" + path;
}

void RemoveStaleTemporaries(const std::string& directory) {
  std::error_code ignored;
  const unsigned long own = OwnProcessId();
  for (const auto& entry : fs::directory_iterator(PathOf(directory), ignored)) {
    const unsigned long owner = TemporaryOwner(Utf8Of(entry.path().filename()));
    // An owner of 0 marks a name that is not a temporary's, and this capture's own may be in use.
    // If an old id now belongs to another process, the file stays until a later capture finds it
    // gone.
    if (owner == 0 || owner == own || ProcessAlive(owner)) continue;
    // The entry's own status is taken, without following links, so a link or directory with such a
    // name is left alone.
    if (fs::is_regular_file(entry.symlink_status(ignored))) RemoveFile(Utf8Of(entry.path()));
  }
}

std::string OutputFiles::Begin(const OutputTarget& target, std::string& error) {
  // Nothing is recorded for an output written in place, which is what keeps Commit and
  // RemoveTemporaries away from it. OpenOutput and FfmpegFileName turn the /dev/fd/N name back
  // into the descriptor.
  if (target.in_place) return target.descriptor >= 0 ? "/dev/fd/" + std::to_string(target.descriptor) : target.path;
  const fs::path file = PathOf(target.file);
  // Made in the file's own directory so that the rename in Commit normally stays within one file
  // system, where it is a single step and not a copy.
  const std::string temporary = CreateTemporary(DirectoryOf(file), Utf8Of(file.filename()), error);
  if (temporary.empty()) return {};
#ifndef _WIN32
  // A file replaced keeps its permissions.
  struct stat info {};
  // The mask keeps the permission bits and drops the file type. For a new file stat fails and the
  // mode from creation stands.
  if (stat(target.file.c_str(), &info) == 0) chmod(temporary.c_str(), info.st_mode & 07777);
#endif
  pending_.push_back({temporary, target.file, target.path});
  return temporary;
}

std::string OutputFiles::Scratch(const std::string& directory, const std::string& name, std::string& error) {
  const std::string temporary = CreateTemporary(PathOf(directory), name, error);
  // The empty file name marks this as scratch for Commit. The temporary is also its own display
  // name, so Named leaves it unchanged in a message.
  if (!temporary.empty()) pending_.push_back({temporary, {}, temporary});
  return temporary;
}

int64_t OutputFiles::SizeOf(const std::string& name) {
  std::error_code error;
  const uintmax_t size = fs::file_size(PathOf(name), error);
  return error ? -1 : static_cast<int64_t>(size);
}

void OutputFiles::AddDirectory(const std::string& path) { directories_.push_back(path); }

std::string OutputFiles::Named(std::string message) const {
  for (const Pending& pending : pending_) {
    // The search resumes after the inserted text, so the loop ends even when the replacement
    // contains the temporary's name or equals it.
    for (std::size_t at = 0; (at = message.find(pending.temporary, at)) != std::string::npos;
         at += pending.named.size()) {
      message.replace(at, pending.temporary.size(), pending.named);
    }
  }
  return message;
}

bool OutputFiles::Commit(std::string& error) {
  bool ok = true;
  std::vector<Pending> left;
  for (const Pending& pending : pending_) {
    if (pending.file.empty()) {
      RemoveFile(pending.temporary);
      continue;
    }
#ifdef _WIN32
    const bool moved = MoveFileExW(SystemName(pending.temporary).c_str(), SystemName(pending.file).c_str(),
                                   MOVEFILE_REPLACE_EXISTING) != 0;
    const std::string reason = moved ? std::string() : LastWindowsError();
#else
    // POSIX rename replaces an existing file in one step, so a reader sees the old content or the
    // new, not a mixture.
    const bool moved = std::rename(pending.temporary.c_str(), pending.file.c_str()) == 0;
    const std::string reason = moved ? std::string() : std::strerror(errno);
#endif
    if (moved) continue;
    // A failed entry stays pending, so RemoveTemporaries deletes its temporary later. The loop
    // goes on: if the second of three renames fails, the first and third files are in place and
    // the error names the second.
    left.push_back(pending);
    if (ok) error = "cannot put " + pending.file + " in place: " + reason;
    ok = false;
  }
  pending_ = std::move(left);
  // Forgetting the directories means that they are kept, also after a failed rename.
  directories_.clear();
  return ok;
}

void OutputFiles::RemoveTemporaries() {
  // Files go before directories, since a directory that still holds a temporary is not empty and
  // would stay.
  for (const Pending& pending : pending_) RemoveFile(pending.temporary);
  // Last added is removed first, so "a/b" added after "a" is gone by the time "a" is tested. A
  // directory that holds anything else, or cannot be read, is left.
  for (auto dir = directories_.rbegin(); dir != directories_.rend(); ++dir) {
    std::error_code ignored;
    if (fs::is_empty(PathOf(*dir), ignored)) fs::remove(PathOf(*dir), ignored);
  }
  // Emptying both lists lets the destructor call this again after an explicit call without
  // deleting anything more.
  pending_.clear();
  directories_.clear();
}

}  // namespace capture
