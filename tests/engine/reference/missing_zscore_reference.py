#!/usr/bin/env python3
"""The standard deviations ANALYSIS=ZSCORE divides hs9_miss7.dat's cases by:
each variable's observed values ("*" missing), divisor n_i - 1. Full-
information ML is equivariant under rescaling each variable: hs9's model
(loadings, error variances and factor covariances free, factor variances
1) fitted to the standardised cases has each loading and its standard error
divided by s_i, each error variance and its standard error by s_i^2, the
factor covariances and the likelihood-ratio chi-square as they are; centring
(ANALYSIS=CENTER) changes nothing of them, the means being saturated.
reference_cases_test.cpp holds its output.
"""
import math
import os

D = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data', 'reference')
rows = [line.split() for line in open(os.path.join(D, 'hs9_miss7.dat')) if line.strip()]
for j in range(9):
    x = [float(r[j]) for r in rows if r[j] != '*']
    m = sum(x) / len(x)
    print('V%d n %d s %.10f' % (j + 1, len(x), math.sqrt(sum((v - m) ** 2 for v in x) / (len(x) - 1))))
