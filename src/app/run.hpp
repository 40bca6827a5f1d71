#pragma once

namespace brinkel {

// The whole program: the single-instance hand-over, the shell that BRINKEL_SHELL or the
// display chooses, its main window, the back end's setup and the event loop. Answers the
// exit status: 0 after quitting or handing a launch over, 101 when start-up fails.
int run(int argc, char** argv);

} // namespace brinkel
