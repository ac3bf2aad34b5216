#include "infra/samsung/discovery.hpp"

#include <algorithm>

#include "infra/json.hpp"

namespace zelq::samsung {
namespace {

// The list, or nothing at all when any element is malformed.
std::vector<SamsungTv> read_tvs(const json::Document& doc) {
  const json::Json& value = doc.value;
  const auto it = value.find("tvs");
  if (it == value.end() || !it->is_array()) return {};
  const bool element_repeats_a_key =
      std::ranges::any_of(doc.objects_with_duplicate_keys,
                          [](const std::string& where) { return where.starts_with("/tvs/"); });
  if (element_repeats_a_key) return {};
  std::vector<SamsungTv> tvs;
  for (const json::Json& element : *it) {
    const std::string* ip = json::string_member(element, "ip");
    if (ip == nullptr) return {};
    SamsungTv tv{.ip = *ip};
    for (auto [key, field] :
         {std::pair{"developerMode", &tv.developer_mode}, std::pair{"ready", &tv.ready}}) {
      const auto member = element.find(key);
      if (member == element.end()) continue;
      if (!member->is_boolean()) return {};
      *field = member->get<bool>();
    }
    tvs.push_back(std::move(tv));
  }
  return tvs;
}

}  // namespace

std::expected<ScanResult, std::string> parse_scan(std::string_view stdout_text) {
  auto doc = json::parse(stdout_text);
  if (!doc) return std::unexpected(doc.error());
  // A key given twice at the top level makes the document unreadable; inside a television it
  // only empties the list (read_tvs).
  if (std::ranges::find(doc->objects_with_duplicate_keys, "")
      != doc->objects_with_duplicate_keys.end())
    return std::unexpected(std::string("duplicate key in the discovery document"));
  const json::Json& value = doc->value;
  const bool ok = value.is_object() && value.contains("ok") && value["ok"].is_boolean()
                  && value["ok"].get<bool>();
  if (!ok) {
    const std::string* error = json::string_member(value, "error");
    return std::unexpected(error ? *error : std::string("scan failed"));
  }
  ScanResult result;
  result.tvs = read_tvs(*doc);
  if (const std::string* local = json::string_member(value, "localIp")) result.local_ip = *local;
  if (value.contains("blockedByOs") && value["blockedByOs"].is_boolean())
    result.blocked = value["blockedByOs"].get<bool>();
  return result;
}

boost::asio::awaitable<result<ScanResult>> scan(const SamsungCli& cli) {
  const std::vector<std::string> args = {"scan", "--json"};
  const LineCallback no_progress = [](std::string_view) { return false; };
  auto output = co_await cli.run(args, scan_limit, std::nullopt, no_progress);
  if (!output) co_return std::unexpected(run_err(output.error()));
  // A document cut short could still read as a shorter list: it is refused instead.
  if (output->stdout_cut) co_return std::unexpected(fail(FailureCode::E_RUNTIME, scan_too_long));
  // The exit status is not consulted: the document decides.
  auto result = parse_scan(output->stdout_text);
  if (!result)
    co_return std::unexpected(
        fail(FailureCode::E_RUNTIME, result.error() + " " + output->stderr_text));
  co_return std::move(*result);
}

}  // namespace zelq::samsung
