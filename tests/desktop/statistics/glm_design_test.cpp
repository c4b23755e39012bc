// The general linear model's design: terms up to the order where the
// columns pass 1000, letters, effect codes and 64-bit cell codes.
#include "statistics/glm_model.h"
#include "statistics_test_support.h"

namespace {

class GlmDesign : public stat_test::StatisticsTest {};

}  // namespace
