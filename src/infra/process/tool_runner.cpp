#include "infra/process/tool_runner.hpp"

#include <algorithm>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "domain/text.hpp"
#include "infra/process/capped_output.hpp"

namespace zelq {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

using Clock = asio::steady_timer::clock_type;
constexpr std::size_t max_line = 64 * 1024;
constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

// One output of the tool, as read so far. Reading it may stop and start again (the steps of a
// run race each other); nothing read is lost in between.
struct Output {
  explicit Output(asio::readable_pipe& pipe) : pipe(pipe) {}
  asio::readable_pipe& pipe;
  CappedOutput bytes;
  bool ended = false;
  std::error_code error;  // a failed read, not the end of the stream
};

class Run {
 public:
  Run(ChildProcess& child, const ToolLimits& limits, const LineCallback& on_line,
      const std::optional<Prompt>& prompt, asio::any_io_executor strand)
      : m_child(child),
        m_limits(limits),
        m_on_line(on_line),
        m_prompt(prompt),
        m_out(child.out()),
        m_err(child.err()),
        m_progress(strand, Clock::time_point::max()) {}

  // Until both outputs have ended or the tool has exited (racing the first-progress limit);
  // then the exit, or what the tool still prints after it.
  asio::awaitable<std::expected<ExitStatus, RunFailure>> collect() {
    std::expected<ExitStatus, std::error_code> status;
    auto first = co_await (read_outputs() || m_child.wait() || stalled());
    if (first.index() == 2) co_return std::unexpected(RunFailure{RunError::Stalled, {}});
    if (first.index() == 0) {
      // The outputs closed while the tool runs on: its exit, without the first-progress limit.
      status = co_await m_child.wait();
    } else {
      status = std::move(std::get<1>(first));
      if (m_limits.drain_idle)
        co_await (read_outputs() || silence(*m_limits.drain_idle));
      else
        co_await read_outputs();
    }
    const std::error_code wait_error = status ? std::error_code() : status.error();
    for (const std::error_code& ec : {m_out.error, m_err.error, wait_error}) {
      if (ec) co_return std::unexpected(RunFailure{RunError::Io, os_error_text(ec)});
    }
    co_return *status;
  }

  ToolOutput output(ExitStatus exit) {
    auto out = m_out.bytes.take();
    auto err = m_err.bytes.take();
    return ToolOutput{std::move(out.bytes), std::move(err.bytes), exit, out.dropped, err.dropped};
  }

 private:
  asio::awaitable<void> read_outputs() { co_await (read(m_out) && read(m_err)); }

  asio::awaitable<void> read(Output& output) {
    while (!output.ended) {
      const std::span<char> space = output.bytes.space();
      auto [ec, n] =
          co_await output.pipe.async_read_some(asio::buffer(space.data(), space.size()), as_result);
      if (ec == asio::error::operation_aborted) co_return;  // another step won; read on later
      output.bytes.commit(n);
      m_last_activity = Clock::now();
      const std::string_view chunk(space.data(), n);
      if (&output == &m_out && m_prompt) answer_when_asked(chunk);
      if (&output == &m_err && m_on_line) split_lines(chunk);
      if (ec) {
        output.ended = true;
        // A pipe's end reads as end of file on POSIX, as a broken pipe on Windows.
        if (ec != asio::error::eof && ec != asio::error::broken_pipe)
          output.error = std::error_code(ec.value(), std::system_category());
        if (&output == &m_err && m_on_line && !m_partial_line.empty()) line(m_partial_line);
      }
    }
  }

  // Completes when the first-progress limit passes first; never otherwise.
  asio::awaitable<void> stalled() {
    auto executor = co_await asio::this_coro::executor;
    if (m_limits.first_progress) {
      asio::steady_timer limit(executor, *m_limits.first_progress);
      auto first = co_await (progress() || limit.async_wait(as_result));
      if (first.index() == 1 && !std::get<0>(std::get<1>(first))) co_return;
    }
    // Only another step's end (which cancels this) ends the wait.
    asio::steady_timer never(executor, Clock::time_point::max());
    co_await never.async_wait(as_result);
  }

  // Completes when a recognised progress line has come.
  asio::awaitable<void> progress() {
    if (!m_progress_seen) co_await m_progress.async_wait(as_result);
  }

  // Completes once nothing has been read for `idle`.
  asio::awaitable<void> silence(std::chrono::milliseconds idle) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    m_last_activity = std::max(m_last_activity, Clock::now());  // the exit counts as activity
    for (;;) {
      timer.expires_at(m_last_activity + idle);
      auto [ec] = co_await timer.async_wait(as_result);
      if (ec || Clock::now() - m_last_activity >= idle) co_return;
    }
  }

  // Whole lines are handed on where they were read; only a line the read cut in two is copied.
  void split_lines(std::string_view chunk) {
    for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n')) {
      std::string_view whole = chunk.substr(0, lf);
      if (!m_partial_line.empty()) {
        keep_partial(whole);
        whole = m_partial_line;
      }
      if (whole.ends_with('\r')) whole.remove_suffix(1);
      line(whole);
      m_partial_line.clear();
      chunk.remove_prefix(lf + 1);
    }
    keep_partial(chunk);
  }

  // A line is held up to max_line bytes while it is being read: a tool printing without line
  // breaks must not fill the memory through it.
  void keep_partial(std::string_view bytes) {
    m_partial_line.append(bytes.substr(0, max_line - std::min(max_line, m_partial_line.size())));
  }

  void line(std::string_view bytes) {
    bool recognised = false;
    if (is_valid_utf8(bytes)) {
      recognised = m_on_line(trim_unicode(bytes));
    } else {
      const std::string text = lossy_utf8(bytes);
      recognised = m_on_line(trim_unicode(text));
    }
    if (recognised && !m_progress_seen) {
      m_progress_seen = true;  // for good
      m_progress.cancel();
    }
  }

  // The question may arrive in pieces: only what could still begin it is kept between them.
  void answer_when_asked(std::string_view chunk) {
    if (m_answered) return;
    m_asked.append(chunk);
    if (m_asked.find(m_prompt->question) == std::string::npos) {
      if (m_asked.size() >= m_prompt->question.size())
        m_asked.erase(0, m_asked.size() - m_prompt->question.size() + 1);
      return;
    }
    m_answered = true;
    m_child.send_input(m_prompt->answer);
    m_child.close_input();
  }

  ChildProcess& m_child;
  const ToolLimits& m_limits;
  const LineCallback& m_on_line;
  const std::optional<Prompt>& m_prompt;
  Output m_out, m_err;
  std::string m_partial_line;
  asio::steady_timer m_progress;  // cancelled when the first progress line comes
  bool m_progress_seen = false;
  Clock::time_point m_last_activity = Clock::now();
  std::string m_asked;
  bool m_answered = false;
};

asio::awaitable<std::expected<ToolOutput, RunFailure>> run_on_strand(
    const std::filesystem::path& program, const std::vector<std::string>& args, const EnvPairs& env,
    const ToolLimits& limits, const LineCallback& on_line, const std::optional<Prompt>& prompt) {
  auto strand = co_await asio::this_coro::executor;
  auto child = ChildProcess::start(
      strand, program, args, env, prompt ? ChildProcess::Input::Stream : ChildProcess::Input::Null);
  if (!child) co_return std::unexpected(RunFailure{RunError::CannotStart, child.error()});

  Run run(**child, limits, on_line, prompt, strand);
  asio::steady_timer overall(strand, limits.overall);
  auto outcome = co_await (run.collect() || overall.async_wait(as_result));
  // However it ended, the tool and its group are killed (if still alive) and reaped when
  // `child` goes; what was read is dropped on a failure.
  if (outcome.index() == 1) co_return std::unexpected(RunFailure{RunError::TimedOut, {}});
  auto& collected = std::get<0>(outcome);
  if (!collected) co_return std::unexpected(std::move(collected.error()));
  co_return run.output(*collected);
}

}  // namespace

asio::awaitable<std::expected<ToolOutput, RunFailure>> run_tool(std::filesystem::path program,
                                                                std::vector<std::string> args,
                                                                EnvPairs env, ToolLimits limits,
                                                                LineCallback on_line,
                                                                std::optional<Prompt> prompt) {
  auto executor = co_await asio::this_coro::executor;
  // Every step of one run on one strand, whatever thread the caller resumes on: the steps share
  // the run's state without locks.
  auto body = run_on_strand(program, args, env, limits, on_line, prompt);
  co_return co_await asio::co_spawn(asio::make_strand(executor), std::move(body),
                                    asio::use_awaitable);
}

std::string run_failure_text(const RunFailure& failure) {
  switch (failure.error) {
    case RunError::CannotStart:
      return "No se pudo iniciar el proceso: " + failure.detail;
    case RunError::TimedOut:
      return "Tiempo de espera agotado";
    case RunError::Io:
      return "Fallo del proceso: " + failure.detail;
    case RunError::Stalled:
      break;
  }
  return {};
}

std::string as_lines(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 1);
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (is_valid_utf8(line))
      out += line;
    else
      out += lossy_utf8(line);
    out += '\n';
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return out;
}

std::string as_lines(std::string&& bytes) {
  if (bytes.find('\r') != std::string::npos || !is_valid_utf8(bytes))
    return as_lines(std::string_view(bytes));
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  return std::move(bytes);
}

}  // namespace zelq
