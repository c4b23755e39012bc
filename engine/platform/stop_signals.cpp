#include "platform/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace zav {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void on_stop_signal(int sig) { requested = sig; }

}  // namespace

void install_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  // A window that has gone away (a closed pipe) must not end the run: its
  // files are still written and put in place.
  std::signal(SIGPIPE, SIG_IGN);
}

bool stop_requested() { return requested != 0; }

int stop_signal() { return static_cast<int>(requested); }

void clear_stop_request() { requested = 0; }

}  // namespace zav
