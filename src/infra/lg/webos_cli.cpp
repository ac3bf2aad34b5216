/*
 * Builds the argument list for each webOS tool call; every call names the television by the same
 * registered device name, so calls made after ares-setup-device reach that registration.
 */
#include "infra/lg/webos_cli.hpp"

#include "domain/tv_apps.hpp"
#include "infra/os/paths.hpp"

namespace zelq::lg {

namespace {
// Built once from device_name because Args holds std::string, not views.
const std::string device(device_name);
}

Args setup_device_args(std::string_view address) {
  return {"--add", device,
          "-i",    "host=" + std::string(address),
          "-i",    "port=" + std::to_string(developer_port),
          "-i",    "username=" + std::string(developer_user)};
}

Args get_key_args() {
  return {"--device", device, "--getkey"};
}

Args install_args(const std::filesystem::path& package) {
  return {"--device", device, paths::to_text(package)};
}

Args remove_args() {
  return {"--device", device, "--remove", std::string(webos_app_id)};
}

Args launch_args() {
  return {"--device", device, std::string(webos_app_id)};
}

Args extend_devmode_args() {
  return {"--device", device, std::string(devmode_app_id), "-p", R"({"extend":true})"};
}

}  // namespace zelq::lg
