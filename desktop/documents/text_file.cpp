/*
 * Converts between a file's bytes and the text held in memory, and reads files under a lock.
 * Decoding turns each kind of line end into a single LF and reports whether the first one was CR
 * LF, so that encoding can write that form again. Text in the file is Latin-1, one byte to a
 * character.
 */
#include "documents/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

TextFileContents decode_text_file(const QByteArray& bytes) {
  TextFileContents out;
  // The text stops at the first zero byte; whatever follows is not loaded.
  const qsizetype zero = bytes.indexOf('\0');
  const QByteArray body = zero < 0 ? bytes : bytes.left(zero);
  const qsizetype first_end = [&body] {
    for (qsizetype i = 0; i < body.size(); ++i)
      if (body[i] == '\r' || body[i] == '\n') return i;
    return qsizetype(-1);
  }();
  // Only the first line end decides, so a file with mixed line ends is saved with one form
  // throughout.
  out.crlf =
      first_end >= 0 && body[first_end] == '\r' && first_end + 1 < body.size() && body[first_end + 1] == '\n';
  QByteArray lf;
  lf.reserve(body.size());
  for (qsizetype i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r') {
      lf.append('\n');
      // Skips the LF of a CR LF pair, which would otherwise become a second line end.
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
    } else {
      lf.append(c);
    }
  }
  out.text = QString::fromLatin1(lf);
  return out;
}

QByteArray encode_text_file(const QString& text, bool crlf) {
  QByteArray out;
  out.reserve(text.size() + (crlf ? text.count(QLatin1Char('\n')) : 0));
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Unicode's line and paragraph separators also count as line ends.
    if (u == '\n' || u == 0x2029 || u == 0x2028) {
      if (crlf) out.append('\r');
      out.append('\n');
    } else if (u < 0x100 && u != 0) {
      out.append(static_cast<char>(u));
    } else {
      // Zero and characters beyond Latin-1 can't be kept and become "?".
      out.append('?');
    }
  }
  return out;
}

bool read_text_file(const QString& path, bool writable, QByteArray* bytes) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // Directories, devices and pipes are refused before anything is opened.
  if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Read-only when we may not write it (the command window); the output
  // window needs a file it may write.
  int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && !writable) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // A file another document holds is not opened.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  QFile f;
  // DontCloseHandle leaves the descriptor open after f.close(), since it is unlocked and closed
  // below.
  bool ok = f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
  if (ok) {
    *bytes = f.readAll();
    ok = f.error() == QFileDevice::NoError;
    f.close();
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return ok;
}
