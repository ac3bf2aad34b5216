// The television application this installer puts on each brand's televisions, as the release
// feeds, the tools and the televisions name it.
#pragma once

#include <string_view>

namespace zelq {

inline constexpr std::string_view webos_app_id = "com.zelq.iptvplayer";
inline constexpr std::string_view samsung_app_id = "zelqIPTVpl.VADIZIVUZadado";
// The Samsung package's file name, shipped and downloaded alike.
inline constexpr std::string_view samsung_package_name = "VADIZIVUZadado.wgt";

}  // namespace zelq
