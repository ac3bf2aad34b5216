// UTF-8 (the program's text) and UTF-16 (Windows' wide text), for the Windows platform files.
#pragma once

#include <string>
#include <string_view>

namespace zelq {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);  // unpaired surrogates become U+FFFD

}  // namespace zelq
