// BINCON1: the constraint templates of a binary or trinary regression
// model, one per neighbouring pair of regressors, and its room test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"
#include "model/model.h"

namespace zav {
namespace {

// V1 regressed on `regressors`, NCONST = their count - 1, a text area of
// `room` characters filled with '#'.
struct Templates {
  Run run;
  std::string text;
  std::vector<std::int32_t> lengths = std::vector<std::int32_t>(4, 0);
  int textlen = 100, entries = 7, room;
  std::int32_t count = -1;
  Templates(const std::vector<int>& regressors, int room_)
      : text(static_cast<std::size_t>(room_), '#'), room(room_) {
    BWVarsRecord& b = run.BWVARS;
    b.DVLIST[0] = 1;
    for (std::size_t i = 0; i < regressors.size(); ++i) b.IVLIST[i] = regressors[i];
    b.NCONST = static_cast<std::int32_t>(regressors.size()) - 1;
    BINCON1(run, textlen, entries, count, lengths.data(), text.data(), room);
  }
};

TEST(Bincon1, OneStatementPerNeighbouringPairOfRegressors) {
  Templates t({2, 3, 12}, 60);
  EXPECT_EQ(t.text.substr(0, 26), "(V1  ,V2  )-(V1  ,V3  )=0;");
  EXPECT_EQ(t.text.substr(26, 26), "(V1  ,V3  )-(V1  ,V12 )=0;");
  EXPECT_EQ(t.text.substr(52), std::string(8, '#'));  // nothing past the statements
  EXPECT_EQ(t.lengths, (std::vector<std::int32_t>{26, 26, 0, 0}));
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(t.textlen, 152);
  EXPECT_EQ(t.entries, 9);
  EXPECT_EQ(t.room, 60);
}

TEST(Bincon1, TextThatDoesNotFitWritesNothing) {
  Templates t({2, 3, 4}, 51);
  EXPECT_EQ(t.room, -1);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.text, std::string(51, '#'));
  EXPECT_EQ(t.textlen, 100);
  EXPECT_EQ(t.entries, 7);
}

}  // namespace
}  // namespace zav
