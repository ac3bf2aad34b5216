/*
 * Answers with the saved television record from the data file, as JSON.
 */
#include "commands/command_bodies.hpp"
#include "infra/os/paths.hpp"
#include "infra/saved_tv_file.hpp"

namespace zelq::commands {

Reply get_saved_tv() {
  return json::Json(saved_tv_file::load(paths::data_file()));
}

}  // namespace zelq::commands
