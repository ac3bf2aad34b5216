// The argument lists of the LG webOS tool calls of one install, and the facts of the
// television's developer-mode service they name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelq::lg {

// The name the television is registered under with the tools.
inline constexpr std::string_view device_name = "vedozo";
// The television's developer-mode service: its port, and the user the tools log in as.
inline constexpr unsigned short developer_port = 9922;
inline constexpr std::string_view developer_user = "prisoner";

// The television's own Developer Mode app; launched with {"extend": true} it extends the
// Developer Mode session, as its "Extend" button does.
inline constexpr std::string_view devmode_app_id = "com.palmdts.devmode";

// What ares-novacom prints when it asks for the passphrase on its standard input.
inline constexpr std::string_view passphrase_question = "input passphrase:";

using Args = std::vector<std::string>;

Args setup_device_args(std::string_view address);  // ares-setup-device
Args get_key_args();                               // ares-novacom; it then asks for the passphrase
Args install_args(const std::filesystem::path& package);  // ares-install
Args remove_args();                                       // ares-install
Args launch_args();                                       // ares-launch
Args extend_devmode_args();                               // ares-launch

}  // namespace zelq::lg
