#!/usr/bin/env python3
"""Writes int500.dat: 500 cases of the latent interaction model, made once
with a fixed seed. F1, F3 standard normal with correlation 0.3, F7 = F1 F3,
F8 = .5 F1 + .4 F3 + .3 F7 + d; V1 = F1 + e, V2 = F1 + e, V3 = F3 + e,
V4 = F3 + e, V5 = F8 + e; the variances of d and the e's are .25, except
1 for V1's and V3's."""
import math
import random

rng = random.Random(20261217)
with open("int500.dat", "w") as out:
    for _ in range(500):
        f1 = rng.gauss(0.0, 1.0)
        f3 = 0.3 * f1 + math.sqrt(1.0 - 0.09) * rng.gauss(0.0, 1.0)
        f7 = f1 * f3
        f8 = 0.5 * f1 + 0.4 * f3 + 0.3 * f7 + rng.gauss(0.0, 0.5)
        v = [f1 + rng.gauss(0.0, 1.0), f1 + rng.gauss(0.0, 0.5), f3 + rng.gauss(0.0, 1.0),
             f3 + rng.gauss(0.0, 0.5), f8 + rng.gauss(0.0, 0.5)]
        out.write(" ".join("%.4f" % x for x in v) + "\n")
