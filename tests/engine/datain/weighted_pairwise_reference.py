# The reference of pairwise_zavcalc_test.cpp's WeightsAsReadOfPairwiseData
# in plain python: D10 (V2 of case 3 and V3 of case 8 missing) with case
# weights as read (WT=V4), case c (from 1) weighing F times 1, 2, 1, 3, 1,
# 2, 1, 1, 2, 1 (F = 1 or 2). The weights enter scaled to sum to the ten
# cases, w' = w 10 / sum w, so no moment moves with F. Each pair (j, k)
# over the cases observing both: the weighted pair means
# m_j|jk = sum w x_j / sum w, the covariance
# sum w' (x_j - m_j|jk)(x_k - m_k|jk) / (n_jk - 1); a variance about the
# variable's weighted mean over its own cases.
# Run: python3 weighted_pairwise_reference.py F
import sys

F = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
rows = [[2, 3, 1], [4, 5, 3], [3, None, 2], [5, 6, 4], [6, 7, 6],
        [4, 5, 3], [7, 8, 5], [5, 5, None], [3, 4, 2], [6, 6, 5]]
w = [F * x for x in (1, 2, 1, 3, 1, 2, 1, 1, 2, 1)]
scaled = [x * len(rows) / sum(w) for x in w]
cov = []
for j in range(3):
    for k in range(j + 1):
        both = [c for c, r in enumerate(rows) if r[j] is not None and r[k] is not None]
        sw = sum(w[c] for c in both)
        mj = sum(w[c] * rows[c][j] for c in both) / sw
        mk = sum(w[c] * rows[c][k] for c in both) / sw
        s = sum(scaled[c] * (rows[c][j] - mj) * (rows[c][k] - mk) for c in both)
        cov.append(s / (len(both) - 1))
print("covariances %s" % ", ".join("%.8f" % x for x in cov))
