// The working folder of a fuzz target: a private folder with the small data
// files the seed command files name (copied from tests/fuzz/data), made the
// current folder once; each input may change files there, so every data
// file is laid down again when its size or time has changed.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zav::fuzz {

class FuzzFolder {
 public:
  FuzzFolder(const std::string& name, const std::string& data_dir) {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / (name + "." + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data_dir, ec)) {
      std::ifstream in(e.path(), std::ios::binary);
      files_.push_back({e.path().filename().string(),
                        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    fs::current_path(dir_);
    for (File& f : files_) lay_down(f);
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(dir_, ec);
  }
  // Every data file as it came, before the next input.
  void restore() {
    for (File& f : files_) {
      struct stat st {};
      if (::stat(f.name.c_str(), &st) != 0 || st.st_size != static_cast<off_t>(f.bytes.size()) ||
          st.st_mtim.tv_sec != f.time.tv_sec || st.st_mtim.tv_nsec != f.time.tv_nsec || !S_ISREG(st.st_mode))
        lay_down(f);
    }
  }
  static void write(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  struct File {
    std::string name, bytes;
    timespec time{};
  };
  void lay_down(File& f) {
    std::error_code ec;
    std::filesystem::remove_all(f.name, ec);
    write(f.name, reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size());
    struct stat st {};
    if (::stat(f.name.c_str(), &st) == 0) f.time = st.st_mtim;
  }
  std::filesystem::path dir_;
  std::vector<File> files_;
};

}  // namespace zav::fuzz
