// The build step that makes the installed preference file when it is missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>

#include "support/zvd_fixture.h"

namespace {

// Puts a little-endian value together, so the bytes C0 00 00 00 give 0xC0. The bytes are widened
// before the shift because one of 0x80 or more, moved up 24 bits as an int, would reach the sign
// bit. There is no bounds check: the caller must know that at + 3 lies inside b.
std::uint32_t u32(const zav_fixture::Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Waits for the tool and returns its exit code, or a negative value if it cannot start or crashes.
// Both environment variables must be set by whoever runs the test.
int run_tool(const QString& out) {
  return QProcess::execute(qEnvironmentVariable("ZAV_MAKE_DEFAULT_PREFERENCES"),
                           {qEnvironmentVariable("ZAV_DEFAULT_PREFERENCE_TABLE"), out});
}

TEST(DefaultPreferences, MadeFromTheTableWhenMissingAndNeverOverwritten) {
  QTemporaryDir dir;
  // The pref folder does not exist yet, so the tool has to make it as well.
  const QString out = dir.path() + QStringLiteral("/pref/ZAV_PREFERENCE.PRF");
  ASSERT_EQ(run_tool(out), 0);
  const zav_fixture::Bytes b = zav_fixture::read_file(out.toStdString());
  ASSERT_EQ(b.size(), 3344u);
  struct Field {
    std::size_t offset;
    std::uint32_t value;
  } fields[] = {{0, 1},
                {392, 10},
                {396, 0x00000000},
                {400, 0x00FFFFFF},
                {404, 2000000},
                {3064, 0x00FFFFFF},
                {3068, 0x00C0E0FF},
                {3072, 0x00D3D3D3},
                {3076, 0x00FFF0D8},
                {3080, 0},
                {3084, 0x000000C0}};
  // Comparing the two counts covers the bytes between the fields without listing them. For
  // example, 2000000 is 0x001E8480 and adds three nonzero bytes.
  std::size_t nonzero = 0;
  for (std::uint8_t x : b) nonzero += x != 0;
  std::size_t expected_nonzero = 0;
  for (const Field& f : fields) {
    EXPECT_EQ(u32(b, f.offset), f.value) << f.offset;
    for (int i = 0; i < 4; ++i) expected_nonzero += ((f.value >> (8 * i)) & 0xFF) != 0;
  }
  EXPECT_EQ(nonzero, expected_nonzero);  // every other byte is 0

  // The user's file stays as it is.
  ASSERT_TRUE(zav_fixture::write_file(out.toStdString(), zav_fixture::Bytes(10, 7)));
  // An existing file is a success, not an error. Ten bytes of 7 differ from the default in both
  // size and content, so any rewrite would show.
  ASSERT_EQ(run_tool(out), 0);
  EXPECT_EQ(zav_fixture::read_file(out.toStdString()), zav_fixture::Bytes(10, 7));
  EXPECT_EQ(QDir(dir.path() + QStringLiteral("/pref")).entryList(QDir::Files).size(), 1);
}

}  // namespace
