// The monitor's picture unpacked into RGB bytes.
#include "platform/core/frame_image.h"

namespace platform {

// Unpacks the monitor's 32-bit pixels, row after row, into three bytes each, using the monitor's
// own layout.
RgbImage FrameImage(const Monitor& monitor) {
  RgbImage image{monitor.Width(), monitor.Height(), std::vector<uint8_t>(monitor.Pixels().size() * 3)};
  uint8_t* out = image.rgb.data();
  for (const uint32_t pixel : monitor.Pixels()) {
    UnpackPixel(pixel, monitor.Layout(), out);
    out += 3;
  }
  return image;
}

RgbImage FrameImage(const Pc& pc, bool cursor_on) {
  // A new monitor's first scan-out converts the whole picture, so one is enough.
  Monitor monitor;
  monitor.ScanOut(pc, cursor_on);
  return FrameImage(monitor);
}

}  // namespace platform
