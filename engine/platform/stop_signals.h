// Stop requests: SIGTERM, SIGINT and SIGHUP do not end the process where it
// stands; they ask the run to end at its next safe point (a record write,
// see units.h), where the engine writes its stop line and puts its complete
// files in place. The request is the one piece of process state the engine
// keeps outside its run: a signal belongs to the process.
#pragma once

namespace zav {

// Installs the handlers (without SA_RESTART, so a blocking read returns),
// and ignores SIGPIPE: a window that has gone away does not end the run.
void install_stop_signals();
// True once a stop signal has arrived; the signal's number.
bool stop_requested();
int stop_signal();
// Forgets the request (the stop is being carried out).
void clear_stop_request();

}  // namespace zav
