// Pictures decoded once: what a picture writes (its opaque pixels, in the
// order the drawer writes them) kept so that drawing it again is a few
// block copies instead of a decode.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "video/display.h"

namespace video {

struct DecodedPicture {
  // A stretch of opaque pixels, `at` counted linearly from the corner.
  struct Span {
    int64_t at;
    uint32_t length;
  };
  std::vector<Span> spans;
  std::vector<uint8_t> pixels;  // the spans' pixels back to back
  // One past the last written pixel, from the corner. Every row starts at
  // least a screen row after the one before, so nothing lies before it.
  int64_t end = 0;
  std::size_t image_end = 0;  // just past the last image item, where the palette search starts
};

// Decodes a picture's items by the drawer's rules; empty for bytes the
// drawer would not draw.
DecodedPicture DecodePicture(std::span<const uint8_t> picture);

// Copies the pixels with the corner at the 16-bit offset `origin`, if that
// is the same as decoding there: every written pixel lands on the surface
// with no offset wrapping past 65535. Otherwise draws nothing and yields false.
bool PlaceDecoded(uint16_t origin, const DecodedPicture& decoded, Surface target);

// The decoded form of one of the built-in pictures (decoded from their
// embedded bytes at the first call); nullptr for any other bytes.
const DecodedPicture* BuiltInDecoded(std::span<const uint8_t> picture);

}  // namespace video
