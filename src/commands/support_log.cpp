/*
 * Keeps what support needs from this run and formats it. install_failed stores the latest failed
 * install with its text redacted, and checked stores each television check by brand and ip.
 * details joins them into a text report in Spanish. StageNotes sits between a command and the app
 * handle: it records install-progress stage names and still forwards every event. Each class
 * guards its state with its own mutex.
 */
#include "commands/support_log.hpp"

#include <ranges>

#include "config/identity.hpp"
#include "config/version.hpp"
#include "domain/install_stage.hpp"
#include "domain/text.hpp"
#include "infra/os/system_name.hpp"
#include "infra/process/key_redaction.hpp"
#include "infra/process/redaction.hpp"

namespace zelq::commands {

namespace {

// The end of a tool's output is what explains its failure; a few lines of it are enough to quote.
constexpr std::size_t quoted_lines = 12;

// Example: "a\nb\r\nc" with count 2 gives "  b\n  c\n". A trailing newline in the text yields a
// final empty line, which counts among the last.
std::string last_lines(std::string_view text, std::size_t count) {
  std::vector<std::string_view> lines;
  for (auto line : std::views::split(text, '\n')) lines.emplace_back(line.begin(), line.end());
  // When there are no more lines than count, every line is quoted.
  const std::size_t from = lines.size() > count ? lines.size() - count : 0;
  std::string out;
  for (std::size_t i = from; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.ends_with('\r')) line.remove_suffix(1);
    out += "  ";
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

void SupportLog::install_failed(std::string brand, std::string ip, const Failure& failure,
                                std::vector<std::string> stages,
                                const std::vector<std::string>& secrets) {
  // The detail is redacted of the given secrets and then of key material before it is kept.
  FailedInstall failed{.brand = std::move(brand),
                       .ip = std::move(ip),
                       .code = std::string(to_string(failure.code)),
                       .text = redact_key_material(redact_with(failure.detail, secrets)),
                       .stages = std::move(stages)};
  std::lock_guard lock(m_mutex);
  // Only the latest failure is kept; an earlier one is replaced.
  m_failed = std::move(failed);
}

void SupportLog::checked(const TvCheckReport& report) {
  std::lock_guard lock(m_mutex);
  // A later check of the same brand and ip replaces the earlier report.
  m_checks.insert_or_assign({report.brand, report.ip}, report);
}

std::string SupportLog::details() const {
  std::string text =
      std::string(config::product_name) + " " + std::string(config::app_version) + "\n";
  text += "Sistema: " + platform::system_name() + "\n";
  std::lock_guard lock(m_mutex);
  // With no failed install, only the product, version and system lines are returned. Stored checks
  // are not reported on their own.
  if (!m_failed) return text;
  text += "Marca: " + m_failed->brand + "\n";
  text += "Televisor: " + m_failed->ip + "\n";
  text += "Fallo: " + m_failed->code + "\n";
  text += "Etapas: ";
  for (std::size_t i = 0; i < m_failed->stages.size(); ++i)
    text += (i == 0 ? "" : ", ") + m_failed->stages[i];
  text += m_failed->stages.empty() ? "ninguna\n" : "\n";
  if (!m_failed->text.empty()) text += "Texto:\n" + last_lines(m_failed->text, quoted_lines);
  // Findings are listed only for a check whose brand and ip match the failed install's exactly.
  const auto check = m_checks.find({m_failed->brand, m_failed->ip});
  if (check != m_checks.end()) {
    text += "Comprobación del televisor:\n";
    for (const CheckFinding& finding : check->second.checks)
      text += "  " + finding.id + ": " + std::string(to_string(finding.status)) + " ("
              + finding.detail + ")\n";
  }
  // What was masked when the failure was kept is masked again: a second wall for key material.
  return redact_key_material(text);
}

void StageNotes::emit(std::string_view event, const json::Json& payload) const {
  // Only string payloads of the install-progress event are recorded. The lock is released before
  // every event is forwarded to the wrapped handle.
  if (event == install_progress_event && payload.is_string()) {
    std::lock_guard lock(m_mutex);
    m_stages.push_back(payload.get<std::string>());
  }
  m_app->emit(event, payload);
}

std::vector<std::string> StageNotes::stages() const {
  std::lock_guard lock(m_mutex);
  return m_stages;
}

}  // namespace zelq::commands
