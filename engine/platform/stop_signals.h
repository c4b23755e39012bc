// Stop requests: SIGTERM, SIGINT and SIGHUP do not end the process where it
// stands; they ask the run to end at its next safe point (a record write,
// see units.h, or a stop point of a long computation, below), where the
// engine writes its stop line and puts its complete files in place. The
// request is the one piece of process state the engine keeps outside its
// run: a signal belongs to the process.
#pragma once

#include <csignal>

namespace zav {

// Installs the handlers (without SA_RESTART, so a blocking read returns),
// and ignores SIGPIPE: a window that has gone away does not end the run.
void install_stop_signals();
// True once a stop signal has arrived; the signal's number.
bool stop_requested();
int stop_signal();
// Forgets the request (the stop is being carried out).
void clear_stop_request();

namespace detail {
// The signal's number, 0 while none has arrived (read by stop_point).
extern volatile std::sig_atomic_t stop_request;
void carry_out_stop();
}  // namespace detail

// The action that carries out a stop inside a long computation (the run's
// safe point; it ends the process), or none (nullptr). Set by the unit
// table whose stop handler is set; it runs only on the thread that set it.
void set_stop_action(void (*action)(void* context), void* context);
// Removes the action when it was set with `context`.
void clear_stop_action(const void* context);
// A stop point: called at the outer iterations of the long loops (the
// products, traces and factorizations of large matrices, the sums over the
// cases), where no record is written for minutes. With no request pending
// it costs one load and one test; with one, the action runs.
inline void stop_point() {
  if (detail::stop_request != 0) detail::carry_out_stop();
}
// body(j) for j = first..last in order, with a stop point before each
// block of 64: for the rows of O(n^3) products whose elements are O(n)
// work each, so that a row of thousands stops within milliseconds and one
// of a small model costs one stop point.
template <class Body>
inline void for_with_stop_points(int first, int last, Body&& body) {
  for (int block = first; block <= last; block += 64) {
    stop_point();
    const int end = last - block < 63 ? last : block + 63;
    for (int j = block; j <= end; ++j) body(j);
  }
}

}  // namespace zav
