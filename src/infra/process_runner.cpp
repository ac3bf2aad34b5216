/*
 * Runs a program to its exit under one time limit and returns its standard output followed by its
 * standard error as one text, with the given secrets redacted. Both pipes are read and the exit is
 * awaited together, while a timer races that whole collection. Each pipe's bytes are gathered by
 * Pieces into blocks that never move and are joined once that pipe ends. The text is the value on
 * a zero exit and the error on any other exit.
 */
#include "infra/process_runner.hpp"

#include <cstring>
#include <memory>
#include <span>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "domain/text.hpp"
#include "infra/memory_hint.hpp"
#include "infra/redacting_log.hpp"

namespace zelq {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

using Result = std::expected<std::string, std::string>;

// Output collected in pieces that are never moved, then joined once: a large output is copied
// a single time, and its pages are touched twice at most (in huge pages where available).
class Pieces {
 public:
  // Hands out the free tail of the newest piece and adds a piece when there is none or the last is
  // full. Each new piece is twice the one before, from 16 KiB up to 4 MiB, so sizes run 16, 32, 64
  // ... 2048 KiB, then 4 MiB each.
  std::span<char> space() {
    if (m_pieces.empty() || m_used == m_piece_size) {
      if (!m_pieces.empty()) m_piece_size = std::min(m_piece_size * 2, max_piece);
      // Large pieces start on a huge-page boundary, so huge pages can back all of them.
      const std::size_t align = m_piece_size >= max_piece ? huge_page : alignof(std::max_align_t);
      m_pieces.emplace_back(
          static_cast<char*>(::operator new[](m_piece_size, std::align_val_t(align))), Free{align});
      if (m_piece_size >= max_piece)
        platform::advise_large_buffer(m_pieces.back().get(), m_piece_size);
      m_used = 0;
    }
    return {m_pieces.back().get() + m_used, m_piece_size - m_used};
  }
  void commit(std::size_t n) {
    m_used += n;
    m_total += n;
  }
  // Relies on every piece but the last being full and on space()'s doubling. It replays that size
  // sequence and copies min(size, bytes left) from each piece. For 50 KiB held, it copies 16 KiB,
  // then 32 KiB, then the 2 KiB used of the 64 KiB piece.
  std::string join() const {
    std::string out;
    // Only a total of 4 MiB or more gets the upfront reserve and the large-buffer advice.
    if (m_total >= max_piece) {
      out.reserve(m_total);
      platform::advise_large_buffer(out.data(), out.capacity());
    }
    out.resize_and_overwrite(m_total, [&](char* data, std::size_t) {
      std::size_t at = 0, size = std::min(first_piece, m_total);
      for (const auto& piece : m_pieces) {
        const std::size_t n = std::min(size, m_total - at);
        std::memcpy(data + at, piece.get(), n);
        at += n;
        size = std::min(size * 2, max_piece);
      }
      return m_total;
    });
    return out;
  }

 private:
  struct Free {
    std::size_t align;
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t(align)); }
  };
  static constexpr std::size_t first_piece = 16 * 1024;
  static constexpr std::size_t max_piece = std::size_t{4} << 20;
  static constexpr std::size_t huge_page = std::size_t{2} << 20;
  std::vector<std::unique_ptr<char[], Free>> m_pieces;
  std::size_t m_piece_size = first_piece, m_used = 0, m_total = 0;
};

// Reads the pipe to its end; the error of a failed read, or none.
asio::awaitable<std::error_code> read_to_end(asio::readable_pipe& pipe, std::string& into) {
  Pieces pieces;
  for (;;) {
    const std::span<char> space = pieces.space();
    auto [ec, n] = co_await pipe.async_read_some(asio::buffer(space.data(), space.size()),
                                                 asio::as_tuple(asio::use_awaitable));
    // Bytes are committed before the error is looked at, so whatever a last read returned is kept.
    pieces.commit(n);
    if (ec) {
      into = pieces.join();
      // End of file is how a pipe normally ends, so it reports no error.
      if (ec == asio::error::eof) co_return std::error_code{};
      co_return std::error_code(ec.value(), std::system_category());
    }
  }
}

struct Collected {
  std::error_code out_error, err_error;
  std::expected<ExitStatus, std::error_code> status;
};

asio::awaitable<Collected> collect(ChildProcess& child, std::string& out, std::string& err) {
  // The three run at once, so a child that fills one pipe is never stuck while the other is being
  // read. The result holds all three outcomes.
  auto [out_error, err_error, status] =
      co_await (read_to_end(child.out(), out) && read_to_end(child.err(), err) && child.wait());
  co_return Collected{out_error, err_error, std::move(status)};
}

}  // namespace

asio::awaitable<Result> ProcessRunner::run(std::filesystem::path program,
                                           std::vector<std::string> args, EnvPairs env,
                                           std::vector<std::string> secrets,
                                           std::chrono::milliseconds timeout) {
  auto executor = co_await asio::this_coro::executor;
  auto child = ChildProcess::start(executor, program, args, env);
  if (!child) co_return std::unexpected("No se pudo iniciar el proceso: " + child.error());

  std::string out, err;
  asio::steady_timer deadline(executor, timeout);
  // Index 0 is the collection and index 1 the timer; whichever ends second is cancelled.
  auto outcome = co_await (collect(**child, out, err)
                           || deadline.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (outcome.index() == 1) {
    (*child)->kill_group();  // the destructor reaps it
    co_return std::unexpected(std::string("Tiempo de espera agotado"));
  }
  const Collected& done = std::get<0>(outcome);
  // A read error is reported before a failed wait; either way the output is dropped.
  for (const std::error_code& ec : {done.out_error, done.err_error}) {
    if (ec) co_return std::unexpected("Fallo del proceso: " + os_error_text(ec));
  }
  if (!done.status)
    co_return std::unexpected("Fallo del proceso: " + os_error_text(done.status.error()));

  // Standard error follows standard output with no separator, and redaction runs on the joined
  // text.
  std::string text = lossy_utf8(std::move(out));
  text += lossy_utf8(std::move(err));
  text = RedactingLog::redact_with(std::move(text), secrets);
  // A non-zero exit returns the same redacted text, only as the error.
  if (done.status->success()) co_return text;
  co_return std::unexpected(std::move(text));
}

}  // namespace zelq
