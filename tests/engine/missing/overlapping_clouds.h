// The 40 cases of two overlapping normal clouds (two variables, case by
// case) that mixture_start_reference.py generated; the mixture tests and
// mixture_iterations_reference.py read them from here.
#pragma once

#include <vector>

namespace zav::test {

inline const std::vector<double>& overlapping_clouds() {
  static const std::vector<double> v = {
      -1.4615, 0.2962,  -0.0293, 0.1948,  -0.2555, 0.7182,  1.9540, 2.7776, 2.9777, 3.3919,
      1.3054,  -0.2163, 0.0751,  -0.0976, -0.1372, 0.4166,  3.5788, 2.3427, 2.9121, 4.0307,
      -0.5834, -0.5784, -0.5501, -0.3554, 1.3140,  0.9215,  4.0635, 1.9756, 2.5817, 3.0660,
      -2.4341, -2.5199, -0.6627, 0.1929,  0.0081,  -0.3963, 3.3837, 2.5730, 1.9809, 2.9827,
      0.8064,  0.4779,  -1.7908, -1.8528, 0.5645,  -0.8617, 3.7897, 4.3638, 2.9009, 1.2064,
      -1.9123, -0.7398, -0.0208, 1.9641,  -0.9686, 0.2968,  4.5351, 3.2623, 4.0476, 2.0486,
      -0.9316, -1.4593, -0.4173, 0.2935,  -1.3280, -0.4208, 4.0431, 2.1320, 2.2509, 2.3904,
      1.0935,  0.1687,  0.0149,  0.3967,  -0.3136, 0.0211,  3.2163, 2.5127, 2.8906, 2.8935};
  return v;
}

}  // namespace zav::test
