#include "platform/units.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/stop_signals.h"

namespace zav {

namespace fs = std::filesystem;

namespace {

// True when process `pid` no longer exists.
bool process_gone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The digits at the start of `s` as a number (-1 when there are none).
long leading_number(std::string_view s, std::size_t& used) {
  used = 0;
  long n = 0;
  while (used < s.size() && used < 12 && s[used] >= '0' && s[used] <= '9') n = n * 10 + (s[used++] - '0');
  return used == 0 ? -1 : n;
}

std::string absolute_name(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

// Removes the temporaries of `target` left by processes that no longer
// exist: ".NAME.PID.N.zavtmp" beside it.
void remove_stale_temporaries(const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  const std::string suffix = ".zavtmp";
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
      continue;
    std::size_t used = 0;
    const long pid = leading_number(name.substr(prefix.size()), used);
    if (pid > 0 && process_gone(pid)) ::unlink((folder / std::string(name)).c_str());
  }
  ::closedir(d);
}

}  // namespace

UnitTable::~UnitTable() {
  clear_stop_action(this);
  close_all();
  remove_private_dir();
}

UnitTable::Unit* UnitTable::find(int unit) {
  if (!deferred_.empty()) produce_records(unit);
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : &it->second;
}

const UnitTable::Unit* UnitTable::find(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : &it->second;
}

std::string UnitTable::private_parent() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // A shared temporary folder: the name may already be taken by anyone, so
  // the folder is used only when it is a folder (not a link) of this user
  // that no one else may enter.
  const fs::path mine = base / ("zavcalc-" + std::to_string(::getuid()));
  struct stat st {};
  if (::mkdir(mine.c_str(), 0700) != 0 && errno != EEXIST) return base.string();
  if (::lstat(mine.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return base.string();
  return mine.string();
}

const std::string& UnitTable::private_dir() {
  if (private_dir_.empty()) {
    const fs::path base = private_parent();
    // The process number in the name lets a later run remove the folder
    // of a run that was killed.
    std::string templ = (base / ("zavcalc." + std::to_string(::getpid()) + ".XXXXXX")).string();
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

void UnitTable::remove_private_dir() {
  if (private_dir_.empty() || private_dir_ == ".") return;
  std::error_code ec;
  fs::remove_all(private_dir_, ec);
  private_dir_.clear();
}

void UnitTable::remove_stale_private_dirs() {
  std::error_code ec;
  const fs::path base = private_parent();
  DIR* d = ::opendir(base.c_str());
  if (d == nullptr) return;
  const std::string prefix = "zavcalc.";
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    std::size_t used = 0;
    const long pid = leading_number(name.substr(prefix.size()), used);
    if (pid <= 0 || prefix.size() + used >= name.size() || name[prefix.size() + used] != '.') continue;
    const fs::path folder = base / std::string(name);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    if (process_gone(pid)) fs::remove_all(folder, ec);
  }
  ::closedir(d);
}

std::FILE* UnitTable::open_input(const std::string& path, std::string& why) {
  why.clear();
  if (path.empty()) {
    why = "NO FILE NAME";
    return nullptr;
  }
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct stat st {
  }, null_device{};
  const bool known = ::fstat(fd, &st) == 0;
  const bool null = known && S_ISCHR(st.st_mode) && ::stat("/dev/null", &null_device) == 0 &&
                    st.st_rdev == null_device.st_rdev;
  if (!known || (!S_ISREG(st.st_mode) && !null)) {
    if (!known)
      why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
      why = "IT IS A FOLDER, NOT A FILE";
    else if (S_ISFIFO(st.st_mode))
      why = "IT IS A FIFO (A PIPE), NOT A REGULAR FILE";
    else
      why = "IT IS A DEVICE OR A SOCKET, NOT A REGULAR FILE";
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

void UnitTable::note_input(const std::string& path) {
  if (path.empty()) return;
  Input in;
  in.path = absolute_name(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    in.device = static_cast<unsigned long long>(st.st_dev);
    in.inode = static_cast<unsigned long long>(st.st_ino);
    in.identified = true;
  }
  for (const Input& known : inputs_)
    if (known.path == in.path && known.inode == in.inode && known.device == in.device) return;
  inputs_.push_back(in);
}

bool UnitTable::is_input(const std::string& path) const {
  if (path.empty()) return false;
  const std::string abs = absolute_name(path);
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  for (const Input& in : inputs_) {
    if (in.path == abs) return true;
    if (exists && in.identified && static_cast<unsigned long long>(st.st_dev) == in.device &&
        static_cast<unsigned long long>(st.st_ino) == in.inode)
      return true;
  }
  return false;
}

// A result file: a temporary beside the target, or the target itself when
// it is not a regular file (a device such as /dev/null or /dev/full, which
// a rename must never replace).
bool UnitTable::open_output(Unit& u, UnitStatus status) {
  if (u.path == "/dev/stdout") {
    // The window itself, whatever standard output is connected to.
    const int fd = ::dup(STDOUT_FILENO);
    u.file = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (u.file == nullptr) last_error_ = std::strerror(errno);
    return u.file != nullptr;
  }
  if (is_input(u.path)) {
    last_error_ = "THE FILE IS AN INPUT OF THIS RUN";
    if (input_refusal_handler_) input_refusal_handler_(u.path);
    return false;
  }
  // The file a link names is replaced, not the link.
  std::error_code ec;
  fs::path target = u.path;
  if (fs::is_symlink(target, ec)) {
    fs::path real = fs::canonical(target, ec);
    if (!ec) target = real;
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    last_error_ = "IT IS A FOLDER, NOT A FILE";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    u.file = std::fopen(u.path.c_str(), status == UnitStatus::Append ? "ab" : "wb");
    if (u.file == nullptr) last_error_ = std::strerror(errno);
    return u.file != nullptr;
  }
  // Once a run for each target: a simulation replaces its files every
  // replication, and a dead process's leftovers need sweeping only once.
  if (swept_targets_.insert(target.string()).second) remove_stale_temporaries(target);
  const fs::path folder = target.parent_path();
  const std::string temporary =
      (folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                 std::to_string(++temporary_serial_) + ".zavtmp"))
          .string();
  // Created as any new file is (the umask decides), then given the old
  // file's permissions.
  const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    last_error_ = std::strerror(errno);
    return false;
  }
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  bool ok = true;
  if (status == UnitStatus::Append && exists) {
    // The old records first, so that the replaced file keeps them.
    std::FILE* old = std::fopen(target.c_str(), "rb");
    char buf[65536];
    std::size_t n = 0;
    while (ok && old != nullptr && (n = std::fread(buf, 1, sizeof buf, old)) > 0)
      ok = ::write(fd, buf, n) == static_cast<ssize_t>(n);
    if (old != nullptr) std::fclose(old);
  }
  u.file = ok ? ::fdopen(fd, status == UnitStatus::Append ? "a+b" : "w+b") : nullptr;
  if (u.file == nullptr) {
    last_error_ = ok ? std::strerror(errno) : "A WRITE TO THE FILE FAILED";
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  u.temporary = temporary;
  u.path = target.string();
  return true;
}

bool UnitTable::open(int unit, const std::string& path, UnitStatus status, UnitForm form) {
  if (find(unit) != nullptr) close(unit, CloseStatus::Keep);
  last_error_.clear();
  Unit u;
  u.status = status;
  u.form = form;
  if (status == UnitStatus::Scratch) {
    u.path =
        private_path("scratch" + std::to_string(unit) + "_" + std::to_string(++scratch_serial_) + ".tmp");
    u.file = std::fopen(u.path.c_str(), "w+b");
    if (u.file == nullptr) {
      last_error_ = std::strerror(errno);
      return false;
    }
    // A buffer larger than the file system's block, for held records
    // (untouched pages of it cost nothing).
    u.buffer = std::shared_ptr<char[]>(new char[kHeldRecordBytes]);
    if (std::setvbuf(u.file, u.buffer.get(), _IOFBF, kHeldRecordBytes) != 0) u.buffer.reset();
    units_[unit] = u;
    return true;
  }
  if (path.empty()) {
    last_error_ = "NO FILE NAME";
    return false;
  }
  u.path = absolute_name(path);
  if (status == UnitStatus::Old) {
    u.file = open_input(path, last_error_);
    if (u.file == nullptr) return false;
    note_input(path);
  } else if (!private_dir_.empty() && u.path.compare(0, private_dir_.size() + 1, private_dir_ + "/") == 0) {
    // The run's own working files need no replacement.
    u.file = std::fopen(u.path.c_str(), status == UnitStatus::Append ? "a+b" : "w+b");
    if (u.file == nullptr) {
      last_error_ = std::strerror(errno);
      return false;
    }
  } else if (!open_output(u, status)) {
    return false;
  }
  // Where an append stream starts reading differs between C libraries.
  if (status == UnitStatus::Append) std::rewind(u.file);
  units_[unit] = u;
  return true;
}

void UnitTable::defer_records(int unit, std::function<void()> produce) {
  deferred_[unit] = std::move(produce);
}

void UnitTable::produce_records(int unit) {
  auto it = deferred_.find(unit);
  if (it == deferred_.end()) return;
  // Taken out first: the writer uses the unit itself.
  std::function<void()> produce = std::move(it->second);
  deferred_.erase(it);
  produce();
}

bool UnitTable::close(int unit, CloseStatus status) {
  if (status == CloseStatus::Delete) deferred_.erase(unit);
  Unit* u = find(unit);
  if (u == nullptr) return true;
  bool ok = true;
  if (u->file != nullptr) {
    // The rename below is what a stopped or killed process needs: the
    // name shows the old file or the complete new one. (No fsync: a run
    // writes many result files, and the file systems in use order a
    // rename-over after the data they replace.)
    ok = std::fflush(u->file) == 0 && std::ferror(u->file) == 0 && !u->failed;
    ok = std::fclose(u->file) == 0 && ok;
    if (!ok) last_error_ = "A WRITE TO THE FILE FAILED";
  }
  if (!u->temporary.empty()) {
    if (status == CloseStatus::Keep && ok && is_input(u->path)) {
      last_error_ = "THE FILE IS AN INPUT OF THIS RUN";
      if (input_refusal_handler_) input_refusal_handler_(u->path);
      ok = false;
    }
    if (status == CloseStatus::Keep && ok && std::rename(u->temporary.c_str(), u->path.c_str()) != 0) {
      last_error_ = std::strerror(errno);
      ok = false;
    }
    if (status == CloseStatus::Delete || !ok) ::unlink(u->temporary.c_str());
    if (status == CloseStatus::Delete) ::unlink(u->path.c_str());
  } else if (status == CloseStatus::Delete || u->status == UnitStatus::Scratch) {
    std::error_code ec;
    fs::remove(u->path, ec);
  }
  units_.erase(unit);
  return ok;
}

void UnitTable::abandon(int unit) {
  deferred_.erase(unit);
  Unit* u = find(unit);
  if (u == nullptr) return;
  if (u->temporary.empty()) {
    close(unit, CloseStatus::Keep);
    return;
  }
  if (u->file != nullptr) std::fclose(u->file);
  ::unlink(u->temporary.c_str());
  units_.erase(unit);
}

void UnitTable::close_all() {
  while (!units_.empty()) close(units_.begin()->first, CloseStatus::Keep);
}

void UnitTable::abandon_all_except(const std::vector<int>& kept) {
  std::vector<int> open;
  for (const auto& entry : units_) open.push_back(entry.first);
  for (int number : open)
    if (std::find(kept.begin(), kept.end(), number) == kept.end()) abandon(number);
  for (int number : kept) close(number, CloseStatus::Keep);
}

void UnitTable::rewind(int unit) {
  Unit* u = find(unit);
  if (u != nullptr) {
    write_out(unit, *u);
    std::fflush(u->file);
    std::rewind(u->file);
  }
}

long long UnitTable::tell(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return -1;
  write_out(unit, *u);
  std::fflush(u->file);
  return std::ftell(u->file);
}

bool UnitTable::seek(int unit, long long offset) {
  Unit* u = find(unit);
  if (u == nullptr || offset < 0) return false;
  write_out(unit, *u);
  std::fflush(u->file);
  return std::fseek(u->file, static_cast<long>(offset), SEEK_SET) == 0;
}

bool UnitTable::is_open(int unit) const { return find(unit) != nullptr; }

std::string UnitTable::name(int unit) const {
  const Unit* u = find(unit);
  return u == nullptr ? std::string() : u->path;
}

std::string UnitTable::current_path(int unit) const {
  const Unit* u = find(unit);
  if (u == nullptr) return std::string();
  return u->temporary.empty() ? u->path : u->temporary;
}

void UnitTable::set_stop_handler(std::function<void()> handler) {
  stop_handler_ = std::move(handler);
  // The long computations between two records stop here too.
  if (stop_handler_)
    set_stop_action([](void* table) { static_cast<UnitTable*>(table)->safe_point(); }, this);
  else
    clear_stop_action(this);
}

void UnitTable::safe_point() {
  if (!stop_requested() || !stop_handler_) return;
  clear_stop_request();
  std::function<void()> handler = std::move(stop_handler_);
  stop_handler_ = nullptr;
  handler();
}

RecordRead UnitTable::read_line(int unit, std::string& line, std::size_t limit) {
  line.clear();
  Unit* u = find(unit);
  if (u == nullptr) return RecordRead::End;
  write_out(unit, *u);
  std::FILE* f = u->file;
  // The record up to its line end in one call (getdelim keeps any byte,
  // NUL included), then cut to the limit; a record that ends at the end of
  // the file without a line end counts as a record.
  static thread_local char* buffer = nullptr;
  static thread_local std::size_t capacity = 0;
  u->reading = true;
  const ssize_t got = ::getdelim(&buffer, &capacity, '\n', f);
  if (got <= 0) return RecordRead::End;
  std::size_t length = static_cast<std::size_t>(got);
  if (buffer[length - 1] == '\n') --length;
  const bool too_long = length > limit;
  line.assign(buffer, too_long ? limit : length);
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
  write_out(unit, *u);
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
  u->reading = true;
  if (byte_at(pos - 1) == '\n') --pos;
  while (pos > 0 && byte_at(pos - 1) != '\n') --pos;
  std::fseek(f, pos, SEEK_SET);
}

void UnitTable::write_line(int unit, std::string_view text) {
  safe_point();
  Unit* u = find(unit);
  if (u == nullptr) return;
  write_failed(*u, std::fwrite(text.data(), 1, text.size(), u->file) == text.size());
  write_failed(*u, std::fputc('\n', u->file) != EOF);
}

void UnitTable::write_text(int unit, std::string_view text) {
  Unit* u = find(unit);
  if (u == nullptr) return;
  write_failed(*u, std::fwrite(text.data(), 1, text.size(), u->file) == text.size());
}

void UnitTable::flush(int unit) {
  Unit* u = find(unit);
  if (u != nullptr) std::fflush(u->file);
}

namespace {
// Records up to this length are written with their frame in one call.
constexpr std::size_t kFramedRecordBytes = 1024;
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

namespace {
// The I/O error message of a record write: `why` follows the unit number.
std::string write_error(int unit, const std::string& why) {
  return "I/O ERROR WRITING UNIT " + std::to_string(unit) + why;
}
}  // namespace

bool UnitTable::write_out(int unit, Unit& u) {
  if (!u.pending) return u.held_failure.empty();
  u.pending = false;
  errno = 0;
  if (std::fflush(u.file) == 0 && std::ferror(u.file) == 0) return u.held_failure.empty();
  u.failed = true;
  const int code = errno != 0 ? errno : EIO;
  std::clearerr(u.file);
  if (u.held_failure.empty())
    u.held_failure = write_error(unit, ", FILE " + u.path + ": " + std::strerror(code));
  return false;
}

void UnitTable::hold_records(int unit) {
  Unit* u = find(unit);
  if (u != nullptr && u->file != nullptr) u->held = true;
}

UnitWrite UnitTable::flush_records(int unit) {
  Unit* u = find(unit);
  if (u == nullptr || u->file == nullptr) return UnitWrite{false, write_error(unit, ": UNIT IS NOT OPEN")};
  const bool ok = write_out(unit, *u);
  const UnitWrite result = ok ? UnitWrite{} : UnitWrite{false, u->held_failure};
  u->held = false;
  u->held_failure.clear();
  return result;
}

UnitWrite UnitTable::write_unformatted(int unit, const void* data, std::size_t bytes) {
  auto failure = [unit](const std::string& why) { return UnitWrite{false, write_error(unit, why)}; };
  Unit* u = find(unit);
  if (u == nullptr || u->file == nullptr) return failure(": UNIT IS NOT OPEN");
  // After a failure of held records the file lacks some of them: every
  // later record write says so.
  if (!u->held_failure.empty()) return UnitWrite{false, u->held_failure};
  const auto n = static_cast<std::uint32_t>(bytes);
  errno = 0;
  // A record written after records were read: the stream changes from
  // input to output only through a positioning call. Only then: on a
  // stream being written the call costs a system call a record.
  if (u->reading) {
    std::fseek(u->file, 0, SEEK_CUR);
    u->reading = false;
  }
  bool ok = false;
  if (bytes <= kFramedRecordBytes) {
    // The frame and the record in one write: a case row takes one call of
    // the stream instead of three.
    unsigned char framed[kFramedRecordBytes + 8];
    const unsigned char length[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                     static_cast<unsigned char>(n >> 16),
                                     static_cast<unsigned char>(n >> 24)};
    std::memcpy(framed, length, 4);
    if (bytes > 0) std::memcpy(framed + 4, data, bytes);
    std::memcpy(framed + 4 + bytes, length, 4);
    ok = std::fwrite(framed, 1, bytes + 8, u->file) == bytes + 8;
  } else {
    ok = put_length(u->file, n);
    if (ok && bytes > 0) ok = std::fwrite(data, 1, bytes, u->file) == bytes;
    ok = ok && put_length(u->file, n);
  }
  if (u->held) {
    // Held: the record stays in the buffer; a failure of the buffer
    // written out on the way is this record's.
    ok = ok && std::ferror(u->file) == 0;
    u->pending = true;
  } else {
    ok = std::fflush(u->file) == 0 && ok && std::ferror(u->file) == 0;
  }
  if (ok) return {};
  u->failed = true;
  u->pending = false;
  const int code = errno != 0 ? errno : EIO;
  std::clearerr(u->file);
  const UnitWrite met = failure(", FILE " + u->path + ": " + std::strerror(code));
  if (u->held) u->held_failure = met.message;
  return met;
}

bool UnitTable::write_bytes(int unit, const void* data, std::size_t bytes) {
  Unit* u = find(unit);
  if (u == nullptr || u->file == nullptr) return false;
  if (bytes == 0) return true;
  const bool ok = std::fwrite(data, 1, bytes, u->file) == bytes && std::ferror(u->file) == 0;
  if (u->held) u->pending = true;
  write_failed(*u, ok);
  return ok;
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
  write_out(unit, *u);
  std::uint32_t n = 0, tail = 0;
  u->reading = true;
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
