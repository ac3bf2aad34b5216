// The argument lists of the LG webOS tool calls of one install.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelq::webos_cli {

// The name the television is registered under with the tools, and the application's id.
inline constexpr std::string_view device_name = "vedozo";
inline constexpr std::string_view app_id = "com.zelq.iptvplayer";

using Args = std::vector<std::string>;

Args setup_device_args(std::string_view address);         // ares-setup-device
Args get_key_args(std::string_view passphrase);           // ares-novacom
Args install_args(const std::filesystem::path& package);  // ares-install
Args remove_args();                                       // ares-install
Args launch_args();                                       // ares-launch

}  // namespace zelq::webos_cli
