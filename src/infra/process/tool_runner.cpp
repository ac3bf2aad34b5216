#include "infra/process/tool_runner.hpp"

#include <algorithm>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "infra/process/capped_output.hpp"
#include "infra/process/lines.hpp"

namespace zelq {

namespace asio = boost::asio;

namespace {

using Clock = asio::steady_timer::clock_type;
using Status = std::expected<ExitStatus, std::error_code>;
// An output this large is likely to go on: its pipe is widened (most outputs are far smaller,
// and their runs do without the system call).
constexpr std::uint64_t much_output = 256 * 1024;
// Most tools end, and their outputs with them, before the run watches for the exit itself (a few
// system calls); a tool whose outputs a child of its own holds open is noticed to have exited
// at most this much later.
constexpr std::chrono::milliseconds exit_watch_after{50};

// One output of the tool, read from the start to its end without pause, so that a tool never
// waits on a full pipe, whatever the run is waiting for.
struct Output {
  explicit Output(asio::readable_pipe& pipe) : pipe(pipe) {}
  asio::readable_pipe& pipe;
  CappedOutput bytes;
  std::uint64_t read = 0;  // bytes so far
  bool ended = false;
  std::error_code error;  // a failed read, not the end of the stream
};

// One run, on its strand. What happens to it (a read, the exit, a limit passing) is recorded by
// a completion handler, which wakes the run's coroutine when the run may have to move on; the
// coroutine reads the steps of a run top to bottom. No step starts a coroutine of its own but
// the wait for the exit: a run costs little more than the tool's own start.
class Run {
 public:
  Run(ChildProcess& child, const ToolLimits& limits, const LineCallback& on_line,
      const std::optional<Prompt>& prompt, const asio::any_io_executor& strand)
      : m_child(child),
        m_limits(limits),
        m_prompt(prompt),
        m_strand(strand),
        m_out(child.out()),
        m_err(child.err()),
        m_split_lines(static_cast<bool>(on_line)),
        m_lines([this, &on_line](std::string_view line) {
          if (on_line(line) && !m_progress_seen) {
            m_progress_seen = true;  // for good
            m_first_progress.cancel();
          }
        }),
        m_overall(strand),
        m_first_progress(strand),
        m_exit_watch(strand),
        m_silence(strand),
        m_wake(strand) {}

  // The exit status once the run may end, or why it ended without one. Every operation it
  // started has completed when it returns.
  asio::awaitable<std::expected<ExitStatus, RunFailure>> to_end() {
    read(m_out);
    read(m_err);
    arm(m_overall, m_limits.overall, m_timed_out);
    arm(m_exit_watch, exit_watch_after, m_watch_exit);
    if (m_limits.first_progress) arm(m_first_progress, *m_limits.first_progress, m_stalled);
    auto outcome = co_await outcome_of_run();
    co_await stop();
    co_return outcome;
  }

  ToolOutput output(ExitStatus exit) {
    auto out = m_out.bytes.take();
    auto err = m_err.bytes.take();
    return ToolOutput{std::move(out.bytes), std::move(err.bytes), exit, out.dropped, err.dropped};
  }

 private:
  asio::awaitable<std::expected<ExitStatus, RunFailure>> outcome_of_run() {
    const auto timed_out = std::unexpected(RunFailure{RunError::TimedOut, {}});
    // Until both outputs have ended or the tool has exited, racing the first-progress limit.
    while (!(m_out.ended && m_err.ended) && !m_exit) {
      if (m_timed_out) co_return timed_out;
      if (m_stalled && !m_progress_seen)
        co_return std::unexpected(RunFailure{RunError::Stalled, {}});
      if (m_watch_exit && !m_watching_exit) wait_for_exit();
      co_await next_event();
    }
    // A tool's outputs end when it exits, as a rule: its status is then there already, or about
    // to be.
    if (!m_exit) m_exit = m_child.exit_status();
    if (!m_exit && !m_watching_exit) wait_for_exit();
    if (!m_exit) {
      // The outputs closed while the tool runs on: its exit, without the first-progress limit.
      while (!m_exit && !m_timed_out) co_await next_event();
    } else {
      // What the tool still prints after its exit; a child of the tool may hold the pipes, hence
      // the limit on silence.
      if (m_limits.drain_idle) {
        m_last_activity = std::max(m_last_activity, Clock::now());  // the exit counts
        watch_silence();
      }
      while (!(m_out.ended && m_err.ended) && !m_silent && !m_timed_out) co_await next_event();
    }
    if (m_timed_out) co_return timed_out;
    const std::error_code wait_error = *m_exit ? std::error_code() : m_exit->error();
    for (const std::error_code& ec : {m_out.error, m_err.error, wait_error}) {
      if (ec) co_return std::unexpected(RunFailure{RunError::Io, os_error_text(ec)});
    }
    co_return **m_exit;
  }

  // Ends every operation still under way and waits for their handlers, which hold `this`.
  asio::awaitable<void> stop() {
    m_stopping = true;
    m_out.pipe.cancel();
    m_err.pipe.cancel();
    m_exit_cancel.emit(asio::cancellation_type::terminal);
    for (auto* timer : {&m_overall, &m_first_progress, &m_exit_watch, &m_silence}) timer->cancel();
    while (m_pending > 0) co_await next_event();
  }

  asio::awaitable<void> next_event() {
    m_wake.expires_at(Clock::time_point::max());
    co_await m_wake.async_wait(asio::as_tuple(asio::use_awaitable));
  }
  void wake() { m_wake.cancel(); }

  // Handlers come and go on the strand; each wakes the run when it may matter to it.
  template <class Handler>
  auto counted(Handler handler) {
    ++m_pending;
    return [this, handler = std::move(handler)](auto&&... results) mutable {
      --m_pending;
      handler(std::forward<decltype(results)>(results)...);
    };
  }

  void read(Output& output) {
    const std::span<char> space = output.bytes.space();
    output.pipe.async_read_some(
        asio::buffer(space.data(), space.size()),
        counted([this, &output, space](const boost::system::error_code& ec, std::size_t n) {
          took(output, std::string_view(space.data(), n), ec);
        }));
  }

  void took(Output& output, std::string_view chunk, const boost::system::error_code& ec) {
    output.bytes.commit(chunk.size());
    output.read += chunk.size();
    if (output.read >= much_output && output.read - chunk.size() < much_output)
      ChildProcess::widen(output.pipe);
    if (!chunk.empty()) m_last_activity = Clock::now();
    if (&output == &m_out && m_prompt) answer_when_asked(chunk);
    if (&output == &m_err && m_split_lines) m_lines.feed(chunk);
    if (!ec && !m_stopping) return read(output);
    if (ec && ec != asio::error::operation_aborted) {
      output.ended = true;
      // A pipe's end reads as end of file on POSIX, as a broken pipe on Windows.
      if (ec != asio::error::eof && ec != asio::error::broken_pipe)
        output.error = std::error_code(ec.value(), std::system_category());
      if (&output == &m_err && m_split_lines) m_lines.end();
    }
    wake();
  }

  void wait_for_exit() {
    m_watching_exit = true;
    asio::co_spawn(m_strand, m_child.wait(),
                   asio::bind_cancellation_slot(
                       m_exit_cancel.slot(), counted([this](std::exception_ptr e, Status status) {
                         if (e) status = std::unexpected(std::make_error_code(std::errc::io_error));
                         if (!m_stopping) m_exit = std::move(status);
                         wake();
                       })));
  }

  // `fired` is set when `timer` reaches `after` from now.
  void arm(asio::steady_timer& timer, std::chrono::milliseconds after, bool& fired) {
    timer.expires_after(after);
    timer.async_wait(counted([this, &fired](const boost::system::error_code& ec) {
      if (!ec) fired = true;
      wake();
    }));
  }

  // m_silent once nothing has been read for the drain's idle limit.
  void watch_silence() {
    m_silence.expires_at(m_last_activity + *m_limits.drain_idle);
    m_silence.async_wait(counted([this](const boost::system::error_code& ec) {
      if (ec || m_stopping) return wake();
      if (Clock::now() - m_last_activity >= *m_limits.drain_idle) {
        m_silent = true;
        return wake();
      }
      watch_silence();
    }));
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
  const std::optional<Prompt>& m_prompt;
  asio::any_io_executor m_strand;
  Output m_out, m_err;
  bool m_split_lines;    // standard error goes to the caller's line callback
  LineSplitter m_lines;  // of standard error
  asio::steady_timer m_overall, m_first_progress, m_exit_watch, m_silence;
  asio::steady_timer m_wake;  // the run's coroutine waits on it; cancelled to wake it
  asio::cancellation_signal m_exit_cancel;
  std::optional<Status> m_exit;
  bool m_timed_out = false, m_stalled = false, m_silent = false;
  bool m_watch_exit = false, m_watching_exit = false;
  bool m_progress_seen = false;
  bool m_stopping = false;
  int m_pending = 0;  // handlers still to come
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
  auto status = co_await run.to_end();
  // However it ended, the tool and its group are killed (if still alive) and reaped when
  // `child` goes; what was read is dropped on a failure.
  if (!status) co_return std::unexpected(std::move(status.error()));
  co_return run.output(*status);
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

}  // namespace zelq
