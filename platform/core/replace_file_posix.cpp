// Saving by a new file renamed over the old one. A save holds an exclusive
// lock on its temporary file from creation to rename; a temporary nobody
// holds locked belongs to a save that died, and the next save removes it
// unread.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/replace_file.h"

namespace platform {
namespace {

// Only a plain file of ours with no other name, that no save holds locked.
void RemoveIfStale(int dir_fd, const char* name) {
  const int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat named {};
    if (fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == info.st_ino &&
        named.st_dev == info.st_dev) {
      unlinkat(dir_fd, name, 0);
    }
  }
  close(fd);
}

void RemoveStaleTemporaries(const std::string& directory, const std::string& target) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (IsTemporaryOf(entry->d_name, target)) RemoveIfStale(dirfd(dir), entry->d_name);
  }
  closedir(dir);
}

// Creates and locks a new temporary; -1 when every attempt's name is taken
// or the directory refuses. A file taken for stale between its creation
// and the lock (it has no name any more) is given up for the next name.
int CreateTemporary(const std::string& target, const TemporaryNamer& namer, std::string& name) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = namer(target, attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST || errno == ELOOP) continue;
      return -1;
    }
    // Where the file system has no locks this goes on unlocked; another
    // save cannot lock there either, and so removes nothing. A signal only
    // interrupts the wait for the lock.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
    close(fd);
  }
  return -1;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool RandomBytes(uint8_t* bytes, std::size_t size) {
  return getrandom(bytes, size, 0) == static_cast<ssize_t>(size);
}

std::string CreateUniqueFile(const std::string& stem, const std::string& suffix) {
  std::string pattern = stem + "XXXXXX" + suffix;
  const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

ReplaceOutcome ReplaceFileSafely(const std::string& target, const std::function<bool(int fd)>& write_contents,
                                 const TemporaryNamer& namer) {
  const std::string directory = DirectoryOf(target);
  RemoveStaleTemporaries(directory, BaseNameOf(target));
  std::string temporary;
  const int fd = CreateTemporary(target, namer, temporary);
  if (fd < 0) return ReplaceOutcome::CannotCreate;
  bool ok = write_contents(fd);
  ok = fsync(fd) == 0 && ok;
  if (!ok) {
    unlink(temporary.c_str());
    close(fd);
    return ReplaceOutcome::WriteFailed;
  }
  // The lock is held across the rename, so no other save takes the file
  // for a stale one while it still has its temporary name.
  const bool renamed = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!renamed) unlink(temporary.c_str());
  const bool closed = close(fd) == 0;
  if (!renamed) return ReplaceOutcome::CannotRename;
  SyncDirectory(directory);
  return closed ? ReplaceOutcome::Replaced : ReplaceOutcome::CloseFailed;
}

}  // namespace platform
