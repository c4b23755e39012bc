// Atomic writes of stored files (data sheets, subsets, exports, preferences).
//
// The bytes go to a temporary file in the target's folder; commit() flushes
// it to disk and renames it over the target. On any failure (open, a short
// or failed write, flush, close, rename) the temporary file is removed and
// the target keeps its old bytes. A reader that opened the target before the
// rename keeps reading the old file.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(QString target);
  ~AtomicFileWriter();  // discards an uncommitted temporary file
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file beside the target.
  bool open();
  // Appends bytes; false once any write has failed (later writes do nothing).
  bool write(const void* data, std::size_t size);
  bool write(const QByteArray& bytes) {
    return write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  // Flushes, closes and renames over the target. False on any failure so
  // far or now; the temporary file is then gone and the target untouched.
  bool commit();
  // Drops the temporary file; the target is untouched.
  void discard();

  bool failed() const { return failed_; }
  const QString& target() const { return target_; }
  const QString& temporary_path() const { return temp_path_; }

 private:
  QString target_;
  QString temp_path_;
  int fd_ = -1;
  bool failed_ = false;
  bool committed_ = false;
};

// Writes `bytes` to `target` through an AtomicFileWriter; true on success.
bool write_file_atomically(const QString& target, const QByteArray& bytes);
