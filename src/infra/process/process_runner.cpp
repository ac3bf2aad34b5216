/*
 * Runs a child and does three things at once: reads its standard output, reads its standard error
 * and waits for its exit, all raced against a deadline timer. Each output is gathered in
 * OutputPieces and joined once when it ends. With a prompt, each standard output chunk is also
 * passed to a watch, which writes the answer to the child's input. After the race, read and wait
 * errors are checked before the exit status, and the two outputs are decoded, concatenated and
 * masked.
 */
#include "infra/process/process_runner.hpp"

#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "domain/text.hpp"
#include "infra/process/output_pieces.hpp"
#include "infra/process/redaction.hpp"

namespace zelq {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

using Result = std::expected<std::string, std::string>;

using Watch = std::function<void(std::string_view chunk)>;

// Reads the pipe to its end, showing each piece to `watch` (when given) as it arrives; the error
// of a failed read, or none.
asio::awaitable<std::error_code> read_to_end(asio::readable_pipe& pipe, std::string& into,
                                             Watch watch = {}) {
  OutputPieces pieces;
  for (;;) {
    const std::span<char> space = pieces.space();
    auto [ec, n] = co_await pipe.async_read_some(asio::buffer(space.data(), space.size()),
                                                 asio::as_tuple(asio::use_awaitable));
    // Bytes that arrive together with an error are still kept. End of file is the normal end of
    // the stream, not a failure.
    pieces.commit(n);
    if (watch && n > 0) watch(std::string_view(space.data(), n));
    if (ec) {
      into = pieces.join();
      if (ec == asio::error::eof) co_return std::error_code{};
      co_return std::error_code(ec.value(), std::system_category());
    }
  }
}

struct Collected {
  std::error_code out_error, err_error;
  std::expected<ExitStatus, std::error_code> status;
};

asio::awaitable<Collected> collect(ChildProcess& child, std::string& out, std::string& err,
                                   Watch watch_out) {
  // The three operations run together and report failure as values rather than exceptions, so the
  // && waits for all three to finish.
  auto [out_error, err_error, status] =
      co_await (read_to_end(child.out(), out, std::move(watch_out))
                && read_to_end(child.err(), err) && child.wait());
  co_return Collected{out_error, err_error, std::move(status)};
}

// Answers `prompt` once its question has appeared in the output, which may come in pieces.
Watch answer_when_asked(ChildProcess& child, const Prompt& prompt) {
  // The lambda holds the child and the prompt by reference. Both live in run()'s frame, which
  // outlives the collecting this watch serves.
  return [&child, &prompt, seen = std::string(), answered = false](std::string_view chunk) mutable {
    if (answered) return;
    seen.append(chunk);
    if (seen.find(prompt.question) == std::string::npos) {
      // Only what could still start the question is kept.
      if (seen.size() >= prompt.question.size())
        seen.erase(0, seen.size() - prompt.question.size() + 1);
      return;
    }
    answered = true;
    child.send_input(prompt.answer);
    child.close_input();
  };
}

}  // namespace

asio::awaitable<Result> ProcessRunner::run(std::filesystem::path program,
                                           std::vector<std::string> args, EnvPairs env,
                                           std::vector<std::string> secrets,
                                           std::chrono::milliseconds timeout,
                                           std::optional<Prompt> prompt) {
  auto executor = co_await asio::this_coro::executor;
  auto child = ChildProcess::start(executor, program, args, env,
                                   prompt ? ChildProcess::Input::Stream : ChildProcess::Input::Null);
  if (!child) co_return std::unexpected("No se pudo iniciar el proceso: " + child.error());

  std::string out, err;
  Watch watch = prompt ? answer_when_asked(**child, *prompt) : Watch();
  asio::steady_timer deadline(executor, timeout);
  // If the deadline fires first, the collecting is cancelled and whatever was read so far is
  // dropped.
  auto outcome = co_await (collect(**child, out, err, std::move(watch))
                           || deadline.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (outcome.index() == 1) {
    (*child)->kill_group();  // the destructor reaps it
    co_return std::unexpected(std::string("Tiempo de espera agotado"));
  }
  const Collected& done = std::get<0>(outcome);
  // A read error is reported before a wait error, and standard output's error before standard
  // error's.
  for (const std::error_code& ec : {done.out_error, done.err_error}) {
    if (ec) co_return std::unexpected("Fallo del proceso: " + os_error_text(ec));
  }
  if (!done.status)
    co_return std::unexpected("Fallo del proceso: " + os_error_text(done.status.error()));

  std::string text = lossy_utf8(std::move(out));
  text += lossy_utf8(std::move(err));
  text = redact_with(std::move(text), secrets);
  // A non-zero exit or a signal still yields the masked text, returned as the error.
  if (done.status->success()) co_return text;
  co_return std::unexpected(std::move(text));
}

}  // namespace zelq
