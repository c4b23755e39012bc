/*
 * Checks the message box without a window: each message becomes one line on stderr, and the reply
 * comes from a queue or, when that is empty, from the default button. Text may be passed directly
 * or by its number in the string table, and the number then appears in the line. Headless mode and
 * the queue are shared by the process, so the fixture sets both before each test.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include "platform/string_table.h"

namespace {

class HeadlessMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    set_headless(true);
    clear_message_answers();
  }
};

// A line break inside a text is printed as a backslash and an n, which keeps one message to one
// line. Text 11803 ends in a break, so its line shows the escaped one followed by the real one.
TEST_F(HeadlessMessages, PrintsIdAndTextWithLineBreaksEscaped) {
  struct Case {
    int id;
    const char* literal;
    const char* line;
  } cases[] = {
      {12201, nullptr,
       "MSG 12201: ZAV Preference file open error (for reading).\\nin ZAV_Preference_read_file().\n"},
      {11803, nullptr, "MSG 11803: Number is not decimal number.\\n\n"},
      {11037, nullptr, "MSG 11037: You can only sort variables in a raw data file.\n"},
      {0, " At least one variable must be selected !", "MSG -:  At least one variable must be selected !\n"},
      {0, "two\nlines", "MSG -: two\\nlines\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // A null literal selects the call by number; the other cases pass text and are printed with a
    // dash in place of the number.
    if (c.literal)
      message_box(QString::fromLatin1(c.literal));
    else
      message_box(c.id);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

TEST_F(HeadlessMessages, AnswersDefaultButtonOrQueuedAnswers) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(message_box(QStringLiteral("a")), IDOK);
  EXPECT_EQ(message_box(QStringLiteral("b"), MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(message_box(QStringLiteral("c"), MB_YESNO), IDYES);
  EXPECT_EQ(message_box(QStringLiteral("d"), MB_OKCANCEL), IDOK);
  // Each box takes one queued answer, in order. The third box below finds the queue empty and goes
  // back to the default, IDYES.
  queue_message_answer(IDNO);
  queue_message_answer(IDCANCEL);
  EXPECT_EQ(message_box(QStringLiteral("e"), MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(message_box(QStringLiteral("f"), MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(message_box(QStringLiteral("g"), MB_YESNOCANCEL), IDYES);
  // Ends the capture, which must happen before another can start; the text itself is not of
  // interest here.
  testing::internal::GetCapturedStderr();
}

TEST_F(HeadlessMessages, KitTextsAndStringTable) {
  EXPECT_EQ(text_unexpected_file_format(), QStringLiteral("Unexpected file format."));
  EXPECT_EQ(text_cannot_open_file(QStringLiteral("/t/a.chf")), QStringLiteral("Cannot open file /t/a.chf."));
  EXPECT_EQ(text_cannot_save_file(QStringLiteral("/t/a.zvd")), QStringLiteral("Cannot save file /t/a.zvd."));
  EXPECT_EQ(text_save_changes(QStringLiteral("f3.zvd")), QStringLiteral("Save changes to f3.zvd?"));
  EXPECT_EQ(load_string(131), QStringLiteral("ZAV 6.3 for Linux"));
  EXPECT_EQ(load_string(57344), QStringLiteral("ZAV 6"));
  EXPECT_EQ(load_string(11825), QStringLiteral(" selected variable(s) are alphanumeric, and are ignored."));
  EXPECT_TRUE(load_string(133).startsWith(QStringLiteral("\nUntitled\nZVD ZAV Data Files\n")));
  // An unknown number loads as an empty string and not as an error, so has_string is the way to
  // tell that it is missing.
  EXPECT_FALSE(has_string(1));
  EXPECT_TRUE(load_string(1).isEmpty());
}

}  // namespace
