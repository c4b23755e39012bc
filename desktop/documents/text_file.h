// Plain text files of the text windows (.zav, .out): Latin-1 bytes up to the
// first zero byte; LF, CR LF and CR are line breaks. A file whose first line
// end is CR LF is written back with CR LF, every other with LF.
#pragma once

#include <QByteArray>
#include <QString>

struct TextFileContents {
  QString text;       // line breaks as '\n'
  bool crlf = false;  // the first line end was CR LF
};

TextFileContents decode_text_file(const QByteArray& bytes);
// '\n' (and the editor's paragraph and line separators) become the line
// end; a character beyond Latin-1 is written as '?'.
QByteArray encode_text_file(const QString& text, bool crlf);

// Reads a whole file; false when it cannot be read. `writable` asks for a
// file this program may write (the output window edits its report in place);
// a file held by another document is refused either way.
bool read_text_file(const QString& path, bool writable, QByteArray* bytes);
