#include <csignal>
#include <glib-unix.h>

#include "app/termination.hpp"

namespace zelq::app::platform {
namespace {

gboolean on_signal(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void close_on_termination(std::function<void()> close) {
  // Lives as long as the process: the sources may fire until the very end.
  auto* callback = new std::function<void()>(std::move(close));
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(sig, on_signal, callback);
}

}  // namespace zelq::app::platform
