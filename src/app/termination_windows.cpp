#include "app/termination.hpp"

namespace zelq::app::platform {

// Windows ends a windowed application through its own events (end of session), which wx already
// turns into closing the window.
void close_on_termination(std::function<void()>) {}

}  // namespace zelq::app::platform
