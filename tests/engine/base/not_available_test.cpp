// The lines for a capability this version does not hold, in the three forms
// the subsystems print, and the error each counts or not.
#include "base/base.h"
#include "support/listing_run.h"

namespace zav {
namespace {

TEST(NotAvailable, EachFormItsLinesAndItsError) {
  struct Case {
    Unavailable form;
    bool fatal;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Unavailable::Note, true, {"", " *** NOTE *** PHASE 1 IS NOT AVAILABLE IN THIS VERSION."}},
      {Unavailable::Note, false, {"", " *** NOTE *** PHASE 1 IS NOT AVAILABLE IN THIS VERSION."}},
      {Unavailable::Plain, true, {" *** PHASE 1 IS NOT AVAILABLE IN THIS VERSION."}},
      {Unavailable::NotBuilt, true, {"", " PHASE 1 IS NOT BUILT YET IN THIS ENGINE."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    test::ListingRun lr;
    lr.run.NERR = 2;
    not_available(lr.run, "PHASE 1", c.form, c.fatal);
    EXPECT_EQ(lr.lines(), c.lines);
    EXPECT_EQ(lr.run.NERR, c.fatal ? 3 : 2);
  }
}

}  // namespace
}  // namespace zav
