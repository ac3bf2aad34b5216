// SamsungCli::run: one reader per pipe feeds an unbounded queue that the run's loop consumes;
// everything of one run happens on one strand, so the queue needs no lock and a fast-writing
// tool never waits for us.
#include <deque>
#include <variant>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "domain/text.hpp"
#include "infra/process/child_process.hpp"
#include "infra/process/output_pieces.hpp"
#include "infra/samsung/samsung_cli.hpp"

namespace zelq::samsung {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

enum class Stream { Out, Err };

struct Line {
  Stream stream;
  std::string text;
};
struct ReadersClosed {};
struct Exited {
  std::expected<ExitStatus, std::error_code> status;
};
using Event = std::variant<Line, ReadersClosed, Exited>;

// Many producers, one consumer, no bound: a deque plus a one-slot wake-up channel.
class EventQueue {
 public:
  explicit EventQueue(asio::any_io_executor strand) : m_wake(strand, 1) {}

  void push(Event event) {
    m_events.push_back(std::move(event));
    m_wake.try_send(boost::system::error_code{});  // already signalled is just as good
  }

  // The next event, if one is queued.
  std::optional<Event> try_pop() {
    if (m_events.empty()) return std::nullopt;
    Event event = std::move(m_events.front());
    m_events.pop_front();
    return event;
  }

  // Completes when an event is queued; false when the wait was cancelled.
  asio::awaitable<bool> wait() {
    while (m_events.empty()) {
      auto [ec] = co_await m_wake.async_receive(asio::as_tuple(asio::use_awaitable));
      if (ec) co_return false;
    }
    co_return true;
  }

 private:
  std::deque<Event> m_events;
  asio::experimental::channel<void(boost::system::error_code)> m_wake;
};

// What the run and its helper tasks share; it lives until the last of them is done.
struct RunState {
  RunState(asio::any_io_executor strand, std::unique_ptr<ChildProcess> child)
      : child(std::move(child)), events(strand) {}
  std::unique_ptr<ChildProcess> child;
  EventQueue events;
  int readers_open = 2;
  bool receiving = true;  // false once the run has stopped listening
};

// Splits a pipe into lines: LF ends a line and one CR before it goes; a last line without LF
// is delivered at the end of the stream.
asio::awaitable<void> read_lines(std::shared_ptr<RunState> state, asio::readable_pipe& pipe,
                                 Stream stream) {
  char buffer[8 * 1024];
  std::string partial;
  for (;;) {
    auto [ec, n] =
        co_await pipe.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
    if (!state->receiving) co_return;
    std::string_view chunk(buffer, n);
    for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n')) {
      partial.append(chunk.substr(0, lf));
      if (!partial.empty() && partial.back() == '\r') partial.pop_back();
      state->events.push(Line{stream, lossy_utf8(std::move(partial))});
      partial.clear();
      chunk.remove_prefix(lf + 1);
    }
    partial.append(chunk);
    if (ec) break;  // end of stream or a read error
  }
  if (!partial.empty()) state->events.push(Line{stream, lossy_utf8(std::move(partial))});
  if (--state->readers_open == 0) state->events.push(ReadersClosed{});
}

asio::awaitable<void> wait_exit(std::shared_ptr<RunState> state) {
  auto status = co_await state->child->wait();
  if (state->receiving) state->events.push(Exited{std::move(status)});
}

using RunResult = std::expected<RunOutput, std::string>;

class Run {
 public:
  Run(std::shared_ptr<RunState> state, const LineCallback& on_line)
      : m_state(std::move(state)), m_on_line(on_line) {}

  // Steps of the run until the output is complete (the overall limit is the caller's). Events
  // already queued are taken without waiting, so a flood of lines costs no wake-up per line.
  asio::awaitable<RunResult> until_done(std::optional<std::chrono::milliseconds> stall_limit) {
    auto strand = co_await asio::this_coro::executor;
    asio::steady_timer stall(strand);
    if (stall_limit) stall.expires_after(*stall_limit);
    m_armed = stall_limit.has_value();
    EventQueue& events = m_state->events;

    std::optional<std::expected<ExitStatus, std::error_code>> status;
    bool closed = false;
    while (!status && !closed) {
      while (auto event = events.try_pop()) {
        // A tool that keeps printing must not keep the stall away by it.
        if (m_armed && stall.expiry() <= asio::steady_timer::clock_type::now())
          co_return std::unexpected(std::string(stall_error));
        if (auto* line = std::get_if<Line>(&*event)) handle(*line, stall);
        if (auto* exited = std::get_if<Exited>(&*event)) status = std::move(exited->status);
        if (std::holds_alternative<ReadersClosed>(*event)) closed = true;
        if (status || closed) break;
      }
      if (status || closed) break;
      if (m_armed) {
        auto first =
            co_await (events.wait() || stall.async_wait(asio::as_tuple(asio::use_awaitable)));
        if (first.index() == 1) {
          if (std::get<0>(std::get<1>(first))) co_return cancelled();
          co_return std::unexpected(std::string(stall_error));
        }
        if (!std::get<0>(first)) co_return cancelled();
      } else if (!co_await events.wait()) {
        co_return cancelled();
      }
    }

    if (closed) {
      // Both streams ended first: wait for the exit, with no first-progress check meanwhile.
      while (!status) {
        if (!co_await events.wait()) co_return cancelled();
        while (auto event = events.try_pop())
          if (auto* exited = std::get_if<Exited>(&*event)) status = std::move(exited->status);
      }
    } else {
      // Drain: lines printed just before the exit still count; a child that keeps the pipes
      // open ends it after a silence.
      asio::steady_timer idle(strand);
      for (bool open = true; open;) {
        while (auto event = events.try_pop()) {
          if (auto* line = std::get_if<Line>(&*event)) handle(*line, stall);
          if (std::holds_alternative<ReadersClosed>(*event)) open = false;
        }
        if (!open) break;
        idle.expires_after(drain_idle);
        auto next =
            co_await (events.wait() || idle.async_wait(asio::as_tuple(asio::use_awaitable)));
        if (next.index() == 1) {
          if (std::get<0>(std::get<1>(next))) co_return cancelled();
          break;  // silence
        }
        if (!std::get<0>(next)) co_return cancelled();
      }
    }
    m_output.stdout_text = m_out.join();
    m_output.stderr_text = m_err.join();
    m_output.success = status->has_value() && (*status)->success();
    co_return std::move(m_output);
  }

 private:
  // The overall limit ended the run; what is returned here is dropped.
  static RunResult cancelled() { return std::unexpected(std::string("cancelled")); }

  void handle(Line& line, asio::steady_timer& stall) {
    if (line.stream == Stream::Err) {
      if (m_on_line(trim_unicode(line.text)) && m_armed) {
        m_armed = false;  // for good: the timer is never re-armed
        stall.cancel();
      }
      m_err.append(line.text);
      m_err.append("\n");
    } else {
      m_out.append(line.text);
      m_out.append("\n");
    }
  }

  std::shared_ptr<RunState> m_state;
  const LineCallback& m_on_line;
  RunOutput m_output;
  OutputPieces m_out, m_err;  // the texts, joined once at the end
  bool m_armed = false;
};

asio::awaitable<RunResult> run_on_strand(const SamsungCli& cli, std::vector<std::string> args,
                                         std::chrono::milliseconds limit,
                                         std::optional<std::chrono::milliseconds> stall_limit,
                                         const LineCallback& on_line) {
  auto strand = co_await asio::this_coro::executor;
  auto base = cli.base_args();
  args.insert(args.end(), base.begin(), base.end());
  auto child = ChildProcess::start(strand, cli.tool_path, args, {});
  if (!child) co_return std::unexpected("No se pudo iniciar el proceso: " + child.error());

  auto state = std::make_shared<RunState>(strand, std::move(*child));
  asio::steady_timer overall(strand, limit);
  asio::co_spawn(strand, read_lines(state, state->child->out(), Stream::Out), asio::detached);
  asio::co_spawn(strand, read_lines(state, state->child->err(), Stream::Err), asio::detached);
  asio::co_spawn(strand, wait_exit(state), asio::detached);

  Run run(state, on_line);
  auto outcome = co_await (run.until_done(stall_limit)
                           || overall.async_wait(asio::as_tuple(asio::use_awaitable)));

  // The run is over: stop listening, end the tool if it still lives, and let the helpers go.
  // They end on their own as their reads fail or the exit arrives; the child is reaped when the
  // last of them lets go of the state.
  state->receiving = false;
  state->child->kill_group();
  boost::system::error_code ignored;
  state->child->out().cancel(ignored);
  state->child->err().cancel(ignored);

  if (outcome.index() == 1) co_return std::unexpected(std::string(time_limit_error));
  co_return std::move(std::get<0>(outcome));
}

}  // namespace

asio::awaitable<std::expected<RunOutput, std::string>> SamsungCli::run(
    std::vector<std::string> args, std::chrono::milliseconds limit,
    std::optional<std::chrono::milliseconds> stall_limit, LineCallback on_line) const {
  auto executor = co_await asio::this_coro::executor;
  auto strand = asio::make_strand(executor);
  // The loop and its helper tasks share one strand, whatever thread the caller resumes on.
  auto body = run_on_strand(*this, std::move(args), limit, stall_limit, on_line);
  co_return co_await asio::co_spawn(strand, std::move(body), asio::use_awaitable);
}

}  // namespace zelq::samsung
