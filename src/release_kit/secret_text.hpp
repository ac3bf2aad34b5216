// Text that must not outlive its use in memory: a passphrase. It lives in one buffer of its own,
// never in a std::string (whose short-string buffer is copied on every move, and whose growth
// leaves the old buffer behind unwiped); the buffer is wiped when it grows and when it goes.
// Readers of a passphrase take a view of it and keep no copy.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace zelq::release_kit {

class SecretText {
 public:
  SecretText() = default;
  ~SecretText();
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  void push_back(char c);
  void pop_back();

  std::string_view view() const { return {m_data.get(), m_size}; }
  bool empty() const { return m_size == 0; }

 private:
  void wipe();

  std::unique_ptr<char[]> m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

// Asked for a passphrase when a key is encrypted: a view of a SecretText that outlives the call,
// or nullopt when none can be had.
using PassphraseSource = std::function<std::optional<std::string_view>()>;

}  // namespace zelq::release_kit
