// Random (version 4) UUIDs, as the 36-character lower-case hyphenated text.
#pragma once

#include <string>

namespace zelq {

std::string new_uuid_v4();

}  // namespace zelq
