#pragma once
// The signals whose default action ends the process and that come from outside the program
// (kill, a CPU-time limit, a timer or a power event nobody here asked for): each one ends the
// game through its common ending, the terminal or the window given back, with status 128 + n.
// The crashes (SIGSEGV and the like) are not among them, nor SIGINT, which is the break key,
// nor SIGPIPE and SIGXFSZ, which the programs ignore so that the write fails instead.
#include <signal.h>

#include <vector>

namespace kax {

inline std::vector<int> ending_signals() {
    std::vector<int> signals = {SIGHUP,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM,
                                SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT, SIGIO};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

}  // namespace kax
