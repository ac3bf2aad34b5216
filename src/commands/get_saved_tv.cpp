#include "commands/command_bodies.hpp"
#include "infra/paths.hpp"
#include "infra/secure_store.hpp"

namespace zelq::commands {

Reply get_saved_tv() {
  return json::Json(secure_store::load(paths::data_file()));
}

}  // namespace zelq::commands
