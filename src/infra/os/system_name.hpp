// The system the program runs on, as a user would quote it to someone helping them.
#pragma once

#include <string>

namespace zelq::platform {

// "Linux 6.1.0-18-amd64 x86_64", "Windows 10.0.19045 x86_64"; never fails (at worst the name
// the program was built for).
std::string system_name();

}  // namespace zelq::platform
