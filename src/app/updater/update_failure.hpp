// Why an update did not happen, for callers that branch on the cause and for the page, which is
// shown the words.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace zelq::app::updater {

enum class UpdateFault {
  NotUpdatable,  // this installation has no application folder the program may replace
  Unreachable,   // the document or the package was not delivered (refused, missing, too slow,
                 // too large)
  BadDocument,   // the update document is not one the program can read
  NothingNewer,  // the offer is not newer than the running version
  Storage,       // the package cannot be written or read back on this machine
  BadSignature,  // the package is not what the offer promises: its signature or signed name
  Cancelled,     // the page gave up on it
  Changed,       // the package's bytes changed after their signature was checked
  NotOwnFolder,  // the installed folder is not provably the program's own
  BadPackage,    // the package's content is refused: an entry or link leading out, a special
                 // file, no runnable program, a folder that is not the program's own
  Unpack,        // libarchive refused the package or could not unpack it
  System,        // the system failed to put the update in place or to start it
};

struct UpdateFailure {
  UpdateFault kind;
  // The words of whatever refused it (the HTTP client, the document's or the signature's check,
  // the folder's verdict, libarchive, the system), as the page is shown them; empty where the
  // cause says it all.
  std::string detail;

  // The sentence the page is shown: `detail`, or the cause's own words when it has none.
  std::string message() const;

  bool operator==(const UpdateFailure&) const = default;
};

inline UpdateFailure update_failure(UpdateFault kind, std::string detail = {}) {
  return UpdateFailure{kind, std::move(detail)};
}

}  // namespace zelq::app::updater
