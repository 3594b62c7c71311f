/*
 * Hands the replacement to the platform layer and folds its outcome into the kit's error codes, so
 * several distinct failures reach the caller as one.
 */
#include "music/kit_files.h"

#include "music/error_messages.h"

namespace music {

uint16_t ReplaceFile(const std::string& target, const std::function<bool(int fd)>& write_contents,
                     const TemporaryNamer& namer) {
  switch (platform::ReplaceFileSafely(target, write_contents, namer)) {
    case platform::ReplaceOutcome::Replaced:
      return kErrorOk;
    case platform::ReplaceOutcome::CannotCreate:
    case platform::ReplaceOutcome::CannotRename:
    case platform::ReplaceOutcome::WriteFailed:  // a full disk or the file-size limit
      return kErrorUnableToWrite;
    case platform::ReplaceOutcome::CloseFailed:
      return kErrorInvalidFileHandle;
  }
  // A value matching no case counts as a failed write, never as success.
  return kErrorUnableToWrite;
}

}  // namespace music
