// WAV (RIFF PCM) and the CSV frame log; the PNG encoder is in png_libpng.cpp.
#include "capture/media_files.h"

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "capture/output_files.h"

namespace capture {
namespace {

// Puts the audio, the frame log and the stills into their files. A WAV grows as the show runs:
// Open queues 44 placeholder bytes, Append collects samples behind them, and Close goes back to
// the start to write the real header once the length is known. After a failed write the rest of
// the audio is dropped, and the caller hears of it from Close. The log and the stills are each
// opened, written and closed in one call.
bool WriteAll(const std::string& path, const uint8_t* bytes, std::size_t size, std::string& error) {
  std::FILE* file = OpenOutput(path, error);
  if (file == nullptr) return false;
  bool ok = size == 0 || std::fwrite(bytes, 1, size, file) == size;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

// The 44-byte RIFF header of a PCM WAV file.
std::array<uint8_t, 44> WavHeader(const AudioTrack& format, uint32_t data_bytes) {
  std::array<uint8_t, 44> head{};
  auto put_text = [&head](std::size_t at, const char* text) { std::memcpy(head.data() + at, text, 4); };
  // Low byte first whatever the host's byte order: 44100 (0xAC44) in four bytes becomes 44 AC 00
  // 00.
  auto put_le = [&head](std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) head[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put_text(0, "RIFF");
  // The RIFF size leaves out its own first 8 bytes, so 1000 bytes of samples give 36 + 1000 =
  // 1036.
  put_le(4, 36 + data_bytes, 4);
  put_text(8, "WAVE");
  put_text(12, "fmt ");
  put_le(16, 16, 4);
  put_le(20, 1, 2);  // PCM
  put_le(22, format.channels, 2);
  put_le(24, format.rate_hz, 4);
  put_le(28, format.rate_hz * format.BytesPerFrame(), 4);
  put_le(32, format.BytesPerFrame(), 2);
  put_le(34, format.bits, 2);
  put_text(36, "data");
  put_le(40, data_bytes, 4);
  return head;
}

constexpr std::size_t kWriteBufferBytes = 1 << 20;

}  // namespace

WavFile::~WavFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool WavFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  file_ = OpenOutput(path, error);
  if (file_ == nullptr) return false;
  // Room for the header.
  const std::array<uint8_t, 44> header = WavHeader(AudioTrack{}, 0);
  pending_.assign(header.begin(), header.end());
  return true;
}

void WavFile::Append(std::span<const uint8_t> samples, uint16_t bits) {
  // A run that needs no WAV still hands its samples here with no file open; they are ignored.
  if (file_ == nullptr || failed_ || samples.empty()) return;
  data_bytes_ += samples.size();
  if (bits == 16 && samples.size() >= kWriteBufferBytes) {
    // A whole track at once goes out as it is.
    Flush();
    Write(samples);
    return;
  }
  const std::size_t at = pending_.size();
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  // 8-bit WAV samples are unsigned.
  if (bits == 8) {
    // Flipping the top bit adds 128: -128 (0x80) becomes 0, silence (0) becomes 0x80, 127 becomes
    // 0xFF. Starting at `at` spares the header and samples already converted.
    for (std::size_t i = at; i < pending_.size(); ++i) pending_[i] ^= 0x80;
  }
  if (pending_.size() >= kWriteBufferBytes) Flush();
}

void WavFile::Write(std::span<const uint8_t> bytes) {
  if (!failed_ && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    // Kept at once, since later library calls may change errno before Close reports it.
    error_number_ = errno;
  }
}

// A frame's samples are a few kilobytes: they go out a megabyte a write.
void WavFile::Flush() {
  Write(pending_);
  pending_.clear();
}

bool WavFile::Close(const AudioTrack& format, std::string& error) {
  if (file_ == nullptr) return false;
  // The last samples must be written before the seek, or they would follow the header and
  // overwrite the start of the audio.
  Flush();
  const std::array<uint8_t, 44> header = WavHeader(format, static_cast<uint32_t>(data_bytes_));
  if (!failed_ && (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size())) {
    failed_ = true;
    error_number_ = errno;
  }
  // stdio may hold bytes back until now, so a full disk can first show here. An earlier error
  // keeps its number.
  if (std::fclose(file_) != 0 && !failed_) {
    failed_ = true;
    error_number_ = errno;
  }
  // Keeps the destructor from closing the file a second time.
  file_ = nullptr;
  if (failed_) error = "cannot write " + path_ + ": " + std::strerror(error_number_);
  return !failed_;
}

bool WriteWav(const std::string& path, const AudioTrack& audio, std::string& error) {
  WavFile wav;
  if (!wav.Open(path, error)) return false;
  wav.Append(audio.bytes, audio.bits);
  return wav.Close(audio, error);
}

bool WritePng(const std::string& path, const platform::RgbImage& image, std::string& error) {
  std::FILE* file = OpenOutput(path, error);
  if (file == nullptr) return false;
  bool ok = EncodePng(file, image);
  // Read before fclose, which may set errno itself.
  const int write_error = errno;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) error = "cannot write " + path + ": " + std::strerror(write_error != 0 ? write_error : errno);
  return ok;
}

std::string FrameLogLine(const FrameRecord& record) {
  char line[160];
  // Nanoseconds become seconds to six places, 1500000000 giving 1.500000; the checksums are padded
  // to eight hex digits.
  std::snprintf(line, sizeof line, "%" PRIu64 ",%.6f,%u,%u,%s,%08" PRIx32 ",%08" PRIx32, record.frame,
                static_cast<double>(record.time_ns) / 1e9, record.position, record.row,
                record.mode == platform::VideoMode::Graphics ? "graphics" : "text", record.display_crc32,
                record.palette_crc32);
  return line;
}

// With no frames the log is still written, holding the heading line alone.
bool WriteFrameLog(const std::string& path, const std::vector<FrameRecord>& frames, std::string& error) {
  std::string text = std::string(kFrameLogHeader) + "\n";
  for (const FrameRecord& record : frames) text += FrameLogLine(record) + "\n";
  return WriteAll(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}

}  // namespace capture
