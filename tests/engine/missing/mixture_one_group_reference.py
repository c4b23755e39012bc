#!/usr/bin/env python3
"""Plain-python reference for a MIXTURE= run of one group (K = 1).

With one component every posterior is 1, so each pass fits the model to
all cases with moments of divisor N, and L is the cases' normal
log-likelihood under the model's moments. The 40 cases are those of
overlapping_clouds.h. Saturated model (V1 = a1 + E1, V2 = a2 + b V1 + E2):
L = -N/2 (p ln 2 pi + ln |S| + p), the criteria AIC = -2L + 2k,
BIC = -2L + 2k ln N, Schwarz -2L + k ln N with k = 5 free parameters.
Without the path b the model's covariance is diagonal, so
L0 = -N/2 (p ln 2 pi + ln s11 s22 + p) and the Wald comparison of the two
mixtures is 2 (L - L0) = -N ln(1 - r^2) on 1 degree of freedom.
"""
import math
import os
import re

here = os.path.dirname(os.path.abspath(__file__))
text = open(os.path.join(here, "overlapping_clouds.h")).read()
body = text[text.index("v = {") + 5:text.index("};")]
v = [float(x) for x in re.findall(r"-?\d+\.\d+", body)]
a, b = v[0::2], v[1::2]
N, p, k = len(a), 2, 5
ma, mb = sum(a) / N, sum(b) / N
s11 = sum((x - ma) ** 2 for x in a) / N
s22 = sum((y - mb) ** 2 for y in b) / N
s12 = sum((x - ma) * (y - mb) for x, y in zip(a, b)) / N
L = -N / 2 * (p * math.log(2 * math.pi) + math.log(s11 * s22 - s12 * s12) + p)
L0 = -N / 2 * (p * math.log(2 * math.pi) + math.log(s11 * s22) + p)
print("L %.10f  L without the path %.10f" % (L, L0))
print("AIC %.4f BIC %.4f Schwarz %.4f" % (-2 * L + 2 * k, -2 * L + 2 * k * math.log(N), -2 * L + k * math.log(N)))
slope = s12 / s11
print("a1 %.6f b %.6f a2 %.6f var E1 %.6f var E2 %.6f" % (ma, slope, mb - slope * ma, s11, s22 - s12 * slope))
print("comparison %.6f (= -N ln(1 - r^2) %.6f)" % (2 * (L - L0), -N * math.log(1 - s12 * s12 / (s11 * s22))))
