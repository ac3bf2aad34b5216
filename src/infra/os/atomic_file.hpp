// Files replaced all at once: whoever reads one, and a run that is killed while writing it, or a
// power cut, finds the old file or the new one, never a part of either. The content goes to a new
// file beside the target first (".<name>.<uuid>.tmp"), on the device before it is renamed over
// the target, and the rename is on the device before success is reported; a failure removes it.
// Callable from any thread; two writers of one file race, and the last rename wins.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelq::files {

enum class Access {
  Owner,     // read and write for the owner only (0600)
  Everyone,  // readable by everyone, as files a web server publishes must be (0644)
};

// `file` with exactly `bytes`. The failure is the system's description.
std::expected<void, std::string> replace_file(const std::filesystem::path& file,
                                              std::string_view bytes,
                                              Access access = Access::Owner);

// `file` as a copy of `source`, streamed (a package need not fit in memory).
std::expected<void, std::string> replace_with_copy(const std::filesystem::path& file,
                                                   const std::filesystem::path& source,
                                                   Access access = Access::Owner);

// True for the name of a temporary file a replacement that did not finish left beside `file`.
bool is_unfinished_replacement(std::string_view name);

}  // namespace zelq::files
