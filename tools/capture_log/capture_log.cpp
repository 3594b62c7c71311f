/*
 * Turns the log's text into rows by column position alone. The first line must equal the capture's
 * own header constant exactly, so that the fixed column order below can be relied on. Each later
 * line then becomes one Row, and the first short line abandons the whole read.
 */
#include "capture_log.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "capture/media_files.h"

namespace capture_log {

std::vector<Row> Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read");
  std::string line;
  std::getline(in, line);
  if (line != capture::kFrameLogHeader) {
    throw std::runtime_error(path + ": not a frame log");
  }
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string frame, time_s, position, row, mode;
    Row r;
    std::getline(fields, frame, ',');
    std::getline(fields, time_s, ',');
    std::getline(fields, position, ',');
    std::getline(fields, row, ',');
    std::getline(fields, mode, ',');
    std::getline(fields, r.display_crc32, ',');
    std::getline(fields, r.palette_crc32, ',');
    // Once a line runs out, later getline calls leave their strings empty, so testing the last
    // column catches a missing one, and a blank line too.
    if (r.palette_crc32.empty()) throw std::runtime_error(path + ": a line with fields missing: " + line);
    r.frame = std::stoi(frame);
    r.time_s = std::stod(time_s);
    r.position = std::stoi(position);
    r.row = std::stoi(row);
    r.graphics = mode == "graphics";
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace capture_log
