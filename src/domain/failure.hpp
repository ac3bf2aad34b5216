// Every failure the backend reports, in one shape: a code the page's message catalogue knows and
// a detail shown beside its message. On the wire (the text that rejects the page's call) it is
// "CODE" or "CODE|detail".
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zelq {

// The wire code is the enumerator's name.
enum class FailureCode {
  // The LG install (the first eight are its pipeline's own).
  E_BAD_IP,
  E_BAD_PASSPHRASE,
  E_WORKSPACE,
  E_CONNECT,
  E_RUNTIME,
  E_PASSPHRASE,
  E_INSTALL,
  E_LAUNCH,
  // Obtaining the package: the feed answered with untrustworthy content; the shipped copy is
  // missing or damaged.
  E_FEED,
  E_PAYLOAD,
  // The Samsung tool.
  E_S_NOTV,
  E_S_LOGIN,
  E_S_CERT,
  E_S_INSTALL,
  // No code: the detail goes to the page as it is (a resource-folder lookup's text, the shell's
  // own texts for an unknown command or a bad argument).
  Uncoded,
};

std::string_view to_string(FailureCode code);

struct Failure {
  FailureCode code;
  std::string detail;  // at most `max_detail_chars` characters when made by fail(); may be empty

  bool operator==(const Failure&) const = default;
};

// The result of anything that can fail in the backend.
template <class T = void>
using result = std::expected<T, Failure>;

inline constexpr std::size_t max_detail_chars = 400;

// A failure detail: `text` without surrounding Unicode white space, cut to its last 400
// characters (the end of a tool's output is what explains its failure).
std::string failure_detail(std::string_view text);

// A failure with `text` made into its detail.
Failure fail(FailureCode code, std::string_view text = {});

// A failure whose text reaches the page unchanged, without a code.
Failure uncoded(std::string text);

// "CODE" when the detail is empty, else "CODE|detail"; an uncoded failure is its text alone.
std::string to_wire(const Failure& failure);

}  // namespace zelq
