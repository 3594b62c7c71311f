// The audio laid out on the frames while the show runs equals laying the
// whole rendered music out afterwards, however the music, the origin and
// the frames arrive, and little of the music is held on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/audio_layout.h"
#include "platform/core/retrace.h"

namespace {

using capture::AudioLayout;
using capture::AudioTrack;

// The layout done longhand after the run: frame k carries the music heard
// from retrace r_k - 1 to r_k, silence where there is none.
std::vector<uint8_t> LaidOutAfterwards(const std::vector<uint8_t>& music, uint32_t rate, uint32_t frame_bytes,
                                       int64_t origin_frames, const std::vector<uint64_t>& retraces) {
  std::vector<uint8_t> out;
  const auto music_frames = static_cast<int64_t>(music.size() / frame_bytes);
  for (uint64_t retrace : retraces) {
    const uint64_t from = retrace > 0 ? retrace - 1 : 0;
    const int64_t begin = static_cast<int64_t>(platform::retrace::StartFrame(from, rate)) - origin_frames;
    const int64_t end = static_cast<int64_t>(platform::retrace::StartFrame(from + 1, rate)) - origin_frames;
    for (int64_t f = begin; f < end; ++f) {
      for (uint32_t b = 0; b < frame_bytes; ++b) {
        out.push_back(f >= 0 && f < music_frames ? music[static_cast<std::size_t>(f * frame_bytes + b)] : 0);
      }
    }
  }
  return out;
}

TEST(AudioLayout, StreamedEqualsLaidOutAfterwards) {
  struct Case {
    const char* name;
    bool stereo, sixteen_bit;
    uint64_t origin_us;         // 0: the host never says
    int music_chunk_frames;     // rendered this many at a time; 0: no music
    int music_lead_retraces;    // how far the rendering runs ahead of the frames (negative: behind)
    int origin_at_frame;        // the frame at which the origin becomes known
  } const cases[] = {
      {"music behind the frames", true, true, 640'000, 512, -3, 40},
      {"music ahead of the frames", true, true, 640'000, 4096, 5, 40},
      {"origin known late", true, true, 640'000, 300, 0, 200},
      {"8-bit mono, odd chunks", false, false, 1'000'003, 77, 1, 50},
      {"no origin ever", true, true, 0, 256, 0, 0},
      {"no music at all", true, true, 0, 0, 0, 0},
  };
  constexpr uint32_t kRate = 44100;
  for (const Case& c : cases) {
    const platform::OutputInfo format{kRate, c.stereo, c.sixteen_bit, 0, 0};
    const uint32_t frame_bytes = c.music_chunk_frames > 0 ? format.BytesPerFrame() : 4;
    std::vector<uint8_t> streamed;
    AudioLayout layout([&](std::span<const uint8_t> samples, const AudioTrack& track) {
      EXPECT_EQ(track.BytesPerFrame(), frame_bytes) << c.name;
      streamed.insert(streamed.end(), samples.begin(), samples.end());
    });
    std::vector<uint8_t> music;
    std::vector<uint64_t> retraces;
    const int64_t origin_frames = c.origin_us > 0 ? static_cast<int64_t>((c.origin_us * kRate + 500'000) / 1'000'000) : 0;
    for (uint64_t retrace = 1; retrace <= 600; ++retrace) {
      // Render up to the music heard at this retrace, give or take the lead.
      const int64_t wanted = static_cast<int64_t>(platform::retrace::StartFrame(retrace + c.music_lead_retraces, kRate)) -
                             origin_frames;
      while (c.music_chunk_frames > 0 && retrace > 45 && retrace < 500 &&
             static_cast<int64_t>(music.size() / frame_bytes) < wanted) {
        std::vector<uint8_t> chunk(static_cast<std::size_t>(c.music_chunk_frames) * frame_bytes);
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>((music.size() + i) * 7 + 1);
        music.insert(music.end(), chunk.begin(), chunk.end());
        layout.AddMusic(chunk, format);
      }
      if (c.origin_us > 0 && static_cast<int>(retrace) == c.origin_at_frame) layout.SetOrigin(c.origin_us);
      if (c.origin_us > 0 && static_cast<int>(retrace) == c.origin_at_frame + 1) layout.SetOrigin(c.origin_us + 999);
      layout.AddFrame(retrace);
      retraces.push_back(retrace);
      // Once the origin is known only the music the waiting frames need is held.
      if (c.origin_us > 0 && static_cast<int>(retrace) > c.origin_at_frame) {
        const std::size_t room = (static_cast<std::size_t>(std::abs(c.music_lead_retraces)) + 2) * 630 +
                                 static_cast<std::size_t>(c.music_chunk_frames);
        ASSERT_LE(layout.HeldMusicBytes(), room * frame_bytes) << c.name << " retrace " << retrace;
      }
    }
    layout.Finish();
    const std::vector<uint8_t> expected = LaidOutAfterwards(music, kRate, frame_bytes, origin_frames, retraces);
    ASSERT_EQ(streamed.size(), expected.size()) << c.name;
    EXPECT_TRUE(streamed == expected) << c.name;
    ASSERT_EQ(layout.FrameSamples().size(), retraces.size() + 1) << c.name;
    EXPECT_EQ(layout.FrameSamples().back() * frame_bytes, expected.size()) << c.name;
  }
}

}  // namespace
