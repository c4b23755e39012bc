// Checks of number texts typed into dialogs.
#pragma once

#include <QString>

// True when the text, after its leading blanks, holds only digits, '-', '.'
// and blanks, with '-' only as the first non-blank character.
bool is_number_text(QString text);
// True when the text passes is_number_text and reads as a number >= 0;
// otherwise shows 11803 (not a number, also for a text with no readable
// number) or 11804 (negative).
bool check_nonnegative_number(QString text);
