#include "app/termination.hpp"

namespace zelq::app::platform {

// macOS and Windows end a windowed application through its own events (quit, end of session),
// which wx already turns into closing the window.
void close_on_termination(std::function<void()>) {}

}  // namespace zelq::app::platform
