#include "platform/stop_signals.h"

#include <signal.h>

#include <initializer_list>
#include <thread>

namespace zav {

namespace detail {

volatile std::sig_atomic_t stop_request = 0;

}  // namespace detail

namespace {

extern "C" void on_stop_signal(int sig) { detail::stop_request = sig; }

void (*stop_action)(void*) = nullptr;
void* stop_context = nullptr;
// A worker thread must not end the process under the main thread's feet:
// the action runs on the thread that set it.
std::thread::id stop_thread;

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

bool stop_requested() { return detail::stop_request != 0; }

int stop_signal() { return static_cast<int>(detail::stop_request); }

void clear_stop_request() { detail::stop_request = 0; }

void set_stop_action(void (*action)(void* context), void* context) {
  stop_action = action;
  stop_context = context;
  stop_thread = std::this_thread::get_id();
}

void clear_stop_action(const void* context) {
  if (stop_context == context) {
    stop_action = nullptr;
    stop_context = nullptr;
  }
}

void detail::carry_out_stop() {
  if (stop_action != nullptr && std::this_thread::get_id() == stop_thread) stop_action(stop_context);
}

}  // namespace zav
