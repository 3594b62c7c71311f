// The sound kit's first-run setup: a blue text-mode screen with a raised grey
// window, list menus and input boxes that fill the sound configuration.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pc.h"

namespace music {

// Text mode 3, cursor out of sight, background, title, help line and window.
void DrawSetupScreen(platform::Pc& pc);

// Shows `entries` in the window with `highlighted` selected and lets the
// arrows move the selection. Yields the chosen index, or -1 for Esc.
int ListMenu(platform::Pc& pc, std::string_view title, std::span<const std::string> entries, int highlighted);

// A cyan box asking for up to `max_length` characters into `text` (which
// starts empty); with `accepts`, other characters type nothing. Yields 1 for
// Enter, 0 for Esc.
uint16_t InputBox(platform::Pc& pc, std::string_view prompt, int max_length, std::string& text,
                  bool (*accepts)(uint8_t character) = nullptr);

// The card question's entries: every card model of every device, in table order.
std::vector<std::string> CardEntries();

}  // namespace music
