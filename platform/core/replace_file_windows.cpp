// Saving by a new file moved over the old one, the way Windows offers: the
// temporary is created exclusively (CREATE_NEW, never through a reparse
// point) and held open without sharing (only the move may touch it) from
// creation to the move, flushed, then MoveFileExW replaces the target with
// write-through. A temporary that can be opened without sharing belongs to
// no live save, and the next save removes it unread.
#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include "platform/core/replace_file.h"
#include "platform/core/wide_name.h"

namespace platform {
namespace {

std::string NarrowName(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  return out;
}

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The folder with its separator, to put a name after; empty for the current one.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only a plain file with no other name that nobody has open.
void RemoveIfStale(const std::wstring& name) {
  const HANDLE file = CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      info.nNumberOfLinks == 1) {
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(file);
}

void RemoveStaleTemporaries(const std::string& directory, const std::string& target) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(WideName(directory + "." + target + ".*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (IsTemporaryOf(NarrowName(found.cFileName), target)) RemoveIfStale(WideName(directory) + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Creates a new temporary and opens a descriptor on it; -1 when every
// attempt's name is taken or the directory refuses.
int CreateTemporary(const std::string& target, const TemporaryNamer& namer, std::wstring& name) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    name = WideName(namer(target, attempt));
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) continue;
      return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd >= 0) return fd;
    CloseHandle(file);
    DeleteFileW(name.c_str());
    return -1;
  }
  return -1;
}

}  // namespace

std::wstring WideName(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<size_t>(size - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), size);
  return out;
}

bool RandomBytes(uint8_t* bytes, std::size_t size) {
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

std::string CreateUniqueFile(const std::string& stem, const std::string& suffix) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string unique = stem + RandomLetters(attempt) + suffix;
    const HANDLE file =
        CreateFileW(WideName(unique).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return unique;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return {};
  }
  return {};
}

ReplaceOutcome ReplaceFileSafely(const std::string& target, const std::function<bool(int fd)>& write_contents,
                                 const TemporaryNamer& namer) {
  RemoveStaleTemporaries(DirectoryOf(target), BaseNameOf(target));
  std::wstring temporary;
  const int fd = CreateTemporary(target, namer, temporary);
  if (fd < 0) return ReplaceOutcome::CannotCreate;
  bool ok = write_contents(fd);
  ok = _commit(fd) == 0 && ok;
  if (!ok) {
    DeleteFileW(temporary.c_str());
    _close(fd);
    return ReplaceOutcome::WriteFailed;
  }
  // Held open across the move (its sharing allows only that), so no other
  // save takes it for a stale one while it has its temporary name.
  const bool moved =
      MoveFileExW(temporary.c_str(), WideName(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!moved) DeleteFileW(temporary.c_str());
  const bool closed = _close(fd) == 0;
  if (!moved) return ReplaceOutcome::CannotRename;
  return closed ? ReplaceOutcome::Replaced : ReplaceOutcome::CloseFailed;
}

}  // namespace platform
