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
#include <utility>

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

namespace {

// Writes all of `bytes` to `fd`; false (errno kept) when they could not be.
bool write_all(int fd, const std::vector<char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    errno = 0;
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (errno == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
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
  if (pid_ == 0) pid_ = ::getpid();
  const std::string temporary = (folder / ("." + target.filename().string() + "." + std::to_string(pid_) +
                                           "." + std::to_string(++temporary_serial_) + ".zavtmp"))
                                    .string();
  // A file this run put in place, unchanged since: its new bytes are kept
  // until they differ from it (a simulation writes the same file every
  // replication), and an identical file is not replaced at all. The folder
  // must still take the temporary, as for any other replacement.
  const auto known = put_in_place_.find(target.string());
  if (status == UnitStatus::Unknown && exists && known != put_in_place_.end() && known->second.same(st) &&
      ::access((folder.empty() ? fs::path(".") : folder).c_str(), W_OK) == 0) {
    u.memory = std::make_shared<MemoryBytes>();
    u.memory->replacement = true;
    u.memory->bound = known->second.bytes.size();
    u.memory->permissions = static_cast<unsigned>(st.st_mode & 07777);
    u.temporary = temporary;
    u.path = target.string();
    return true;
  }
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
    u.path = private_path(path.empty() ? "scratch" + std::to_string(unit) + "_" +
                                             std::to_string(++scratch_serial_) + ".tmp"
                                       : path);
    if (memory_limit_ > 0) {
      u.memory = std::make_shared<MemoryBytes>();
      units_[unit] = u;
      return true;
    }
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
  bool ok = !u->failed;
  bool unchanged = false, remembered = false;
  // A scratch unit in memory never made its file.
  const bool no_file = u->memory != nullptr && !u->memory->replacement;
  if (u->memory && u->memory->replacement && status == CloseStatus::Keep && ok) {
    // A result file's new bytes: the file stays when they are its own,
    // else they go to the temporary, which replaces it.
    const auto known = put_in_place_.find(u->path);
    const std::vector<char>& bytes = u->memory->bytes;
    unchanged = known != put_in_place_.end() && known->second.bytes == bytes;
    if (!unchanged) {
      ok = to_file(*u);
      if (ok) remember_put_in_place(*u, ::fileno(u->file), &bytes);
      remembered = true;
      if (!ok) last_error_ = std::strerror(errno);
    }
  }
  drop_memory(*u);
  if (u->file != nullptr) {
    // The rename below is what a stopped or killed process needs: the
    // name shows the old file or the complete new one. (No fsync: a run
    // writes many result files, and the file systems in use order a
    // rename-over after the data they replace.)
    ok = std::fflush(u->file) == 0 && std::ferror(u->file) == 0 && ok;
    // A target replaced a second time is likely to be replaced again with
    // the same bytes: they are remembered (see open_output).
    if (ok && !remembered && status == CloseStatus::Keep && !u->temporary.empty() &&
        u->status == UnitStatus::Unknown && ++replacements_[u->path] >= 2)
      remember_put_in_place(*u, ::fileno(u->file), nullptr);
    ok = std::fclose(u->file) == 0 && ok;
    if (!ok && last_error_.empty()) last_error_ = "A WRITE TO THE FILE FAILED";
  } else if (!ok && last_error_.empty()) {
    last_error_ = "A WRITE TO THE FILE FAILED";
  }
  if (!u->temporary.empty()) {
    if (status == CloseStatus::Keep && ok && is_input(u->path)) {
      last_error_ = "THE FILE IS AN INPUT OF THIS RUN";
      if (input_refusal_handler_) input_refusal_handler_(u->path);
      ok = false;
    }
    if (status == CloseStatus::Keep && ok && !unchanged) {
      if (std::rename(u->temporary.c_str(), u->path.c_str()) != 0) {
        last_error_ = std::strerror(errno);
        ok = false;
      } else {
        put_in_place_changed(u->path);
      }
    }
    if ((status == CloseStatus::Delete || !ok) && !unchanged) ::unlink(u->temporary.c_str());
    if (status == CloseStatus::Delete) ::unlink(u->path.c_str());
  } else if ((status == CloseStatus::Delete || u->status == UnitStatus::Scratch) && !no_file) {
    std::error_code ec;
    fs::remove(u->path, ec);
  }
  units_.erase(unit);
  return ok;
}

bool UnitTable::fits(const Unit& u, std::size_t bytes) const {
  const MemoryBytes& m = *u.memory;
  const std::size_t end = m.position + bytes;
  if (m.replacement) return end <= m.bound;
  return end <= m.bytes.size() || memory_bytes_ + (end - m.bytes.size()) <= memory_limit_;
}

void UnitTable::put(Unit& u, const void* data, std::size_t bytes) {
  MemoryBytes& m = *u.memory;
  const char* from = static_cast<const char*>(data);
  // A position past the end reads as zeros up to the record, as in a file.
  if (m.position > m.bytes.size()) {
    if (!m.replacement) memory_bytes_ += m.position - m.bytes.size();
    m.bytes.resize(m.position);
  }
  const std::size_t over = std::min(bytes, m.bytes.size() - m.position);
  if (over > 0) std::memcpy(m.bytes.data() + m.position, from, over);
  if (bytes > over) {
    // Room for the records of a small run at once (pages untouched until
    // written), then doubling.
    if (m.bytes.capacity() == 0) m.bytes.reserve(std::max(bytes - over, kHeldRecordBytes));
    m.bytes.insert(m.bytes.end(), from + over, from + bytes);
    if (!m.replacement) memory_bytes_ += bytes - over;
  }
  m.position += bytes;
}

bool UnitTable::to_file(Unit& u) {
  MemoryBytes& m = *u.memory;
  const std::string& file = m.replacement ? u.temporary : u.path;
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (m.replacement ? O_EXCL : O_TRUNC);
  errno = 0;
  const int fd = ::open(file.c_str(), flags, 0666);
  if (fd < 0) return false;
  if (m.replacement) ::fchmod(fd, static_cast<mode_t>(m.permissions));
  std::FILE* f = nullptr;
  if (write_all(fd, m.bytes) && ::lseek(fd, static_cast<off_t>(m.position), SEEK_SET) >= 0)
    f = ::fdopen(fd, "w+b");
  if (f == nullptr) {
    const int code = errno != 0 ? errno : EIO;
    ::close(fd);
    ::unlink(file.c_str());
    errno = code;
    return false;
  }
  if (!m.replacement) {
    // A scratch unit's buffer, as when it is opened on its file.
    u.buffer = std::shared_ptr<char[]>(new char[kHeldRecordBytes]);
    if (std::setvbuf(f, u.buffer.get(), _IOFBF, kHeldRecordBytes) != 0) u.buffer.reset();
  }
  u.file = f;
  return true;
}

void UnitTable::drop_memory(Unit& u) {
  if (!u.memory) return;
  if (!u.memory->replacement) memory_bytes_ -= u.memory->bytes.size();
  u.memory.reset();
}

bool UnitTable::room(Unit& u, std::size_t bytes) {
  if (fits(u, bytes)) return true;
  if (!to_file(u)) return false;
  drop_memory(u);
  return true;
}

void UnitTable::remember_put_in_place(const Unit& u, int fd, const std::vector<char>* bytes) {
  struct stat st {};
  PutInPlace p;
  bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::size_t>(st.st_size) <= kRememberedBytes;
  if (ok && bytes != nullptr) {
    ok = bytes->size() == static_cast<std::size_t>(st.st_size);
    if (ok) p.bytes = *bytes;
  } else if (ok) {
    p.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (ok && done < p.bytes.size()) {
      const ssize_t n = ::pread(fd, p.bytes.data() + done, p.bytes.size() - done, static_cast<off_t>(done));
      ok = n > 0 || (n < 0 && errno == EINTR);
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
  if (!ok) {
    put_in_place_.erase(u.path);
    return;
  }
  p.device = static_cast<unsigned long long>(st.st_dev);
  p.inode = static_cast<unsigned long long>(st.st_ino);
  p.seconds = static_cast<long long>(st.st_mtim.tv_sec);
  p.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
  put_in_place_[u.path] = std::move(p);
}

void UnitTable::put_in_place_changed(const std::string& target) {
  const auto known = put_in_place_.find(target);
  if (known == put_in_place_.end() || known->second.changed_seconds >= 0) return;
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || static_cast<unsigned long long>(st.st_ino) != known->second.inode) {
    put_in_place_.erase(known);
    return;
  }
  known->second.changed_seconds = static_cast<long long>(st.st_ctim.tv_sec);
  known->second.changed_nanoseconds = static_cast<long long>(st.st_ctim.tv_nsec);
}

bool UnitTable::PutInPlace::same(const struct stat& st) const {
  return S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_dev) == device &&
         static_cast<unsigned long long>(st.st_ino) == inode &&
         static_cast<std::size_t>(st.st_size) == bytes.size() &&
         static_cast<long long>(st.st_mtim.tv_sec) == seconds &&
         static_cast<long long>(st.st_mtim.tv_nsec) == nanoseconds &&
         static_cast<long long>(st.st_ctim.tv_sec) == changed_seconds &&
         static_cast<long long>(st.st_ctim.tv_nsec) == changed_nanoseconds;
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
  if (u != nullptr && u->memory) {
    u->memory->position = 0;
  } else if (u != nullptr) {
    write_out(unit, *u);
    std::fflush(u->file);
    std::rewind(u->file);
  }
}

long long UnitTable::tell(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return -1;
  if (u->memory) return static_cast<long long>(u->memory->position);
  write_out(unit, *u);
  std::fflush(u->file);
  return std::ftell(u->file);
}

bool UnitTable::seek(int unit, long long offset) {
  Unit* u = find(unit);
  if (u == nullptr || offset < 0) return false;
  if (u->memory) {
    u->memory->position = static_cast<std::size_t>(offset);
    return true;
  }
  write_out(unit, *u);
  std::fflush(u->file);
  return std::fseek(u->file, static_cast<long>(offset), SEEK_SET) == 0;
}

bool UnitTable::is_open(int unit) const { return find(unit) != nullptr; }

bool UnitTable::in_memory(int unit) const {
  const Unit* u = find(unit);
  return u != nullptr && u->memory != nullptr;
}

std::string UnitTable::name(int unit) const {
  const Unit* u = find(unit);
  return u == nullptr ? std::string() : u->path;
}

std::string UnitTable::current_path(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return std::string();
  // Asked for its file, a unit in memory writes its bytes there.
  if (u->memory && to_file(*u)) drop_memory(*u);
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
  if (u->memory) {
    MemoryBytes& m = *u->memory;
    if (m.position >= m.bytes.size()) return RecordRead::End;
    const char* from = m.bytes.data() + m.position;
    const std::size_t rest = m.bytes.size() - m.position;
    const void* end = std::memchr(from, '\n', rest);
    const std::size_t length =
        end == nullptr ? rest : static_cast<std::size_t>(static_cast<const char*>(end) - from);
    m.position += end == nullptr ? rest : length + 1;
    return cut_record(line, from, length, limit);
  }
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
  return cut_record(line, buffer, length, limit);
}

RecordRead UnitTable::cut_record(std::string& line, const char* record, std::size_t length,
                                 std::size_t limit) {
  const bool too_long = length > limit;
  line.assign(record, too_long ? limit : length);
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
  if (u->memory) {
    // As on a file, below: a position past the end reads no line end.
    const std::vector<char>& b = u->memory->bytes;
    auto byte_at = [&b](std::size_t at) { return at < b.size() ? static_cast<unsigned char>(b[at]) : EOF; };
    std::size_t pos = u->memory->position;
    if (pos == 0) return;
    if (byte_at(pos - 1) == '\n') --pos;
    while (pos > 0 && byte_at(pos - 1) != '\n') --pos;
    u->memory->position = pos;
    return;
  }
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
  if (u->memory) {
    if (!room(*u, text.size() + 1)) {
      u->failed = true;
      return;
    }
    if (u->memory) {
      put(*u, text.data(), text.size());
      put(*u, "\n", 1);
      return;
    }
  }
  write_failed(*u, std::fwrite(text.data(), 1, text.size(), u->file) == text.size());
  write_failed(*u, std::fputc('\n', u->file) != EOF);
}

void UnitTable::write_text(int unit, std::string_view text) {
  Unit* u = find(unit);
  if (u == nullptr) return;
  if (u->memory) {
    if (!room(*u, text.size())) {
      u->failed = true;
      return;
    }
    if (u->memory) {
      put(*u, text.data(), text.size());
      return;
    }
  }
  write_failed(*u, std::fwrite(text.data(), 1, text.size(), u->file) == text.size());
}

void UnitTable::flush(int unit) {
  Unit* u = find(unit);
  if (u != nullptr && u->file != nullptr) std::fflush(u->file);
}

namespace {
// Records up to this length are written with their frame in one call.
constexpr std::size_t kFramedRecordBytes = 1024;
bool put_length(std::FILE* f, std::uint32_t n) {
  unsigned char b[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                        static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}
std::uint32_t length_of(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
bool get_length(std::FILE* f, std::uint32_t& n) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  n = length_of(b);
  return true;
}
// The next `n` bytes of a unit in memory (copied to `to` unless null); at
// a short end the position goes to the end, as a short read of a file.
bool take(std::vector<char>& bytes, std::size_t& position, void* to, std::size_t n) {
  if (position >= bytes.size() || bytes.size() - position < n) {
    position = std::max(position, bytes.size());
    return false;
  }
  if (to != nullptr && n > 0) std::memcpy(to, bytes.data() + position, n);
  position += n;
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
  if (!u.pending || u.file == nullptr) return u.held_failure.empty();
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
  if (u != nullptr && (u->file != nullptr || u->memory)) u->held = true;
}

UnitWrite UnitTable::flush_records(int unit) {
  Unit* u = find(unit);
  if (u == nullptr || (u->file == nullptr && !u->memory))
    return UnitWrite{false, write_error(unit, ": UNIT IS NOT OPEN")};
  const bool ok = write_out(unit, *u);
  const UnitWrite result = ok ? UnitWrite{} : UnitWrite{false, u->held_failure};
  u->held = false;
  u->held_failure.clear();
  return result;
}

UnitWrite UnitTable::write_unformatted(int unit, const void* data, std::size_t bytes) {
  auto failure = [unit](const std::string& why) { return UnitWrite{false, write_error(unit, why)}; };
  Unit* u = find(unit);
  if (u == nullptr || (u->file == nullptr && !u->memory)) return failure(": UNIT IS NOT OPEN");
  // After a failure of held records the file lacks some of them: every
  // later record write says so.
  if (!u->held_failure.empty()) return UnitWrite{false, u->held_failure};
  const auto n = static_cast<std::uint32_t>(bytes);
  const unsigned char length[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  errno = 0;
  if (u->memory) {
    if (room(*u, bytes + 8)) {
      if (u->memory) {
        put(*u, length, 4);
        put(*u, data, bytes);
        put(*u, length, 4);
        return {};
      }
    } else {
      // Its file could not be made or written: the record is not kept.
      u->failed = true;
      const UnitWrite met = failure(", FILE " + u->path + ": " + std::strerror(errno != 0 ? errno : EIO));
      if (u->held) u->held_failure = met.message;
      return met;
    }
  }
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
  if (u == nullptr || (u->file == nullptr && !u->memory)) return false;
  if (bytes == 0) return true;
  if (u->memory) {
    if (!room(*u, bytes)) {
      u->failed = true;
      return false;
    }
    if (u->memory) {
      put(*u, data, bytes);
      return true;
    }
  }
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
  std::uint32_t n = 0, tail = 0;
  if (u->memory) {
    std::vector<char>& b = u->memory->bytes;
    std::size_t& at = u->memory->position;
    unsigned char frame[4];
    if (!take(b, at, frame, 4)) return false;
    n = length_of(frame);
    record.resize(n);
    if (!take(b, at, record.data(), n) || !take(b, at, frame, 4)) return false;
    return length_of(frame) == n;
  }
  write_out(unit, *u);
  u->reading = true;
  if (!get_length(u->file, n)) return false;
  record.resize(n);
  if (n > 0 && std::fread(record.data(), 1, n, u->file) != n) return false;
  if (!get_length(u->file, tail) || tail != n) return false;
  return true;
}

long long UnitTable::read_unformatted(int unit, void* data, std::size_t bytes) {
  Unit* u = find(unit);
  if (u != nullptr && u->memory) {
    // In place: no copy of the record on the way.
    std::vector<char>& b = u->memory->bytes;
    std::size_t& at = u->memory->position;
    unsigned char frame[4];
    if (!take(b, at, frame, 4)) return -1;
    const std::uint32_t n = length_of(frame);
    const std::size_t start = at;
    if (!take(b, at, nullptr, n) || !take(b, at, frame, 4) || length_of(frame) != n) return -1;
    if (n > 0 && bytes > 0) std::memcpy(data, b.data() + start, std::min<std::size_t>(n, bytes));
    return static_cast<long long>(n);
  }
  std::vector<unsigned char> record;
  if (!read_unformatted(unit, record)) return -1;
  std::size_t k = record.size() < bytes ? record.size() : bytes;
  if (k > 0) std::memcpy(data, record.data(), k);
  return static_cast<long long>(record.size());
}

}  // namespace zav
