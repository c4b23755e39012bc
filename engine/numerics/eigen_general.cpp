// Eigenvalues and eigenvectors of a real general matrix: the EISPACK path
// for a real general matrix (driver RG), B. T. Smith et al., 1976, "Matrix
// Eigensystem Routines - EISPACK Guide", Lecture Notes in Computer Science 6:
//   BALANC, BALBAK  balancing by permutation and diagonal similarity with
//                   powers of the radix 16, and its undoing on the vectors
//                   (Parlett and Reinsch, 1969, Numer. Math. 13, 293-304);
//   ELMHES, ELTRAN  reduction to upper Hessenberg form by stabilised
//                   elementary similarities, and their accumulation
//                   (Martin and Wilkinson, 1968, Numer. Math. 12, 349-368);
//   HQR, HQR2       the double-shift QR method, with back-substitution for
//                   the vectors (Martin, Peters and Wilkinson, 1970, Numer.
//                   Math. 14, 219-231; Peters and Wilkinson, 1970, Numer.
//                   Math. 16, 181-204); HQR in its September 1989 revision,
//                   the others in their 1983 form;
//   CDIV            complex division.
// EISPACK is in the public domain. Nothing is reordered: the eigenvalues come
// back where balancing and the QR iteration place them, a complex pair as
// two consecutive places, positive imaginary part first. "A magnitude with
// the sign of p" is std::copysign. A matrix with a non-finite element is
// refused before any step (balancing would not end on an infinite one).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {

struct Mat {
  double* p;
  int nm;
  double& operator()(int i, int j) const {
    return p[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nm) + (i - 1)];
  }
};

}  // namespace

// CDIV: (cr, ci) = (ar + i ai) / (br + i bi), scaled by |br| + |bi|.
void CDIV(double ar, double ai, double br, double bi, double& cr, double& ci) {
  double s = std::fabs(br) + std::fabs(bi);
  const double ars = ar / s;
  const double ais = ai / s;
  const double brs = br / s;
  const double bis = bi / s;
  s = brs * brs + bis * bis;
  cr = (ars * brs + ais * bis) / s;
  ci = (ais * brs - ars * bis) / s;
}

// BALANC: balances a (nm x n, rows and columns 1..n) in place. Rows and
// columns that isolate eigenvalues are permuted to the ends; the block
// low..igh is scaled by powers of 16 until a pass changes nothing. scale
// (n): for j in low..igh the scaling factor of row and column j, outside
// the index exchanged with j (as a double).
void BALANC(int nm, int n, double* ap, int& low, int& igh, double* scale) {
  const Mat a{ap, nm};
  const double radix = 16.0;
  const double b2 = radix * radix;
  int k = 1;
  int l = n;

  auto exchange = [&](int j, int m) {
    scale[m - 1] = j;
    if (j == m) return;
    for (int i = 1; i <= l; ++i) std::swap(a(i, j), a(i, m));
    for (int i = k; i <= n; ++i) std::swap(a(j, i), a(m, i));
  };

  // Rows isolating an eigenvalue, pushed down.
  bool found = true;
  while (found) {
    found = false;
    for (int j = l; j >= 1; --j) {
      bool isolated = true;
      for (int i = 1; i <= l; ++i) {
        if (i == j) continue;
        if (a(j, i) != 0.0) {
          isolated = false;
          break;
        }
      }
      if (!isolated) continue;
      exchange(j, l);
      if (l == 1) {
        low = k;
        igh = l;
        return;
      }
      --l;
      found = true;
      break;
    }
  }
  // Columns isolating an eigenvalue, pushed left.
  found = true;
  while (found) {
    found = false;
    for (int j = k; j <= l; ++j) {
      bool isolated = true;
      for (int i = k; i <= l; ++i) {
        if (i == j) continue;
        if (a(i, j) != 0.0) {
          isolated = false;
          break;
        }
      }
      if (!isolated) continue;
      exchange(j, k);
      ++k;
      found = true;
      break;
    }
  }
  // Balance the submatrix in rows k..l.
  for (int i = k; i <= l; ++i) scale[i - 1] = 1.0;
  bool noconv = true;
  while (noconv) {
    noconv = false;
    for (int i = k; i <= l; ++i) {
      double c = 0.0;
      double r = 0.0;
      for (int j = k; j <= l; ++j) {
        if (j == i) continue;
        c += std::fabs(a(j, i));
        r += std::fabs(a(i, j));
      }
      // Guard against a zero c or r due to underflow.
      if (c == 0.0 || r == 0.0) continue;
      double g = r / radix;
      double f = 1.0;
      const double s = c + r;
      while (c < g) {
        f *= radix;
        c *= b2;
      }
      g = r * radix;
      while (c >= g) {
        f /= radix;
        c /= b2;
      }
      if ((c + r) / f < 0.95 * s) {
        g = 1.0 / f;
        scale[i - 1] *= f;
        noconv = true;
        for (int j = k; j <= n; ++j) a(i, j) *= g;
        for (int j = 1; j <= l; ++j) a(j, i) *= f;
      }
    }
  }
  low = k;
  igh = l;
}

// ELMHES: reduces rows and columns low..igh of a to upper Hessenberg form by
// stabilised elementary similarities; the multipliers stay below the
// sub-diagonal and intr (n) records the interchanges, intr(m) = the row
// exchanged with row m.
void ELMHES(int nm, int n, int low, int igh, double* ap, int* intr) {
  const Mat a{ap, nm};
  const int la = igh - 1;
  const int kp1 = low + 1;
  for (int m = kp1; m <= la; ++m) {
    stop_point();
    const int mm1 = m - 1;
    double x = 0.0;
    int i = m;
    for (int j = m; j <= igh; ++j) {
      if (std::fabs(a(j, mm1)) <= std::fabs(x)) continue;
      x = a(j, mm1);
      i = j;
    }
    intr[m - 1] = i;
    if (i != m) {
      for (int j = mm1; j <= n; ++j) std::swap(a(i, j), a(m, j));
      for (int j = 1; j <= igh; ++j) std::swap(a(j, i), a(j, m));
    }
    if (x == 0.0) continue;
    for (int ii = m + 1; ii <= igh; ++ii) {
      double y = a(ii, mm1);
      if (y == 0.0) continue;
      y /= x;
      a(ii, mm1) = y;
      for (int j = m; j <= n; ++j) a(ii, j) -= y * a(m, j);
      for (int j = 1; j <= igh; ++j) a(j, m) += y * a(j, ii);
    }
  }
}

// ELTRAN: z (nm x n) = the accumulated transformation of ELMHES.
void ELTRAN(int nm, int n, int low, int igh, const double* ap, const int* intr, double* zp) {
  const Mat a{const_cast<double*>(ap), nm};
  const Mat z{zp, nm};
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) z(i, j) = 0.0;
    z(j, j) = 1.0;
  }
  for (int mp = igh - 1; mp >= low + 1; --mp) {
    stop_point();
    for (int i = mp + 1; i <= igh; ++i) z(i, mp) = a(i, mp - 1);
    const int i = intr[mp - 1];
    if (i == mp) continue;
    for (int j = mp; j <= igh; ++j) {
      z(mp, j) = z(i, j);
      z(i, j) = 0.0;
    }
    z(i, mp) = 1.0;
  }
}

namespace {

// The QR iteration shared by HQR (vectors = false: transformations kept to
// the active block) and HQR2 (vectors = true: whole rows and columns, and
// accumulated into z). Returns ierr.
int hqr_iteration(int nm, int n, int low, int igh, double* hp, double* wr, double* wi, double* zp,
                  bool vectors, double& norm) {
  const Mat h{hp, nm};
  const Mat z{zp, nm};
  norm = 0.0;
  int k = 1;
  // Roots isolated by BALANC, and the norm of the Hessenberg part.
  for (int i = 1; i <= n; ++i) {
    for (int j = k; j <= n; ++j) norm += std::fabs(h(i, j));
    k = i;
    if (i >= low && i <= igh) continue;
    wr[i - 1] = h(i, i);
    wi[i - 1] = 0.0;
  }
  int en = igh;
  double t = 0.0;
  int itn = 30 * n;
  double p = 0, q = 0, r = 0, s = 0, w = 0, x = 0, y = 0, zz = 0;

  while (en >= low) {
    int its = 0;
    const int na = en - 1;
    const int enm2 = na - 1;
    for (;;) {
      stop_point();
      // A single small sub-diagonal element.
      int l = low;
      for (int ll = low; ll <= en; ++ll) {
        l = en + low - ll;
        if (l == low) break;
        s = std::fabs(h(l - 1, l - 1)) + std::fabs(h(l, l));
        if (s == 0.0) s = norm;
        const double tst1 = s;
        const double tst2 = tst1 + std::fabs(h(l, l - 1));
        if (tst2 == tst1) break;
      }
      x = h(en, en);
      if (l == en) {
        // One root found.
        if (vectors) h(en, en) = x + t;
        wr[en - 1] = x + t;
        wi[en - 1] = 0.0;
        en = na;
        break;
      }
      y = h(na, na);
      w = h(en, na) * h(na, en);
      if (l == na) {
        // Two roots found.
        p = (y - x) / 2.0;
        q = p * p + w;
        zz = std::sqrt(std::fabs(q));
        if (vectors) {
          h(en, en) = x + t;
          x = h(en, en);
          h(na, na) = y + t;
        } else {
          x = x + t;
        }
        if (q >= 0.0) {
          // A real pair.
          zz = p + std::copysign(zz, p);
          wr[na - 1] = x + zz;
          wr[en - 1] = wr[na - 1];
          if (zz != 0.0) wr[en - 1] = x - w / zz;
          wi[na - 1] = 0.0;
          wi[en - 1] = 0.0;
          if (vectors) {
            x = h(en, na);
            s = std::fabs(x) + std::fabs(zz);
            p = x / s;
            q = zz / s;
            r = std::sqrt(p * p + q * q);
            p = p / r;
            q = q / r;
            for (int j = na; j <= n; ++j) {
              zz = h(na, j);
              h(na, j) = q * zz + p * h(en, j);
              h(en, j) = q * h(en, j) - p * zz;
            }
            for (int i = 1; i <= en; ++i) {
              zz = h(i, na);
              h(i, na) = q * zz + p * h(i, en);
              h(i, en) = q * h(i, en) - p * zz;
            }
            for (int i = low; i <= igh; ++i) {
              zz = z(i, na);
              z(i, na) = q * zz + p * z(i, en);
              z(i, en) = q * z(i, en) - p * zz;
            }
          }
        } else {
          // A complex pair.
          wr[na - 1] = x + p;
          wr[en - 1] = x + p;
          wi[na - 1] = zz;
          wi[en - 1] = -zz;
        }
        en = enm2;
        break;
      }
      if (itn == 0) return en;
      if (its == 10 || its == 20) {
        // Exceptional shift.
        t += x;
        for (int i = low; i <= en; ++i) h(i, i) -= x;
        s = std::fabs(h(en, na)) + std::fabs(h(na, enm2));
        x = 0.75 * s;
        y = x;
        w = -0.4375 * s * s;
      }
      ++its;
      --itn;
      // Two consecutive small sub-diagonal elements.
      int m = l;
      for (int mm = l; mm <= enm2; ++mm) {
        m = enm2 + l - mm;
        zz = h(m, m);
        r = x - zz;
        s = y - zz;
        p = (r * s - w) / h(m + 1, m) + h(m, m + 1);
        q = h(m + 1, m + 1) - zz - r - s;
        r = h(m + 2, m + 1);
        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
        p = p / s;
        q = q / s;
        r = r / s;
        if (m == l) break;
        const double tst1 =
            std::fabs(p) * (std::fabs(h(m - 1, m - 1)) + std::fabs(zz) + std::fabs(h(m + 1, m + 1)));
        const double tst2 = tst1 + std::fabs(h(m, m - 1)) * (std::fabs(q) + std::fabs(r));
        if (tst2 == tst1) break;
      }
      const int mp2 = m + 2;
      for (int i = mp2; i <= en; ++i) {
        h(i, i - 2) = 0.0;
        if (i == mp2) continue;
        h(i, i - 3) = 0.0;
      }
      // Double QR step on rows l..en and columns m..en.
      const int jcol = vectors ? n : en;
      for (int kk = m; kk <= na; ++kk) {
        const bool notlas = kk != na;
        if (kk != m) {
          p = h(kk, kk - 1);
          q = h(kk + 1, kk - 1);
          r = 0.0;
          if (notlas) r = h(kk + 2, kk - 1);
          x = std::fabs(p) + std::fabs(q) + std::fabs(r);
          if (x == 0.0) continue;
          p = p / x;
          q = q / x;
          r = r / x;
        }
        s = std::copysign(std::sqrt(p * p + q * q + r * r), p);
        if (kk != m)
          h(kk, kk - 1) = -s * x;
        else if (l != m)
          h(kk, kk - 1) = -h(kk, kk - 1);
        p = p + s;
        x = p / s;
        y = q / s;
        zz = r / s;
        q = q / p;
        r = r / p;
        const int irow0 = vectors ? 1 : l;
        const int jmax = std::min(en, kk + 3);
        if (!notlas) {
          for (int j = kk; j <= jcol; ++j) {
            p = h(kk, j) + q * h(kk + 1, j);
            h(kk, j) = h(kk, j) - p * x;
            h(kk + 1, j) = h(kk + 1, j) - p * y;
          }
          for (int i = irow0; i <= jmax; ++i) {
            p = x * h(i, kk) + y * h(i, kk + 1);
            h(i, kk) = h(i, kk) - p;
            h(i, kk + 1) = h(i, kk + 1) - p * q;
          }
          if (vectors)
            for (int i = low; i <= igh; ++i) {
              p = x * z(i, kk) + y * z(i, kk + 1);
              z(i, kk) = z(i, kk) - p;
              z(i, kk + 1) = z(i, kk + 1) - p * q;
            }
        } else {
          for (int j = kk; j <= jcol; ++j) {
            p = h(kk, j) + q * h(kk + 1, j) + r * h(kk + 2, j);
            h(kk, j) = h(kk, j) - p * x;
            h(kk + 1, j) = h(kk + 1, j) - p * y;
            h(kk + 2, j) = h(kk + 2, j) - p * zz;
          }
          for (int i = irow0; i <= jmax; ++i) {
            p = x * h(i, kk) + y * h(i, kk + 1) + zz * h(i, kk + 2);
            h(i, kk) = h(i, kk) - p;
            h(i, kk + 1) = h(i, kk + 1) - p * q;
            h(i, kk + 2) = h(i, kk + 2) - p * r;
          }
          if (vectors)
            for (int i = low; i <= igh; ++i) {
              p = x * z(i, kk) + y * z(i, kk + 1) + zz * z(i, kk + 2);
              z(i, kk) = z(i, kk) - p;
              z(i, kk + 1) = z(i, kk + 1) - p * q;
              z(i, kk + 2) = z(i, kk + 2) - p * r;
            }
        }
      }
    }
  }
  return 0;
}

}  // namespace

// HQR: eigenvalues (wr, wi) of the upper Hessenberg matrix h (destroyed) by
// the double-shift QR method, one budget of 30n iterations for the whole
// matrix. ierr = j when the budget ran out while the j-th eigenvalue was
// sought (places j+1..n are then correct).
void HQR(int nm, int n, int low, int igh, double* h, double* wr, double* wi, int& ierr) {
  double norm = 0.0;
  ierr = hqr_iteration(nm, n, low, igh, h, wr, wi, nullptr, false, norm);
}

// HQR2: eigenvalues and eigenvectors of the Hessenberg matrix h (destroyed);
// z holds ELTRAN's transformation on entry and the (unnormalised) vectors
// on return: a real eigenvalue j has its vector in column j, a complex pair
// j, j+1 (wi(j) > 0) the real and imaginary parts of j's vector in columns
// j and j+1. ierr as for HQR (no vectors are then formed).
void HQR2(int nm, int n, int low, int igh, double* hp, double* wr, double* wi, double* zp, int& ierr) {
  double norm = 0.0;
  ierr = hqr_iteration(nm, n, low, igh, hp, wr, wi, zp, true, norm);
  if (ierr != 0) return;
  if (norm == 0.0) return;
  const Mat h{hp, nm};
  const Mat z{zp, nm};
  double p = 0, q = 0, r = 0, s = 0, t = 0, w = 0, x = 0, y = 0, zz = 0, ra = 0, sa = 0, vr = 0, vi = 0;
  // Back-substitution for the vectors of the upper triangular form.
  for (int en = n; en >= 1; --en) {
    stop_point();
    p = wr[en - 1];
    q = wi[en - 1];
    const int na = en - 1;
    if (q > 0.0) continue;
    if (q == 0.0) {
      // A real vector.
      int m = en;
      h(en, en) = 1.0;
      if (na == 0) continue;
      for (int i = en - 1; i >= 1; --i) {
        w = h(i, i) - p;
        r = 0.0;
        for (int j = m; j <= en; ++j) r += h(i, j) * h(j, en);
        if (wi[i - 1] < 0.0) {
          zz = w;
          s = r;
          continue;
        }
        m = i;
        if (wi[i - 1] == 0.0) {
          t = w;
          if (t == 0.0) {
            const double tst1 = norm;
            t = tst1;
            do {
              t = 0.01 * t;
            } while (norm + t > tst1);
          }
          h(i, en) = -r / t;
        } else {
          // Solve the real equations of a 2 x 2 block.
          x = h(i, i + 1);
          y = h(i + 1, i);
          q = (wr[i - 1] - p) * (wr[i - 1] - p) + wi[i - 1] * wi[i - 1];
          t = (x * s - zz * r) / q;
          h(i, en) = t;
          if (std::fabs(x) > std::fabs(zz))
            h(i + 1, en) = (-r - w * t) / x;
          else
            h(i + 1, en) = (-s - y * t) / zz;
        }
        // Overflow control.
        t = std::fabs(h(i, en));
        if (t == 0.0) continue;
        if (t + 1.0 / t > t) continue;
        for (int j = i; j <= en; ++j) h(j, en) = h(j, en) / t;
      }
    } else {
      // A complex vector, at the pair's second member; the last component
      // is chosen imaginary so that the vector matrix is triangular.
      int m = na;
      if (std::fabs(h(en, na)) > std::fabs(h(na, en))) {
        h(na, na) = q / h(en, na);
        h(na, en) = -(h(en, en) - p) / h(en, na);
      } else {
        double cr = 0, ci = 0;
        CDIV(0.0, -h(na, en), h(na, na) - p, q, cr, ci);
        h(na, na) = cr;
        h(na, en) = ci;
      }
      h(en, na) = 0.0;
      h(en, en) = 1.0;
      const int enm2 = na - 1;
      if (enm2 == 0) continue;
      for (int i = na - 1; i >= 1; --i) {
        w = h(i, i) - p;
        ra = 0.0;
        sa = 0.0;
        for (int j = m; j <= en; ++j) {
          ra += h(i, j) * h(j, na);
          sa += h(i, j) * h(j, en);
        }
        if (wi[i - 1] < 0.0) {
          zz = w;
          r = ra;
          s = sa;
          continue;
        }
        m = i;
        if (wi[i - 1] == 0.0) {
          double cr = 0, ci = 0;
          CDIV(-ra, -sa, w, q, cr, ci);
          h(i, na) = cr;
          h(i, en) = ci;
        } else {
          // Solve the complex equations of a 2 x 2 block.
          x = h(i, i + 1);
          y = h(i + 1, i);
          vr = (wr[i - 1] - p) * (wr[i - 1] - p) + wi[i - 1] * wi[i - 1] - q * q;
          vi = (wr[i - 1] - p) * 2.0 * q;
          if (vr == 0.0 && vi == 0.0) {
            const double tst1 =
                norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(zz));
            vr = tst1;
            do {
              vr = 0.01 * vr;
            } while (tst1 + vr > tst1);
          }
          double cr = 0, ci = 0;
          CDIV(x * r - zz * ra + q * sa, x * s - zz * sa - q * ra, vr, vi, cr, ci);
          h(i, na) = cr;
          h(i, en) = ci;
          if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
            h(i + 1, na) = (-ra - w * h(i, na) + q * h(i, en)) / x;
            h(i + 1, en) = (-sa - w * h(i, en) - q * h(i, na)) / x;
          } else {
            CDIV(-r - y * h(i, na), -s - y * h(i, en), zz, q, cr, ci);
            h(i + 1, na) = cr;
            h(i + 1, en) = ci;
          }
        }
        // Overflow control.
        t = std::fmax(std::fabs(h(i, na)), std::fabs(h(i, en)));
        if (t == 0.0) continue;
        if (t + 1.0 / t > t) continue;
        for (int j = i; j <= en; ++j) {
          h(j, na) = h(j, na) / t;
          h(j, en) = h(j, en) / t;
        }
      }
    }
  }
  // Vectors of isolated roots.
  for (int i = 1; i <= n; ++i) {
    if (i >= low && i <= igh) continue;
    for (int j = i; j <= n; ++j) z(i, j) = h(i, j);
  }
  // Multiply by the transformation matrix to give the vectors of the
  // original matrix.
  for (int j = n; j >= low; --j) {
    stop_point();
    const int m = std::min(j, igh);
    for (int i = low; i <= igh; ++i) {
      zz = 0.0;
      for (int kk = low; kk <= m; ++kk) zz += z(i, kk) * h(kk, j);
      z(i, j) = zz;
    }
  }
}

// BALBAK: undoes BALANC on columns 1..m of z (nm x n): rows low..igh are
// scaled back, then the recorded interchanges are undone.
void BALBAK(int nm, int n, int low, int igh, const double* scale, int m, double* zp) {
  if (m == 0) return;
  const Mat z{zp, nm};
  if (igh != low)
    for (int i = low; i <= igh; ++i) {
      const double s = scale[i - 1];
      for (int j = 1; j <= m; ++j) z(i, j) *= s;
    }
  for (int ii = 1; ii <= n; ++ii) {
    int i = ii;
    if (i >= low && i <= igh) continue;
    if (i < low) i = low - ii;
    const int k = static_cast<int>(scale[i - 1]);
    if (k == i) continue;
    for (int j = 1; j <= m; ++j) std::swap(z(i, j), z(k, j));
  }
}

// EIGREL: all eigenvalues (wr, wi) and on request (matz not 0) the
// eigenvectors (z, nm x n) of the real general matrix a (nm x n; destroyed).
//   iv1 (n integers), fv1 (n doubles): work (ELMHES's interchanges and
//     BALANC's record).
//   ierr: 0; 10n when n > nm (nothing written); j when the QR budget ran out
//     at the j-th eigenvalue (no vectors are then formed); n when an
//     element of a is not finite (wr and wi are then NaN).
void EIGREL(int nm, int n, double* a, double* wr, double* wi, int matz, double* z, int* iv1, double* fv1,
            int& ierr) {
  if (n > nm) {
    ierr = 10 * n;
    return;
  }
  const Mat am{a, nm};
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (!std::isfinite(am(i, j))) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int k = 0; k < n; ++k) wr[k] = wi[k] = nan;
        ierr = n;
        return;
      }
  int low = 0, igh = 0;
  BALANC(nm, n, a, low, igh, fv1);
  ELMHES(nm, n, low, igh, a, iv1);
  if (matz == 0) {
    HQR(nm, n, low, igh, a, wr, wi, ierr);
    return;
  }
  ELTRAN(nm, n, low, igh, a, iv1, z);
  HQR2(nm, n, low, igh, a, wr, wi, z, ierr);
  if (ierr == 0) BALBAK(nm, n, low, igh, fv1, n, z);
}

}  // namespace zav
