// Checks of number texts typed into dialogs.
#include "services/number_checks.h"

#include <cstdio>

#include "platform/message_box.h"
#include "platform/resource_ids.h"

bool is_number_text(QString text) {
  const QByteArray bytes = text.toLatin1();
  qsizetype i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  const qsizetype first = i;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '-') {
      if (i != first) return false;
    } else if (!(c >= '0' && c <= '9') && c != '.' && c != ' ') {
      return false;
    }
  }
  return true;
}

bool check_nonnegative_number(QString text) {
  if (!is_number_text(text)) {
    message_box(str::kNumberNotDecimal);
    return false;
  }
  // A text of blanks, "." or "-" holds no number: it is not a decimal
  // number either.
  double value = 0.0;
  if (std::sscanf(text.toLatin1().constData(), "%lf", &value) != 1) {
    message_box(str::kNumberNotDecimal);
    return false;
  }
  if (value < 0.0) {
    message_box(str::kNumberBelowZero);
    return false;
  }
  return true;
}
