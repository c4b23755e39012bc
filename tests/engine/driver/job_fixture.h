// Test support: one whole engine run in-process on a command file written
// into a temporary folder, with the run's service table open to doubles
// before the run starts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_arguments.h"
#include "driver/services.h"
#include "service_doubles.h"

namespace zav::testing {

class JobRun {
 public:
  explicit JobRun(const std::string& command_text) {
    dir_ = std::filesystem::temp_directory_path() /
           ("zav-job-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
    write("m.zav", command_text);
    run.console = Console(console_out_, console_in_);
  }
  ~JobRun() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  ServiceTable& svc() { return services(run); }

  // Runs the engine; returns the listing's lines.
  std::vector<std::string> go(long long len = 2000000) {
    MAIN__(run, {"zavcalc", "IN=" + path("m.zav"), "OUT=" + path("m.out"), "LEN=" + std::to_string(len)});
    std::ifstream in(path("m.out"));
    lines.clear();
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // First line (from `from`) that equals `text`, or -1.
  int find(const std::string& text, int from = 0) const {
    for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    return -1;
  }
  // First line (from `from`) that begins with `text`, or -1.
  int find_prefix(const std::string& text, int from = 0) const {
    for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
      if (lines[i].compare(0, text.size(), text) == 0) return static_cast<int>(i);
    return -1;
  }

  Run run;
  CallLog log;
  std::vector<std::string> lines;

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
  std::ostringstream console_out_;
  std::istringstream console_in_;
};

}  // namespace zav::testing
