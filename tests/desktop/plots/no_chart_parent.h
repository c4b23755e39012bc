// The parent of a chart built without a window: it ignores what the chart
// tells it. Shared by the tests of the plots' data.
#pragma once

#include "platform/chart_binding.h"

namespace plot_test {

struct NoParent : ChartParent {
  void chart_notification(ChartHandle, int, int) override {}
};

}  // namespace plot_test
