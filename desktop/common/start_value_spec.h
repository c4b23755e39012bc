// The record of the "Start Value Specifications" dialog: how a batch of
// paths is to be specified. It belongs to the window that opens the dialog,
// which keeps it between uses so the last choice is offered again.
#pragma once

#include <cstdint>

struct StartValueSpec {
  double startValue = 0.0;  // "Start with": the intercept, the first slope value
  double increment = 1.0;   // "Increment by": the step of a slope series
  // 0 regular free parameters, 1 fix one and free others, 2 intercept paths,
  // 3 slope paths, 4 remove parameters.
  std::int32_t pathType = 1;
  std::int32_t repeatWithoutAsking = 0;  // 1: the opener applies it without asking
  std::int32_t removeDisabled = 0;       // 1: "Remove parameters" cannot be chosen
};
