// What this run of the program remembers for a request for help (`support_details`): the last
// failed install and the last check of each television, kept only in memory, and the short text
// made of them. Nothing kept holds the install's passphrase or key material: both are masked when
// a failure is recorded, and key material once more when the text is made.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/failure.hpp"
#include "domain/tv_check.hpp"
#include "infra/runtime/app_handle.hpp"

namespace zelq::commands {

// Every member may be called from any thread.
class SupportLog {
 public:
  // An install of `brand` ("lg", "samsung") to `ip` failed with `failure` after reaching
  // `stages`; each of `secrets` is masked in what is kept.
  void install_failed(std::string brand, std::string ip, const Failure& failure,
                      std::vector<std::string> stages, const std::vector<std::string>& secrets);

  // The findings of the last check of that television (by brand and address) replace earlier ones.
  void checked(const TvCheckReport& report);

  // The version and system; then, after a failed install: the brand, the failure's code, its text
  // (the end of the tool's output), the stages reached, and the last check of that television.
  std::string details() const;

 private:
  struct FailedInstall {
    std::string brand, ip, code, text;
    std::vector<std::string> stages;
  };
  mutable std::mutex m_mutex;
  std::optional<FailedInstall> m_failed;                                  // guarded by m_mutex
  std::map<std::pair<std::string, std::string>, TvCheckReport> m_checks;  // guarded by m_mutex
};

// The application as an install sees it: every event goes on to `app`, and the stages the
// install reports ("install-progress") are noted on the way.
class StageNotes final : public AppHandle {
 public:
  explicit StageNotes(std::shared_ptr<const AppHandle> app) : m_app(std::move(app)) {}

  std::expected<std::filesystem::path, std::string> resource_dir() const override {
    return m_app->resource_dir();
  }
  void emit(std::string_view event, const json::Json& payload) const override;

  std::vector<std::string> stages() const;

 private:
  std::shared_ptr<const AppHandle> m_app;
  mutable std::mutex m_mutex;
  mutable std::vector<std::string> m_stages;  // guarded by m_mutex
};

}  // namespace zelq::commands
