/*
 * Joins uname's system name, release and machine with spaces, or gives "POSIX" when uname fails.
 */
#include <sys/utsname.h>

#include "infra/os/system_name.hpp"

namespace zelq::platform {

std::string system_name() {
  utsname name{};
  if (uname(&name) != 0) return "POSIX";
  return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

}  // namespace zelq::platform
