// A name is looked at before it is opened: where the file system drops
// O_NONBLOCK (node's, under the WebAssembly build) opening a FIFO would wait
// for a writer for ever. Natively O_NONBLOCK still covers a FIFO put in
// its place in between, and fstat what was opened.
#include "platform/core/file_input.h"

// On Windows the file is opened in binary mode (the C library would turn
// CR LF into LF and stop at ^Z), by its wide name, and is not inherited.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "platform/core/wide_name.h"
#endif

namespace platform {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string NameIgnoringCase(const std::string& path) {
  const std::filesystem::path given(path);
  const std::string name = given.filename().string();
  const std::filesystem::path directory = given.has_parent_path() ? given.parent_path() : ".";
  std::error_code error;
  std::vector<std::string> matches;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    std::error_code kind_error;
    if (!SameIgnoringCase(entry, name) || it->is_directory(kind_error) || kind_error) continue;
    if (entry == name) return path;
    matches.push_back(entry);
  }
  if (matches.empty()) return path;
  const std::string spelling = *std::min_element(matches.begin(), matches.end());
  return given.has_parent_path() ? (given.parent_path() / spelling).string() : spelling;
}

int OpenRegularForReading(const std::string& name) {
#ifdef _WIN32
  const int fd = _wopen(WideName(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
  struct stat named {};
  if (stat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

long ReadUpTo(int fd, uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, into + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

bool WriteAll(int fd, const uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace platform
