// The window's pixels on a private X server (started by live/backend.sh)
// against a reference scaling of the capture's still of the same frame: a
// graphics frame and a text frame of the show, at the first window size and
// after resizes. The presentation path comes from the environment
// (VEXILUNE_PRESENT, VEXILUNE_SCALING), as the program takes it: the window
// surface and the renderer with nearest scaling must match exactly, sharp
// scaling within the rounding of one smoothing pass.
//
// The same on SDL's offscreen video driver (EGL on Mesa's llvmpipe, no X
// server), on the renderer's path, read back with SDL_RenderReadPixels on
// the main thread: the picture at several sizes, and the show run through
// floods of display and size changes. And there, the renderer handing over
// to the window surface when it cannot make a texture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "demo/program.h"
#include "live_window.h"
#include "platform/core/frame_image.h"
#include "platform/core/headless_pc.h"
#include "platform/core/picture_fit.h"
#include "platform/player/headless_music.h"
#include "platform/sdl/sdl_pc.h"
#include "platform/sdl/window_presenter.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

using live_window::Image;
using live_window::WindowId;
using live_window::WindowImage;

bool SharpScaling() {
  const char* present = std::getenv("VEXILUNE_PRESENT");
  const char* scaling = std::getenv("VEXILUNE_SCALING");
  return present != nullptr && std::string(present) == "renderer" &&
         !(scaling != nullptr && std::string(scaling) == "nearest");
}

// The still scaled into a window of this size: the 4:3 rectangle between
// black bars, sampled at the centre of each window pixel; with sharp
// scaling, first the whole multiple and then one linear pass from it.
// `tie` moves the sampling point a hair back: where it falls exactly on the
// edge between two source pixels, the GPU may take either.
Image ReferenceScaling(const platform::RgbImage& still, int width, int height, double tie_u = 0, double tie_v = 0,
                       bool sharp = SharpScaling()) {
  Image out{width, height, std::vector<uint8_t>(std::size_t(width) * height * 3, 0)};
  const platform::PixelRect fit = platform::LetterboxRect(width, height);
  const int k = sharp ? platform::WholeMultiple(still.width, still.height, fit) : 1;
  const int big_w = still.width * k, big_h = still.height * k;
  const bool linear = sharp && !(big_w == fit.width && big_h == fit.height);
  auto source = [&](int x, int y, int c) {
    x = std::clamp(x, 0, big_w - 1) / k;
    y = std::clamp(y, 0, big_h - 1) / k;
    return static_cast<double>(still.rgb[(static_cast<std::size_t>(y) * still.width + x) * 3 + c]);
  };
  for (int y = 0; y < fit.height; ++y) {
    for (int x = 0; x < fit.width; ++x) {
      uint8_t* pixel = &out.rgb[(static_cast<std::size_t>(fit.y + y) * width + fit.x + x) * 3];
      const double u = (x + 0.5) * big_w / fit.width - tie_u, v = (y + 0.5) * big_h / fit.height - tie_v;
      for (int c = 0; c < 3; ++c) {
        if (!linear) {
          pixel[c] = static_cast<uint8_t>(source(static_cast<int>(u), static_cast<int>(v), c));
          continue;
        }
        const double fu = u - 0.5, fv = v - 0.5;
        const int x0 = static_cast<int>(std::floor(fu)), y0 = static_cast<int>(std::floor(fv));
        const double ax = fu - x0, ay = fv - y0;
        const double value = (1 - ay) * ((1 - ax) * source(x0, y0, c) + ax * source(x0 + 1, y0, c)) +
                             ay * ((1 - ax) * source(x0, y0 + 1, c) + ax * source(x0 + 1, y0 + 1, c));
        pixel[c] = static_cast<uint8_t>(std::lround(value));
      }
    }
  }
  return out;
}

// The reference scaling, and where the GPU samples nearest, the ones that
// take the other pixel at the ties.
std::vector<Image> References(const platform::RgbImage& still, int width, int height, bool gpu_nearest) {
  std::vector<Image> references{ReferenceScaling(still, width, height)};
  if (gpu_nearest) {
    for (const auto& [u, v] : {std::pair{1e-4, 0.0}, std::pair{0.0, 1e-4}, std::pair{1e-4, 1e-4}}) {
      references.push_back(ReferenceScaling(still, width, height, u, v));
    }
  }
  return references;
}

// The largest difference of one colour component, and where.
struct Difference {
  int most = 256;
  int x = -1, y = -1;
};

// Against the closest of the references, pixel by pixel.
Difference Compare(const Image& window, const std::vector<Image>& references) {
  const Image& reference = references.front();
  if (window.width != reference.width || window.height != reference.height) return {};
  Difference d{0, -1, -1};
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int diff = 256;
        for (const Image& r : references) diff = std::min(diff, std::abs(window.At(x, y)[c] - r.At(x, y)[c]));
        if (diff > d.most) d = {diff, x, y};
      }
    }
  }
  return d;
}

// One graphics frame (stars, the first face) and one text frame of the show,
// as the capture's stills are made, with the state that made them.
struct Frame {
  platform::VideoMode mode = platform::VideoMode::Text;
  std::vector<uint8_t> memory;
  std::array<platform::Rgb6, platform::kPaletteEntries> palette{};
  platform::TextScreen text;
};

std::vector<Frame> ShowFrames() {
  test_support::ScratchDirectory scratch;
  test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig());
  test_support::CopyDataFiles(scratch.path());
  std::vector<Frame> frames;
  platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, 1234};
  pc.ScheduleKeyStroke(600'000, platform::TypedKey{' ', platform::scan::Space});
  pc.SetScanOutObserver([&](platform::HeadlessPc& p, uint64_t frame) {
    if (frame == 20 || frame == 4300) {
      frames.push_back({p.Mode(), {p.DisplayMemory().begin(), p.DisplayMemory().end()}, p.Palette(), p.Text()});
    }
    if (frame >= 4300) p.InjectQuit();
  });
  demo::Program program(pc);
  demo::RunProgram(program);
  return frames;
}

// Puts the frame on a PC (its cursor hidden: the blink is the monitor
// test's), and yields the capture's still of it.
platform::RgbImage ShowFrame(const Frame& frame, platform::Pc& pc) {
  if (frame.mode == platform::VideoMode::Graphics) {
    pc.SetGraphicsMode();
    std::copy(frame.memory.begin(), frame.memory.end(), pc.DisplayMemory().begin());
    for (int i = 0; i < 256; ++i) {
      pc.WritePalette(static_cast<uint8_t>(i), frame.palette[i].red, frame.palette[i].green, frame.palette[i].blue);
    }
  } else {
    pc.SetTextMode();
    for (int row = 0; row < platform::kTextRows; ++row) {
      for (int column = 0; column < platform::kTextColumns; ++column) {
        const platform::TextCell& cell = frame.text.Cell(column, row);
        pc.Text().PutCell(column, row, cell.character, cell.attribute);
      }
    }
    pc.Text().SetCursor(0, platform::kTextRows);
  }
  return platform::FrameImage(pc, false);
}

// A test card: source rows alternately white and grey. In the window the
// picture fills exactly the 4:3 rectangle, and every edge between two rows
// lies within a pixel of where an even share of the height puts it.
void ExpectEvenRowsIn43(const Image& window, const std::string& where) {
  const platform::PixelRect fit = platform::LetterboxRect(window.width, window.height);
  int top = window.height, bottom = -1, left = window.width, right = -1;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      if (window.At(x, y)[0] == 0) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
  }
  EXPECT_EQ((platform::PixelRect{left, top, right - left, bottom - top}), fit) << where;
  const int column = fit.x + fit.width / 2;
  int edges = 0;
  for (int y = fit.y + 1; y < fit.y + fit.height; ++y) {
    // The middle of white (255) and grey (85) is 170: an edge between rows.
    const bool above = window.At(column, y - 1)[0] >= 170, here = window.At(column, y)[0] >= 170;
    if (above == here) continue;
    const double ideal = fit.y + static_cast<double>(edges + 1) * fit.height / 200;
    EXPECT_LE(std::abs(y - ideal), 1.0) << where << ": edge " << edges + 1 << " at row " << y;
    ++edges;
  }
  EXPECT_EQ(edges, 199) << where;
}

TEST(SdlPictureLive, TheWindowShowsAScalingOfTheCapturesStill) {
  const std::vector<Frame> frames = ShowFrames();
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[0].mode, platform::VideoMode::Text);
  ASSERT_EQ(frames[1].mode, platform::VideoMode::Graphics);
  std::string error;
  std::unique_ptr<platform::SdlWindow> window = platform::OpenSdlWindow(error);
  ASSERT_NE(window, nullptr) << error;
  std::printf("window: %s\n", window->PresentationName().c_str());
  // The show's side runs on the program's thread, as the intro does.
  const auto show = [&](platform::Pc* pc) {
    // Sharp scaling's smoothing pass rounds on the GPU as it likes.
    const int allowed = SharpScaling() ? 3 : 0;
    const char* present = std::getenv("VEXILUNE_PRESENT");
    const bool gpu_nearest = present != nullptr && std::string(present) == "renderer" && !SharpScaling();
    const std::pair<int, int> sizes[] = {{960, 720}, {1001, 613}, {700, 900}, {1280, 1000}};
    for (const auto& [width, height] : sizes) {
      if (width != 960) {
        // At the screen's corner, so that all of it can be read back.
        const std::string id = WindowId();
        const std::string resize = "xdotool windowmove --sync " + id + " 0 0 windowsize --sync " + id + " " +
                                   std::to_string(width) + " " + std::to_string(height);
        ASSERT_EQ(std::system(resize.c_str()), 0);
      }
      pc->SetGraphicsMode();
      pc->WritePalette(1, 63, 63, 63);
      pc->WritePalette(2, 21, 21, 21);
      for (int y = 0; y < 200; ++y) {
        std::fill_n(pc->DisplayMemory().begin() + y * 320, 320, static_cast<uint8_t>(1 + y % 2));
      }
      const std::string where = "test card in " + std::to_string(width) + "x" + std::to_string(height);
      const std::vector<Image> card_references =
          References(platform::FrameImage(*pc, false), width, height, gpu_nearest);
      const auto card_give_up = Clock::now() + std::chrono::seconds(10);
      Image card;
      do {
        pc->WaitVerticalRetrace();
        card = WindowImage();
      } while (Clock::now() < card_give_up && Compare(card, card_references).most > allowed);
      ExpectEvenRowsIn43(card, where);
      for (const Frame& frame : frames) {
        const platform::RgbImage still = ShowFrame(frame, *pc);
        const std::vector<Image> references = References(still, width, height, gpu_nearest);
        // The picture shows within a few refreshes; wait for it, within a bound.
        Difference difference;
        const auto give_up = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < give_up) {
          pc->WaitVerticalRetrace();
          difference = Compare(WindowImage(), references);
          if (difference.most <= allowed) break;
        }
        EXPECT_LE(difference.most, allowed)
            << (frame.mode == platform::VideoMode::Text ? "text" : "graphics") << " frame in " << width << "x" << height
            << ": off by " << difference.most << " at " << difference.x << "," << difference.y;
        std::printf("%s frame in %dx%d: the largest difference %d\n",
                    frame.mode == platform::VideoMode::Text ? "text" : "graphics", width, height, difference.most);
      }
    }
  };
  window->Run([&](platform::Pc& pc) {
    show(&pc);
    return 0;
  });
}

// The renderer's output as it stands, read on the main thread.
Image RendererImage(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  Image image;
  if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &image.width, &image.height) != 0) return image;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, image.rgb.data(), image.width * 3) != 0) {
    return Image{};
  }
  return image;
}

struct SdlPictureOffscreen : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VEXILUNE_PRESENT", "renderer", 1);
    frames = ShowFrames();
    ASSERT_EQ(frames.size(), 2u);
    std::string error;
    window = platform::OpenSdlWindow(error);
    // EGL and Mesa's llvmpipe come with scripts/install-deps.sh test.
    ASSERT_NE(window, nullptr) << "SDL's offscreen video driver cannot be opened here: " << error;
    ASSERT_EQ(window->PresentationName().rfind("renderer", 0), 0u)
        << "no renderer on SDL's offscreen video driver here: " << window->PresentationName();
    std::printf("window: %s\n", window->PresentationName().c_str());
  }

  // On the program's thread: each frame at each size, the renderer's output
  // against the reference scaling of its still, waited for within a bound.
  void ExpectFramesAtSizes(platform::Pc& pc, const std::vector<std::pair<int, int>>& sizes) {
    for (const auto& [width, height] : sizes) {
      window->RunOnMainThread([&](SDL_Window* w) { SDL_SetWindowSize(w, width, height); });
      for (const Frame& frame : frames) {
        const std::vector<Image> references = References(ShowFrame(frame, pc), width, height, false);
        Difference difference;
        const auto give_up = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < give_up) {
          pc.WaitVerticalRetrace();
          Image image;
          window->RunOnMainThread([&](SDL_Window* w) { image = RendererImage(w); });
          difference = Compare(image, references);
          if (difference.most <= 3) break;
        }
        EXPECT_LE(difference.most, 3) << (frame.mode == platform::VideoMode::Text ? "text" : "graphics") << " frame in "
                                      << width << "x" << height << ": off by " << difference.most << " at "
                                      << difference.x << "," << difference.y;
      }
    }
  }

  std::vector<Frame> frames;
  std::unique_ptr<platform::SdlWindow> window;
};

// The offscreen driver's EGL surface keeps the window's first size
// (960×720): the sizes stay within it.
TEST_F(SdlPictureOffscreen, TheRendererShowsAScalingOfTheCapturesStillAtEachSize) {
  window->Run([&](platform::Pc& pc) {
    ExpectFramesAtSizes(pc, {{960, 720}, {901, 613}, {700, 600}, {640, 400}, {333, 250}});
    return 0;
  });
  SDL_ClearError();
  window.reset();
  EXPECT_STREQ(SDL_GetError(), "") << "closing the window";
}

// FNV-1a over the picture's size and pixels.
uint64_t PictureHash(const Image& image) {
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (const int n : {image.width, image.height}) {
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(n >> shift));
  }
  for (const uint8_t byte : image.rgb) mix(byte);
  return hash;
}

// A window event for the window, as SDL's video driver would queue it.
SDL_Event WindowEvent(SDL_Window* window, uint8_t event, int data1, int data2) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

// 20,000 display changes and 20,000 size changes, pushed on the main thread
// (where SDL's renderer watches them) in batches while the show runs its
// title and opening, with real resizes among them, each batch once the
// show has put a new picture on screen; then the show is closed as a user
// would, and the same window shows the frames right.
TEST_F(SdlPictureOffscreen, TheShowRunsThroughFloodsOfWindowEventsAndThePictureStaysRight) {
  test_support::ScratchDirectory scratch;
  test_support::WriteFile(scratch.path() / "SOUND.CFG", test_support::NoSoundConfig());
  test_support::CopyDataFiles(scratch.path());
  constexpr int kBatches = 100;
  constexpr int kEachKind = 20'000;
  const std::pair<int, int> sizes[] = {{960, 720}, {800, 640}, {640, 480}};
  std::string first_error;
  // The hash of the picture last seen on screen, and the batch after which
  // no new one came.
  uint64_t shown = 0;
  int stalled = -1;
  std::thread driver([&] {
    // Past the title screen into the opening's stars.
    window->RunOnMainThread([](SDL_Window*) {
      for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event key{};
        key.type = type;
        key.key.keysym.scancode = SDL_SCANCODE_SPACE;
        key.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&key);
      }
    });
    for (int batch = 0; batch < kBatches; ++batch) {
      window->RunOnMainThread([&](SDL_Window* w) {
        SDL_ClearError();
        const auto [width, height] = sizes[batch % 3];
        if (batch % 4 == 0) SDL_SetWindowSize(w, width, height);
        for (int i = 0; i < kEachKind / kBatches; ++i) {
          SDL_Event display = WindowEvent(w, SDL_WINDOWEVENT_DISPLAY_CHANGED, 0, 0);
          SDL_Event size = WindowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, width - i % 7, height - i % 5);
          SDL_PushEvent(&display);
          SDL_PushEvent(&size);
        }
      });
      window->RunOnMainThread([&](SDL_Window*) {
        if (first_error.empty() && *SDL_GetError() != '\0') first_error = SDL_GetError();
      });
      // The next batch comes once the show has put a new picture on screen
      // (the opening's stars move every frame), within a bound.
      const uint64_t before = shown;
      const auto give_up = Clock::now() + std::chrono::seconds(10);
      while (shown == before && Clock::now() < give_up) {
        window->RunOnMainThread([&](SDL_Window* w) { shown = PictureHash(RendererImage(w)); });
      }
      if (shown == before) {
        stalled = batch;
        break;
      }
    }
    window->RunOnMainThread([](SDL_Window*) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
  });
  const int status = window->Run([](platform::Pc& pc) {
    demo::Program program(pc);
    return demo::RunProgram(program);
  });
  driver.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first_error, "") << "SDL's error after a batch of window events";
  EXPECT_EQ(stalled, -1) << "no new picture on screen within 10 s after a batch";
  EXPECT_EQ(window->pc().TextLinesUtf8(), std::vector<std::string>{"brak rules."});
  window->Run([&](platform::Pc& pc) {
    ExpectFramesAtSizes(pc, {{960, 720}, {701, 555}});
    return 0;
  });
  SDL_ClearError();
  window.reset();
  EXPECT_STREQ(SDL_GetError(), "") << "closing the window";
}

// The window surface as it stands (0x00RRGGBB pixels).
Image SurfaceImage(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return Image{};
  Image image{surface->w, surface->h, std::vector<uint8_t>(std::size_t(surface->w) * surface->h * 3)};
  for (int y = 0; y < surface->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      uint8_t* pixel = &image.rgb[(static_cast<std::size_t>(y) * surface->w + x) * 3];
      pixel[0] = static_cast<uint8_t>(row[x] >> 16);
      pixel[1] = static_cast<uint8_t>(row[x] >> 8);
      pixel[2] = static_cast<uint8_t>(row[x]);
    }
  }
  return image;
}

// A still as the monitor hands it over.
std::vector<uint32_t> Pixels(const platform::RgbImage& still) {
  std::vector<uint32_t> pixels(std::size_t(still.width) * still.height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = uint32_t{still.rgb[i * 3]} << 16 | uint32_t{still.rgb[i * 3 + 1]} << 8 | still.rgb[i * 3 + 2];
  }
  return pixels;
}

// A picture wider than any texture the renderer can make: the renderer goes
// (its window has none afterwards), the surface shows that picture at once,
// and then the show's frames exactly as the surface path scales them.
TEST(SdlPresenterOffscreen, ATextureTheRendererCannotMakeHandsTheWindowToTheSurface) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("VEXILUNE_PRESENT", "renderer", 1);
  const std::vector<Frame> frames = ShowFrames();
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  constexpr int kWidth = 1000, kHeight = 720;
  SDL_Window* window = SDL_CreateWindow("vexilune", 0, 0, kWidth, kHeight,
                                        platform::PresenterWindowFlags(platform::Presentation::Renderer));
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    std::unique_ptr<platform::WindowPresenter> presenter =
        platform::MakeWindowPresenter(window, platform::Presentation::Renderer);
    ASSERT_EQ(presenter->Description().rfind("renderer", 0), 0u) << presenter->Description();
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(window), &info), 0) << SDL_GetError();
    ASSERT_GT(info.max_texture_width, 0);
    platform::HeadlessPc pc{platform::MakeHeadlessMusicHost, 1};
    const platform::PictureChanges whole{true, {}, {}};
    const std::vector<uint32_t> first = Pixels(ShowFrame(frames[1], pc));
    ASSERT_TRUE(presenter->Present({first, 320, 200}, whole, true));
    EXPECT_EQ(presenter->Description().rfind("renderer", 0), 0u) << "a picture the renderer can take";

    const int too_wide = info.max_texture_width + 1;
    const std::vector<uint32_t> orange(std::size_t(too_wide) * 2, 0xFF8000u);
    EXPECT_TRUE(presenter->Present({orange, too_wide, 2}, whole, true));
    EXPECT_EQ(presenter->Description(), "surface");
    EXPECT_EQ(SDL_GetRenderer(window), nullptr) << "the renderer is gone";
    const Image painted = SurfaceImage(window);
    ASSERT_EQ(painted.width, kWidth);
    ASSERT_EQ(painted.height, kHeight);
    const platform::PixelRect fit = platform::LetterboxRect(kWidth, kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
        const uint8_t* p = painted.At(x, y);
        const bool right = inside ? (p[0] == 0xFF && p[1] == 0x80 && p[2] == 0) : (p[0] | p[1] | p[2]) == 0;
        wrong += right ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels off the orange 4:3 rectangle between black bars";

    for (const Frame& frame : frames) {
      const platform::RgbImage still = ShowFrame(frame, pc);
      const std::vector<uint32_t> pixels = Pixels(still);
      EXPECT_TRUE(presenter->Present({pixels, still.width, still.height}, whole, false));
      const Difference difference =
          Compare(SurfaceImage(window), {ReferenceScaling(still, kWidth, kHeight, 0, 0, false)});
      EXPECT_EQ(difference.most, 0) << (frame.mode == platform::VideoMode::Text ? "text" : "graphics")
                                    << " frame on the surface: off at " << difference.x << "," << difference.y;
    }
    EXPECT_EQ(presenter->Description(), "surface");
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
