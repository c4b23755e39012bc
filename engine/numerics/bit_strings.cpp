// Bit strings of 30 bits per word, the model-order list of measured
// variables, and combinations in lexicographic order.
#include "numerics/numerics.h"

namespace zav {

// TENBIN: IB(1..nb) (0 or 1) = the first nb bits of the string in
// IW(1..nw). Bit b is bit (b-1) mod 30 of word nw - (b-1) div 30, from the
// least significant bit: the string starts in the last word. Once the first
// word is used up the remaining bits come out 0.
void TENBIN(const int* IW, int* IB, int nb, int nw) {
  if (nw < 1) {
    for (int b = 0; b < nb; ++b) IB[b] = 0;
    return;
  }
  int w = nw - 1;
  int c = IW[nw - 1];
  for (int b = 1; b <= nb; ++b) {
    IB[b - 1] = c % 2;
    c /= 2;
    if (w != 0 && b % 30 == 0) {
      c = IW[w - 1];
      --w;
    }
  }
}

// SETDX: IX = the current group's dependent measured variables followed by
// its independent ones, in model order (BWVARS: DVLIST(1..NDV), then
// IVLIST(1..NIV) when NIV is not 0).
void SETDX(Run& run, int* IX) {
  const BWVarsRecord& g = run.BWVARS;
  int k = 0;
  for (int i = 0; i < g.NDV; ++i) IX[k++] = g.DVLIST[i];
  for (int i = 0; i < g.NIV; ++i) IX[k++] = g.IVLIST[i];
}

// NXTCOM: replaces IC(1..k), increasing integers in 1..n, by the next
// combination in lexicographic order; IC(1) = 0 on input asks for the first
// one, (1, ..., k); after (n-k+1, ..., n) it sets IC(1) = 0.
void NXTCOM(int n, int k, int* IC) {
  int j = 1;
  if (IC[0] != 0) {
    j = k;
    while (j >= 1 && IC[j - 1] >= n - k + j) --j;
    if (j < 1) {
      IC[0] = 0;
      return;
    }
  }
  IC[j - 1] += 1;
  for (int l = j + 1; l <= k; ++l) IC[l - 1] = IC[l - 2] + 1;
}

}  // namespace zav
