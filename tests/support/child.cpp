#include "support/child.hpp"

#include <algorithm>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/writable_pipe.hpp>
#include <boost/asio/write.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>

#include "infra/child_process.hpp"

namespace zelq::test {

namespace asio = boost::asio;
namespace bp = boost::process::v2;

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::string& input, const EnvList& env,
                      std::chrono::milliseconds limit) {
  const std::vector<std::string> environment = merged_environment(env);

  asio::io_context ctx;
  asio::writable_pipe in(ctx);
  asio::readable_pipe out(ctx), err(ctx);
  bp::process proc(ctx, program.string(), args, bp::process_stdio{in, out, err},
                   bp::process_environment(environment));

  ChildResult result;
  std::string out_buf, err_buf;
  asio::async_write(in, asio::buffer(input), [&](auto, auto) { in.close(); });
  asio::steady_timer timer(ctx, limit);
  timer.async_wait([&](boost::system::error_code ec) {
    if (ec) return;
    result.timed_out = true;
    boost::system::error_code ignored;
    proc.terminate(ignored);
    out.close();
    err.close();
  });
  // Both pipes reach their end when the child (and anything it left holding them) is gone.
  std::size_t open_pipes = 2;
  auto drained = [&] {
    if (--open_pipes == 0) timer.cancel();
  };
  asio::async_read(out, asio::dynamic_buffer(out_buf), [&](auto, auto) { drained(); });
  asio::async_read(err, asio::dynamic_buffer(err_buf), [&](auto, auto) { drained(); });
  ctx.run();
  boost::system::error_code ec;
  const int code = proc.wait(ec);
  result.exit_code = result.timed_out ? -1 : code;
  result.out = std::move(out_buf);
  result.err = std::move(err_buf);
  return result;
}

std::vector<std::string> processes_mentioning(const std::string& mark) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos
        || name == std::to_string(::getpid()))
      continue;
    auto slurp = [](const std::filesystem::path& file) {
      std::ifstream in(file, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string cmdline = slurp(entry.path() / "cmdline");
    const std::string environ_text = slurp(entry.path() / "environ");
    std::ranges::replace(cmdline, '\0', ' ');
    if (cmdline.find(mark) != std::string::npos || environ_text.find(mark) != std::string::npos)
      found.push_back(name + ": " + cmdline);
  }
  return found;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace zelq::test
