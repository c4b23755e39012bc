// Test support: doubles for the entries of a run's service table. A double
// appends its name to a call log and then, by its settings, succeeds
// silently, fails in call k (NERR raised by one), calls the real routine,
// or runs a test-supplied action with the service's own arguments.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/services.h"

namespace zav::testing {

struct CallLog {
  std::vector<std::string> calls;

  int count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }
  // True when `names` appear in this order (other calls may stand between).
  bool in_order(const std::vector<std::string>& names) const {
    std::size_t at = 0;
    for (const std::string& c : calls)
      if (at < names.size() && c == names[at]) ++at;
    return at == names.size();
  }
  // Position of the k-th call of `name` (from 1), or -1.
  int position(const std::string& name, int k = 1) const {
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == name && --k == 0) return static_cast<int>(i);
    return -1;
  }
};

namespace detail {
template <class T>
Run* run_among(Run* found, T&&) {
  return found;
}
inline Run* run_among(Run* found, Run& run) { return found != nullptr ? found : &run; }
}  // namespace detail

// How a double behaves in its calls.
template <class R, class... A>
struct Behaviour {
  int fail_in_call = 0;           // raise NERR in this call (1-based); 0 never
  bool call_real = false;         // run the routine the entry held before
  std::function<R(A...)> action;  // run this (after the real routine, if any)
};

template <class R, class... A>
void replace(std::function<R(A...)>& entry, const std::string& name, CallLog& log,
             Behaviour<R, A...> how = {}) {
  std::function<R(A...)> real = entry;
  auto calls = std::make_shared<int>(0);
  entry = [name, &log, how, real, calls](A... args) -> R {
    log.calls.push_back(name);
    const int call = ++*calls;
    Run* run = nullptr;
    ((run = detail::run_among(run, args)), ...);
    if constexpr (std::is_void_v<R>) {
      if (how.call_real && real) real(args...);
      if (how.action) how.action(args...);
      if (how.fail_in_call == call && run != nullptr) run->NERR += 1;
    } else {
      R result{};
      if (how.call_real && real) result = real(args...);
      if (how.action) result = how.action(args...);
      if (how.fail_in_call == call && run != nullptr) run->NERR += 1;
      return result;
    }
  };
}

// A double that only logs (and calls the real routine with `spy`).
template <class R, class... A>
void log_calls(std::function<R(A...)>& entry, const std::string& name, CallLog& log, bool spy = false) {
  Behaviour<R, A...> how;
  how.call_real = spy;
  replace(entry, name, log, how);
}

}  // namespace zav::testing
