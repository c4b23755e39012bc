// GETKEY: the first two letters of a value word in STMT; the rest of the
// word, up to the "," or ";" that ends it, is passed over.
#include "reader/reader.h"

namespace zav {

// `pos` is the word's first position in STMT; on return it rests on the
// "," or ";" that ends the word (status 1 at ";"), or on LSTMT when the
// statement ran out. A "=" inside the word is reported (more than one
// equal sign).
void GETKEY(Run& run, char key[2], int& pos, int /*spare*/, int& status) {
  status = 0;
  const int n = run.LSTMT;
  if (pos >= n) return;
  const std::string& s = run.LINBUF.STMT;
  key[0] = s[pos - 1];
  key[1] = s[pos];
  if (key[0] == '=' || key[1] == '=') {
    GLBERR(run, 15, 0, s.data(), n);
    pos = n;
    return;
  }
  if (key[1] == ';') {
    pos = pos + 1;
    status = 1;
    return;
  }
  // A one-letter word (CV=M,FR;) ends at its comma; the scan below would
  // run into the next word.
  if (key[1] == ',') {
    pos = pos + 1;
    return;
  }
  for (int p = pos + 2; p <= n; ++p) {
    char c = s[p - 1];
    if (c == ';') {
      pos = p;
      status = 1;
      return;
    }
    if (c == ',') {
      pos = p;
      return;
    }
    if (c == '=') {
      GLBERR(run, 15, 0, s.data(), n);
      pos = n;
      return;
    }
  }
  pos = n;
}

}  // namespace zav
