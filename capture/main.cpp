// vexilune-capture: records the show, headless, as a video with its music.
#include <string>
#include <vector>

#include "capture/capture.h"

int main(int argc, char** argv) { return capture::CaptureMain(std::vector<std::string>(argv + 1, argv + argc)); }
