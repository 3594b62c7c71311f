// Windows: a UTF-8 file name as the wide string the system's calls take.
#pragma once

#include <string>

namespace platform {

std::wstring WideName(const std::string& utf8);

}  // namespace platform
