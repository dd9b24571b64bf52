#pragma once

namespace brassmoor {

// True when the arguments ask for the command line (`brassmoor copy ...`)
// rather than the window.
bool WantsCopyCommand(int argc, char** argv);

// Runs `brassmoor copy ...` without a display, starting from the choices the
// window remembered; returns the exit status.
int RunCopyCommandLine(int argc, char** argv);

} // namespace brassmoor
