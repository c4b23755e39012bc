# The MCMC chains of cases/mc1.zav and cases/mc2.zav computed without the
# engine. mc1: one variable with sample variance S = 2 over N = 101 cases,
# its variance the only free parameter (start 1.5). mc2: two groups, the
# second with S = 0.5 over N = 51 cases (start 0.8), their log targets
# summed; a proposal with a variance not above 0 (a singular Sigma) is
# rejected. mc_stop: N = 10^8 cases, start 1.0987762758, TUNE 1, BURN 1,
# so that replication 2's first evaluated point (which sets the reference)
# lies within 4E-12 of the peak S = 2; the next 1000 proposals are all
# rejected (the closest log deviate stays 2.48 from exp's argument), and
# the chain stops. The uniform generator is the engine's
# multiple recursive generator seeded with the job's SEED (123456789 by
# default; mc1 is also run with SEED=987654321); each step after the
# first proposes cur + (2u - 1) TUNE; after BURN steps the Wishart log
# target -(n/2)(S/sigma + ln sigma) + const (n = N - 1) decides by the
# Metropolis rule, one more deviate drawn for a step below the reference.
# Prints the steps taken, the rejections and each accepted replication's
# point.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uniform_reference import MRG  # noqa: E402


def log_target(sigma, S, N):
    n = N - 1
    return (-(n / 2) * (S / sigma + math.log(sigma)) + 0.5 * (n - 2) * math.log(S)
            - n * math.log(math.sqrt(2)) - math.lgamma(n / 2))


def chain(start, S, N, reps, burn, tune, ratio=1.0, limit=1000, seed=123456789):
    g = MRG(seed)
    cur, R, ref = list(start), 1, None
    accepted, steps, rejected, in_row = [], 0, 0, 0
    while True:
        steps += 1
        prop = [c + (2 * g.u() - 1) * tune for c in cur] if R > 1 else list(start)
        acc = True
        if R > burn:
            if min(prop) <= 0:
                acc = False
            else:
                t = sum(log_target(p, s, n) for p, s, n in zip(prop, S, N))
                if ref is None:
                    ref = t
                else:
                    d = t - (ref + math.log(ratio))
                    if d >= 0:
                        ref = t
                    else:
                        acc = g.u() < math.exp(d)
                        if acc:
                            ref = t
            if acc:
                accepted.append((R, prop))
        if not acc:
            rejected += 1
            in_row += 1
            if in_row >= limit:
                return accepted, steps, rejected
            continue
        in_row = 0
        if R >= reps:
            return accepted, steps, rejected
        R += 1
        cur = prop


if __name__ == "__main__":
    reps = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    for start, S, N, r, burn, tune, seed in (([1.5], [2.0], [101], reps, 2, 0.7, 123456789),
                                             ([1.5], [2.0], [101], reps, 2, 0.7, 987654321),
                                             ([1.5, 0.8], [2.0, 0.5], [101, 51], reps, 2, 0.7, 123456789),
                                             ([1.0987762758], [2.0], [10**8], 3, 1, 1.0, 123456789)):
        acc, steps, rej = chain(start, S, N, r, burn, tune, seed=seed)
        print(steps, rej)
        for R, p in acc:
            print(R, " ".join("%.8f" % x for x in p))
