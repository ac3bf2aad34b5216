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

// What ares-novacom prints when it asks for the passphrase on its standard input.
inline constexpr std::string_view passphrase_question = "input passphrase:";

using Args = std::vector<std::string>;

Args setup_device_args(std::string_view address);         // ares-setup-device
Args get_key_args();  // ares-novacom; it then asks for the passphrase
Args install_args(const std::filesystem::path& package);  // ares-install
Args remove_args();                                       // ares-install
Args launch_args();                                       // ares-launch

}  // namespace zelq::webos_cli
