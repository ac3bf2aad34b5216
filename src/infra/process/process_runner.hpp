// Runs one outside program to its end under a time limit and captures what it printed, with
// secrets masked. The LG tool calls go through here.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "infra/process/child_process.hpp"

namespace zelq {

// A question a tool asks on its standard output, and the answer it is given on its standard input
// once the question appears (its input then ends). Tools that ask for a secret get it this way
// rather than as an argument, which every local user could read while the tool runs.
struct Prompt {
  std::string question;
  std::string answer;
};

struct ProcessRunner {
  // Success: the child exited with code 0; the text is its standard output immediately followed
  // by its standard error (each decoded as UTF-8, invalid bytes as U+FFFD), secrets masked.
  // Failure: a non-zero exit or a signal (the same masked text); "No se pudo iniciar el proceso:
  // ..." when it cannot start; "Tiempo de espera agotado" when `timeout` passes first (the
  // child and its process group are killed, output is dropped); "Fallo del proceso: ..." when
  // reading or waiting fails. The runtime serves other tasks while this waits. Without a
  // `prompt` the child's standard input is the null device.
  static boost::asio::awaitable<std::expected<std::string, std::string>> run(
      std::filesystem::path program, std::vector<std::string> args, EnvPairs env,
      std::vector<std::string> secrets, std::chrono::milliseconds timeout,
      std::optional<Prompt> prompt = std::nullopt);
};

}  // namespace zelq
