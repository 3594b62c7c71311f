// WAV (RIFF PCM), PNG (zlib-compressed RGB rows) and the CSV frame log.
#include "capture/media_files.h"

#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace capture {
namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& head, const uint8_t* body, std::size_t body_bytes,
              std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = head.empty() || std::fwrite(head.data(), 1, head.size(), file) == head.size();
  if (ok && body_bytes > 0) ok = std::fwrite(body, 1, body_bytes, file) == body_bytes;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBe32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WriteWav(const std::string& path, const AudioTrack& audio, std::string& error) {
  const uint32_t data_bytes = static_cast<uint32_t>(audio.bytes.size());
  std::vector<uint8_t> head;
  head.insert(head.end(), {'R', 'I', 'F', 'F'});
  PutLe(head, 36 + data_bytes, 4);
  head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(head, 16, 4);
  PutLe(head, 1, 2);  // PCM
  PutLe(head, audio.channels, 2);
  PutLe(head, audio.rate_hz, 4);
  PutLe(head, audio.rate_hz * audio.BytesPerFrame(), 4);
  PutLe(head, audio.BytesPerFrame(), 2);
  PutLe(head, audio.bits, 2);
  head.insert(head.end(), {'d', 'a', 't', 'a'});
  PutLe(head, data_bytes, 4);
  if (audio.bits == 16) return WriteAll(path, head, audio.bytes.data(), audio.bytes.size(), error);
  // 8-bit WAV samples are unsigned.
  std::vector<uint8_t> unsigned_samples(audio.bytes);
  for (uint8_t& sample : unsigned_samples) sample ^= 0x80;
  return WriteAll(path, head, unsigned_samples.data(), unsigned_samples.size(), error);
}

bool WritePng(const std::string& path, const platform::RgbImage& image, std::string& error) {
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((row_bytes + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter: none
    const auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(y * row_bytes);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(row_bytes));
  }
  uLongf packed_bytes = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_bytes);
  if (compress2(packed.data(), &packed_bytes, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    error = "cannot compress " + path;
    return false;
  }
  packed.resize(packed_bytes);
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBe32(header, static_cast<uint32_t>(image.width));
  PutBe32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
  PngChunk(png, "IHDR", header);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", {});
  return WriteAll(path, png, nullptr, 0, error);
}

std::string FrameLogLine(const FrameRecord& record) {
  char line[160];
  std::snprintf(line, sizeof line, "%" PRIu64 ",%.6f,%u,%u,%s,%08" PRIx32 ",%08" PRIx32, record.frame,
                static_cast<double>(record.time_ns) / 1e9, record.position, record.row,
                record.mode == platform::VideoMode::Graphics ? "graphics" : "text", record.display_crc32,
                record.palette_crc32);
  return line;
}

bool WriteFrameLog(const std::string& path, const std::vector<FrameRecord>& frames, std::string& error) {
  std::string text = std::string(kFrameLogHeader) + "\n";
  for (const FrameRecord& record : frames) text += FrameLogLine(record) + "\n";
  return WriteAll(path, {}, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}

}  // namespace capture
