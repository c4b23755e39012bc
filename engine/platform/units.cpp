#include "platform/units.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zav {

namespace fs = std::filesystem;

UnitTable::~UnitTable() {
  close_all();
  if (!private_dir_.empty()) {
    std::error_code ec;
    fs::remove_all(private_dir_, ec);
  }
}

UnitTable::Unit* UnitTable::find(int unit) {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : &it->second;
}

const UnitTable::Unit* UnitTable::find(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : &it->second;
}

const std::string& UnitTable::private_dir() {
  if (private_dir_.empty()) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string templ = (base / "zavcalc.XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) {
      private_dir_ = buf.data();
    } else {
      // No temporary folder can be made: fall back to the working folder so
      // the run can still go on; scratch names stay unique by serial.
      private_dir_ = ".";
    }
  }
  return private_dir_;
}

std::string UnitTable::private_path(std::string_view file_name) {
  return (fs::path(private_dir()) / fs::path(std::string(file_name))).string();
}

bool UnitTable::open(int unit, const std::string& path, UnitStatus status, UnitForm form) {
  if (find(unit) != nullptr) close(unit, CloseStatus::Keep);
  Unit u;
  u.status = status;
  u.form = form;
  const char* mode = nullptr;
  switch (status) {
    case UnitStatus::Old:
      u.path = path;
      mode = "r+b";
      break;
    case UnitStatus::Unknown:
      u.path = path;
      mode = "w+b";
      break;
    case UnitStatus::Append:
      u.path = path;
      mode = "a+b";
      break;
    case UnitStatus::Scratch:
      u.path =
          private_path("scratch" + std::to_string(unit) + "_" + std::to_string(++scratch_serial_) + ".tmp");
      mode = "w+b";
      break;
  }
  std::FILE* f = std::fopen(u.path.c_str(), mode);
  if (f == nullptr && status == UnitStatus::Old) {
    // A file we may read but not write is still a valid input.
    f = std::fopen(u.path.c_str(), "rb");
  }
  if (f == nullptr) return false;
  if (status == UnitStatus::Old) {
    std::error_code ec;
    if (fs::is_directory(u.path, ec)) {
      std::fclose(f);
      return false;
    }
  }
  // Where an append stream starts reading differs between C libraries.
  if (status == UnitStatus::Append) std::rewind(f);
  u.file = f;
  if (status != UnitStatus::Scratch) {
    std::error_code ec;
    fs::path abs = fs::absolute(u.path, ec);
    if (!ec) u.path = abs.lexically_normal().string();
  }
  units_[unit] = u;
  return true;
}

void UnitTable::close(int unit, CloseStatus status) {
  Unit* u = find(unit);
  if (u == nullptr) return;
  if (u->file != nullptr) std::fclose(u->file);
  if (status == CloseStatus::Delete || u->status == UnitStatus::Scratch) {
    std::error_code ec;
    fs::remove(u->path, ec);
  }
  units_.erase(unit);
}

void UnitTable::close_all() {
  while (!units_.empty()) close(units_.begin()->first, CloseStatus::Keep);
}

void UnitTable::rewind(int unit) {
  Unit* u = find(unit);
  if (u != nullptr) {
    std::fflush(u->file);
    std::rewind(u->file);
  }
}

bool UnitTable::is_open(int unit) const { return find(unit) != nullptr; }

std::string UnitTable::name(int unit) const {
  const Unit* u = find(unit);
  return u == nullptr ? std::string() : u->path;
}

RecordRead UnitTable::read_line(int unit, std::string& line, std::size_t limit) {
  line.clear();
  Unit* u = find(unit);
  if (u == nullptr) return RecordRead::End;
  std::FILE* f = u->file;
  int c = std::getc(f);
  if (c == EOF) return RecordRead::End;
  bool too_long = false;
  while (c != EOF && c != '\n') {
    if (line.size() < limit) {
      line.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
    c = std::getc(f);
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\x1a')) line.pop_back();
  return too_long ? RecordRead::TooLong : RecordRead::Ok;
}

bool UnitTable::read_record(int unit, std::string& record, std::size_t width) {
  std::string line;
  if (read_line(unit, line) == RecordRead::End) {
    record.assign(width, ' ');
    return false;
  }
  line.resize(width, ' ');
  record = std::move(line);
  return true;
}

void UnitTable::backspace(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return;
  std::FILE* f = u->file;
  std::fflush(f);
  long pos = std::ftell(f);
  if (pos <= 0) return;
  // The byte before the position ends the last record read (a line end, or
  // the file's last byte when it has none); the record starts after the line
  // end before it, or at the start of the file.
  auto byte_at = [f](long at) {
    std::fseek(f, at, SEEK_SET);
    return std::getc(f);
  };
  if (byte_at(pos - 1) == '\n') --pos;
  while (pos > 0 && byte_at(pos - 1) != '\n') --pos;
  std::fseek(f, pos, SEEK_SET);
}

void UnitTable::write_line(int unit, std::string_view text) {
  Unit* u = find(unit);
  if (u == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), u->file);
  std::fputc('\n', u->file);
}

void UnitTable::write_text(int unit, std::string_view text) {
  Unit* u = find(unit);
  if (u == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), u->file);
}

void UnitTable::flush(int unit) {
  Unit* u = find(unit);
  if (u != nullptr) std::fflush(u->file);
}

namespace {
bool put_length(std::FILE* f, std::uint32_t n) {
  unsigned char b[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                        static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}
bool get_length(std::FILE* f, std::uint32_t& n) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  n = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}
}  // namespace

UnitWrite UnitTable::write_unformatted(int unit, const void* data, std::size_t bytes) {
  auto failure = [unit](const std::string& why) {
    return UnitWrite{false, "I/O ERROR WRITING UNIT " + std::to_string(unit) + why};
  };
  Unit* u = find(unit);
  if (u == nullptr || u->file == nullptr) return failure(": UNIT IS NOT OPEN");
  const auto n = static_cast<std::uint32_t>(bytes);
  errno = 0;
  bool ok = put_length(u->file, n);
  if (ok && bytes > 0) ok = std::fwrite(data, 1, bytes, u->file) == bytes;
  ok = ok && put_length(u->file, n);
  ok = std::fflush(u->file) == 0 && ok && std::ferror(u->file) == 0;
  if (ok) return {};
  const int code = errno != 0 ? errno : EIO;
  std::clearerr(u->file);
  return failure(", FILE " + u->path + ": " + std::strerror(code));
}

bool UnitTable::write_bytes(int unit, const void* data, std::size_t bytes) {
  Unit* u = find(unit);
  if (u == nullptr || u->file == nullptr) return false;
  if (bytes == 0) return true;
  return std::fwrite(data, 1, bytes, u->file) == bytes && std::ferror(u->file) == 0;
}

bool UnitTable::same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (a.empty() || b.empty()) return false;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool UnitTable::read_unformatted(int unit, std::vector<unsigned char>& record) {
  record.clear();
  Unit* u = find(unit);
  if (u == nullptr) return false;
  std::uint32_t n = 0, tail = 0;
  if (!get_length(u->file, n)) return false;
  record.resize(n);
  if (n > 0 && std::fread(record.data(), 1, n, u->file) != n) return false;
  if (!get_length(u->file, tail) || tail != n) return false;
  return true;
}

long long UnitTable::read_unformatted(int unit, void* data, std::size_t bytes) {
  std::vector<unsigned char> record;
  if (!read_unformatted(unit, record)) return -1;
  std::size_t k = record.size() < bytes ? record.size() : bytes;
  if (k > 0) std::memcpy(data, record.data(), k);
  return static_cast<long long>(record.size());
}

}  // namespace zav
