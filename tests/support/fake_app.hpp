// An AppHandle for tests: a chosen resource folder (or lookup failure) and a record of events.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "infra/runtime/app_handle.hpp"

namespace zelq::test {

// resource_dir returns whatever the constructor received, a failure by default. emit records each
// event as its name, a colon and the payload's compact JSON, in the order the calls took the lock.
class FakeApp final : public AppHandle {
 public:
  explicit FakeApp(std::expected<std::filesystem::path, std::string> resources =
                       std::unexpected(std::string("sin recursos")))
      : m_resources(std::move(resources)) {}

  std::expected<std::filesystem::path, std::string> resource_dir() const override {
    return m_resources;
  }

  // emit is const in the interface, so the record is mutable. The mutex lets events() read it
  // while other threads emit.
  void emit(std::string_view event, const json::Json& payload) const override {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::string(event) + ":" + json::dump_compact(payload));
  }

  // Returns a copy taken under the lock, not a view of the live record.
  std::vector<std::string> events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
  }

 private:
  std::expected<std::filesystem::path, std::string> m_resources;
  mutable std::mutex m_mutex;
  mutable std::vector<std::string> m_events;
};

}  // namespace zelq::test
