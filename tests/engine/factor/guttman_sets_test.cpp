// The sets of binary items derived from one variable: found from the
// items' labels (a stem ending in B and the item number) or taken from the
// OR links, listed, and counted as m(m-1)/2 pairs per set of m items.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using Listing = test::ListingRun;

// Labels padded to 8 characters, laid end to end.
std::string labels(const std::vector<std::string>& names) {
  std::string out;
  for (std::string n : names) {
    n.resize(8, ' ');
    out += n;
  }
  return out;
}

const std::string kHeading = " SET(S) OF BINARY VARIABLES ARE EACH DERIVED FROM ONE CATEGORICAL VARIABLE:";

struct Case {
  const char* what;
  std::vector<std::string> names;
  std::vector<std::int32_t> links;  // given links (flag set) or empty
  int pairs;
  std::vector<std::string> listing;
};

TEST(Gutcor, SetsFromTheLabelsOrFromTheLinks) {
  const Case cases[] = {
      // Items 1-3 of V5 and 1-2 of V6: 3 + 1 pairs.
      {"two sources",
       {"  V5B1", "  V5B2", "  V5B3", "  V6B1", "  V6B2"},
       {},
       4,
       {"", "", kHeading, "", "   1.   V5B1     V5B2     V5B3  ", "", "   2.   V6B1     V6B2  "}},
      // Digits without B before them; B in the first position; an item
      // number of 999 or more: no set, nothing listed.
      {"no pattern", {"V12", "B12", "XB999", "XB1000", "  V5B1"}, {}, 0, {}},
      // Items 2, 1, 3 in this order: each set starts at a variable whose
      // link is still unmarked, so (2, 3) and then (1, 2), one pair each.
      {"split",
       {"  V5B2", "  V5B1", "  V5B3"},
       {},
       2,
       {"", "", kHeading, "", "   1.   V5B2     V5B3  ", "", "   2.   V5B1     V5B2  "}},
      // The same stem with different item-number widths; another stem
      // that shares the first characters (V5 against V51) is not taken.
      {"stems",
       {"  V5B9", "  V51B1", "  V5B10", "  V51B2"},
       {},
       2,
       {"", "", kHeading, "", "   1.   V5B9     V5B10 ", "", "   2.   V51B1    V51B2 "}},
      // Links given (the OR keyword): the labels are not looked at.
      {"links given", {"A", "B", "C"}, {3, 0, 0}, 1, {"", "", kHeading, "", "   1. A        C       "}},
  };
  for (const Case& c : cases) {
    Listing t;
    t.run.SPECIFICATIONS.OrderCounter = 7;  // group 1 starts the count afresh
    const std::string l = labels(c.names);
    const int nv = static_cast<int>(c.names.size());
    std::vector<std::int32_t> links =
        c.links.empty() ? std::vector<std::int32_t>(c.names.size(), -5) : c.links;
    const std::vector<std::int32_t> given = links;
    GUTCOR(t.run, l.data(), l.data(), links.data(), nv, 1, c.links.empty() ? 0 : -1);
    EXPECT_EQ(t.run.SPECIFICATIONS.OrderCounter, c.pairs) << c.what;
    EXPECT_EQ(t.lines(), c.listing) << c.what;
    for (std::int32_t k : links) EXPECT_GE(k, 0) << c.what;
    if (!c.links.empty()) {
      EXPECT_EQ(links, given) << c.what;
    }
  }
}

// The links derived for the two sources: each item points at the next
// one, the last of a set at nothing.
TEST(Gutcor, DerivedLinksPointAtTheNextItem) {
  Listing t;
  const std::string l = labels({"  V5B1", "  V6B1", "  V5B2", "  V6B2", "  V5B3"});
  std::vector<std::int32_t> links(5, 0);
  GUTCOR(t.run, l.data(), l.data(), links.data(), 5, 1, 0);
  EXPECT_EQ(links, (std::vector<std::int32_t>{3, 4, 5, 0, 0}));
  EXPECT_EQ(t.run.SPECIFICATIONS.OrderCounter, 3 + 1);
}

// A set of 20 items shows its first 14 members and its last one, the
// labels after the eighth on a second line; it counts 20 x 19 / 2 pairs.
TEST(Gutcor, ALongSetShowsFourteenMembersAndTheLast) {
  std::vector<std::string> names;
  for (int h = 1; h <= 20; ++h) names.push_back("  V7B" + std::to_string(h));
  Listing t;
  const std::string l = labels(names);
  std::vector<std::int32_t> links(20, 0);
  GUTCOR(t.run, l.data(), l.data(), links.data(), 20, 1, 0);
  EXPECT_EQ(t.run.SPECIFICATIONS.OrderCounter, 190);
  std::string first = "   1.", second = "     ";
  for (int h = 1; h <= 8; ++h) first += " " + l.substr(8 * (h - 1), 8);
  for (int h = 9; h <= 14; ++h) second += " " + l.substr(8 * (h - 1), 8);
  second += " " + l.substr(8 * 19, 8);
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"", "", kHeading, "", first, second}));
}

// Printed and analysed labels differ: the sets come from the analysed
// ones and are shown with the printed ones.
TEST(Gutcor, ListsThePrintedLabels) {
  Listing t;
  const std::string analysed = labels({"  V5B1", "  V5B2"});
  const std::string printed = labels({"LOW", "HIGH"});
  std::vector<std::int32_t> links(2, 0);
  GUTCOR(t.run, printed.data(), analysed.data(), links.data(), 2, 1, 0);
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"", "", kHeading, "", "   1. LOW      HIGH    "}));
}

// After the first group the count goes on from what it holds; the mark
// -1 that a group's set-up leaves counts as no pairs.
TEST(Gutcor, LaterGroupsAddTheirPairs) {
  const std::string l = labels({"  V5B1", "  V5B2", "  V5B3"});
  for (const auto& [start, expected] : {std::pair{-1, 3}, std::pair{2, 5}}) {
    Listing t;
    t.run.SPECIFICATIONS.OrderCounter = start;
    std::vector<std::int32_t> links(3, 0);
    GUTCOR(t.run, l.data(), l.data(), links.data(), 3, 2, 0);
    EXPECT_EQ(t.run.SPECIFICATIONS.OrderCounter, expected) << start;
  }
}

// The OR chain, held by V number, becomes links by place among the
// measured variables V3, V5, V7: OR=V3,V7,V5 links V3 to V7 and V7 to V5.
TEST(GuttmanSetLinks, FromTheOrChain) {
  zav::Run run;
  run.BWVARS.NDV = 3;
  run.BWVARS.NIV = 0;
  run.BWVARS.DVLIST[0] = 3;
  run.BWVARS.DVLIST[1] = 5;
  run.BWVARS.DVLIST[2] = 7;
  std::vector<std::int32_t> chain(1000, 0);
  chain[3 - 1] = 7;
  chain[7 - 1] = 5;
  chain[5 - 1] = 0;
  std::vector<std::int32_t> links(3, -1);
  guttman_set_links(run, chain.data(), links.data(), 3);
  EXPECT_EQ(links, (std::vector<std::int32_t>{3, 0, 2}));
}

}  // namespace
}  // namespace zav
