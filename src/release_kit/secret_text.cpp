/*
 * Keeps a passphrase in one heap buffer that OPENSSL_cleanse overwrites before it is freed, on
 * growth, move-assignment and destruction. Moves hand the buffer over and zero the source's
 * counts, so one object owns and wipes it.
 */
#include "release_kit/secret_text.hpp"

#include <algorithm>
#include <utility>

#include <openssl/crypto.h>

namespace zelq::release_kit {

SecretText::~SecretText() {
  wipe();
}

SecretText::SecretText(SecretText&& other) noexcept
    : m_data(std::move(other.m_data)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    m_data = std::move(other.m_data);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
  }
  return *this;
}

void SecretText::push_back(char c) {
  if (m_size == m_capacity) {
    // A new buffer, and the old one wiped before it is given back.
    const std::size_t capacity = std::max<std::size_t>(64, m_capacity * 2);
    auto grown = std::make_unique<char[]>(capacity);
    std::copy_n(m_data.get(), m_size, grown.get());
    const std::size_t size = m_size;
    wipe();
    m_data = std::move(grown);
    m_size = size;
    m_capacity = capacity;
  }
  m_data[m_size++] = c;
}

void SecretText::pop_back() {
  if (m_size > 0) m_data[--m_size] = '\0';
}

void SecretText::wipe() {
  // Covers all of m_capacity, not only m_size.
  if (m_data) OPENSSL_cleanse(m_data.get(), m_capacity);
  m_data.reset();
  m_size = 0;
  m_capacity = 0;
}

}  // namespace zelq::release_kit
