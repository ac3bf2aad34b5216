#include "app/termination.hpp"

namespace zelq::app::platform {

// macOS ends a windowed application through its own events (quit), which wx already turns into
// closing the window.
void close_on_termination(std::function<void()>) {}

}  // namespace zelq::app::platform
