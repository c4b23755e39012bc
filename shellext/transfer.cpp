/*
 * Copies a project and its listed members by way of a temporary folder, then renames the result
 * into place. transfer_project checks the source's signature, reads its fixed-size records into a
 * list of members, and sorts out those that may not be written to the target. It asks about
 * replacements before it touches the disc, copies into a Staging folder, and renames from there.
 * member_path, same_file and inside decide where a member is read and whether it may be written;
 * failures are reported through TransferUi and by returning false.
 */
#include "transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace zavshell {
namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kRecordSize = 428;
// The name field fills the record's tail: 290 + 138 = 428.
constexpr std::size_t kNameOffset = 290;
constexpr std::size_t kNameSize = 138;
constexpr char kSignature[] = "1234554321";  // zero-terminated in the header

// Records of other types, for example 14 or 16, are passed over silently: their files are neither
// copied nor listed as refused.
bool is_copied_type(int32_t type) {
  static constexpr std::array<int32_t, 23> kTypes = {0,  1,  2,  3,  4,   5,   6,   7,   8,   9,   10, 11,
                                                     12, 13, 15, 19, 100, 230, 231, 232, 233, 302, 303};
  return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

struct Member {
  std::string name;   // as written in the project
  fs::path existing;  // where it is read
  fs::path relative;  // its place under the new project's folder (empty: outside)
};

// A member name split into its "\"-separated components; a leading "\" or
// "/" makes it absolute. A drive-letter name ("C:\...") names no file here.
std::optional<fs::path> member_path(const std::string& name, const fs::path& folder, bool& absolute) {
  absolute = false;
  if (name.size() < 2) return std::nullopt;
  if (name.size() >= 3 && name[1] == ':' && name[2] == '\\') return std::nullopt;
  fs::path p;
  std::size_t start = 0;
  if (name[0] == '\\' || name[0] == '/') {
    absolute = true;
    p = "/";
    start = 1;
  } else {
    p = folder;
  }
  while (start <= name.size()) {
    std::size_t end = name.find('\\', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    // Empty components from doubled or trailing backslashes are dropped, so "sub\\a.txt" and
    // "sub\a.txt" give the same path. Components of ".." are kept here; inside() resolves them
    // later.
    if (!part.empty()) p /= part;
    start = end + 1;
  }
  return p;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // When both exist the file system compares their identity, so a symlink or hard link to the same
  // file counts as the same. equivalent() needs existing files, hence the comparison of resolved
  // paths below.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// The path of p relative to folder when p, with ".", ".." and symlinks
// resolved, lies inside folder; empty otherwise.
fs::path inside(const fs::path& p, const fs::path& folder) {
  std::error_code ec;
  fs::path cp = fs::weakly_canonical(p, ec);
  if (ec) return {};
  fs::path cf = fs::weakly_canonical(folder, ec);
  if (ec) return {};
  // Compares whole components, not characters, so /a/bc does not pass as lying inside /a/b.
  auto [fend, pend] = std::mismatch(cf.begin(), cf.end(), cp.begin(), cp.end());
  // The whole folder must have matched, except for the empty last component that a trailing slash
  // leaves.
  if (fend != cf.end() && !(std::next(fend) == cf.end() && fend->empty())) return {};
  fs::path rel;
  for (auto it = pend; it != cp.end(); ++it) rel /= *it;
  // p is the folder itself, which callers treat like a path outside it.
  if (rel.empty()) return {};
  return rel;
}

// Copies from to to, checking every write: a full disc or a size limit is a
// failure, not a short file.
bool copy_bytes(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // O_EXCL makes this fail if the target already exists, so it is meant for fresh places such as
  // the staging folder and cannot overwrite or follow a link.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // write may accept fewer bytes than offered, so the rest is offered again until the block is
    // out.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok) {
    struct stat st {};
    // Set on the open descriptor after writing, so the umask does not trim the copied permissions
    // and a read-only source can still be written. A failure here does not fail the copy.
    if (::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);
    // Forces the data out so that late write errors show up before the file is renamed into place;
    // close is checked for the same reason.
    ok = ::fsync(out) == 0;
  }
  ok = (::close(out) == 0) && ok;
  ::close(in);
  return ok;
}

// A private folder beside the target, removed on every way out unless kept.
class Staging {
 public:
  explicit Staging(const fs::path& parent) {
    std::string templ = (parent / ".zavshell-transfer-XXXXXX").string();
    // mkdtemp fills in the X characters in place; on failure path_ stays empty, which the caller
    // tests.
    if (::mkdtemp(templ.data())) path_ = templ;
  }
  ~Staging() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
  }
  const fs::path& path() const { return path_; }
  // For use once the folder itself has been renamed to its final name: the destructor then has
  // nothing to remove.
  void release() { path_.clear(); }

 private:
  fs::path path_;
};

}  // namespace

bool transfer_project(const fs::path& source, fs::path dest, TransferUi& ui, bool replace_asked) {
  std::ifstream in(source, std::ios::binary);
  if (!in || fs::is_directory(source)) {
    ui.box("Open File Error", "Failed to open the source project.");
    return false;
  }
  char header[kHeaderSize] = {};
  in.read(header, kHeaderSize);
  // The 11 bytes compared include the terminating zero. A file holding the signature but shorter
  // than the header passes too; its stream has then failed, so the record loop finds no members.
  if (in.gcount() < static_cast<std::streamsize>(sizeof kSignature) ||
      std::memcmp(header, kSignature, sizeof kSignature) != 0) {
    ui.box("Read File Error", "The source project is not a project file.");
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(dest, ec)) dest /= source.filename();
  if (same_file(source, dest)) {
    ui.box("Invalid Project Name", "An identical new project is not allowed");
    return false;
  }

  const fs::path source_folder = fs::absolute(source).parent_path();
  const fs::path target_folder = fs::absolute(dest).parent_path();
  std::vector<Member> members;
  std::vector<std::string> refused;
  std::set<fs::path> taken{dest.filename()};
  std::array<char, kRecordSize> record{};
  // Ends at the first incomplete record, so trailing bytes short of 428 are ignored.
  while (in.read(record.data(), kRecordSize), in.gcount() == static_cast<std::streamsize>(kRecordSize)) {
    int32_t type = 0;
    std::memcpy(&type, record.data(), sizeof type);
    if (!is_copied_type(type)) continue;
    const char* raw = record.data() + kNameOffset;
    // A name filling all 138 bytes has no terminator, so the length is bounded.
    std::string name(raw, strnlen(raw, kNameSize));
    bool absolute = false;
    auto existing = member_path(name, source_folder, absolute);
    if (!existing || !fs::is_regular_file(*existing, ec)) continue;  // missing members stay out
    // A relative name keeps its place: "sub\a.txt" is read under the source's folder and written
    // under the target's. An absolute name would be written where it is read, so the next test
    // refuses it.
    fs::path wanted = absolute ? *existing : *member_path(name, target_folder, absolute);
    // Also catches a transfer within one folder: relative members then stay where they are and are
    // listed at the end, while the project file is still copied.
    if (same_file(*existing, wanted)) {
      refused.push_back(name + " (the same file)");
      continue;
    }
    fs::path rel = inside(wanted, target_folder);
    if (rel.empty() || rel == dest.filename()) {
      refused.push_back(name + " (outside the new project's folder)");
      continue;
    }
    // The key is the resolved path, so "a.txt" and "sub\..\a.txt" count as one member.
    if (!taken.insert(rel).second) continue;  // listed twice: copied once
    members.push_back({name, *existing, rel});
  }
  in.close();

  std::vector<std::string> replaced;
  for (const Member& m : members)
    if (fs::exists(fs::symlink_status(target_folder / m.relative, ec)))
      replaced.push_back((target_folder / m.relative).string());
  // symlink_status does not follow links, so even a dangling link counts as something to replace.
  // An earlier agreement covers the project file alone; existing members are still asked about.
  if (!replace_asked && fs::exists(fs::symlink_status(dest, ec))) replaced.push_back(dest.string());
  if (!replaced.empty()) {
    std::string text = "These files will be replaced:\n";
    for (const std::string& f : replaced) text += f + "\n";
    text += "Replace them?";
    if (!ui.ask("Transfer Project", text)) return false;
  }

  // The nearest existing folder on the way to the target holds the staging
  // folder, so every final step is a rename within one file system.
  fs::path existing_folder = target_folder;
  fs::path first_new;  // the first missing level, made by one rename
  while (!fs::is_directory(existing_folder, ec)) {
    first_new = existing_folder;
    existing_folder = existing_folder.parent_path();
  }
  Staging staging(existing_folder);
  if (staging.path().empty()) {
    ui.box("Open File Error", "Failed to open the target project.");
    return false;
  }
  // Under the staging folder, the target folder's place.
  fs::path staged_folder = staging.path();
  // With only /d existing and a target folder /d/new/p, first_new is /d/new and files are staged
  // under p, so renaming the staging folder to /d/new puts them in /d/new/p.
  if (!first_new.empty()) staged_folder /= fs::relative(target_folder, first_new);

  fs::create_directories(staged_folder, ec);
  if (ec || !copy_bytes(source, staged_folder / dest.filename())) {
    ui.box("Open File Error", "Failed to open the target project.");
    return false;
  }
  {
    // The progress shown while the members are copied, closed on every way
    // out before any box appears.
    struct Progress {
      TransferUi& ui;
      bool open = false;
      void end() {
        if (open) ui.copying_ended();
        open = false;
      }
      ~Progress() { end(); }
    } progress{ui};
    const std::string from_to = "From '" + source.string() + "' To '" + dest.string() + "'";
    auto kilobytes = [](const fs::path& p) {
      std::error_code size_ec;
      const std::uintmax_t size = fs::file_size(p, size_ec);
      // Rounded down per file in both sums, so the done count can reach the total; a 1536-byte
      // file adds 1, an unreadable size 0.
      return size_ec ? 0 : size / 1024;
    };
    std::uintmax_t total_kb = 0, done_kb = 0;
    for (const Member& m : members) total_kb += kilobytes(m.existing);
    for (const Member& m : members) {
      // Set before the call, because copying may open a window and still return false; the
      // destructor then closes it.
      progress.open = true;
      if (!ui.copying(from_to, m.name, done_kb, total_kb)) return false;
      fs::path to = staged_folder / m.relative;
      fs::create_directories(to.parent_path(), ec);
      if (ec || !copy_bytes(m.existing, to)) {
        // The destructor would run only after the box, so the progress is ended by hand first.
        progress.end();
        ui.box("Transfer Project", "The project was not transferred: " + m.name + " cannot be copied.");
        return false;
      }
      done_kb += kilobytes(m.existing);
    }
  }

  bool moved = true;
  // A missing target folder appears complete in a single rename of the staging folder.
  if (!first_new.empty()) {
    moved = !::rename(staging.path().c_str(), first_new.c_str());
    if (moved) staging.release();
  } else {
    for (const Member& m : members) {
      fs::path to = target_folder / m.relative;
      fs::create_directories(to.parent_path(), ec);
      if (ec || ::rename((staged_folder / m.relative).c_str(), to.c_str()) != 0) {
        ui.box("Transfer Project", "The project was not transferred: " + m.name + " cannot be copied.");
        return false;
      }
    }
    // The project file goes last, so a member that cannot be moved returns before dest is touched.
    moved = !::rename((staged_folder / dest.filename()).c_str(), dest.c_str());
  }
  if (!moved) {
    ui.box("Open File Error", "Failed to open the target project.");
    return false;
  }
  // Refused members do not fail the transfer: they are listed and the result is still true.
  if (!refused.empty()) {
    std::string text = "These member files were not copied:";
    for (const std::string& r : refused) text += "\n" + r;
    ui.box("Transfer Project", text);
  }
  return true;
}

}  // namespace zavshell
