// Residual-based test statistics (NEVITT, NEVITTG, NEVITTR, RDUCDT,
// YUANTEE). See residual_tests.h.
#include "robust/residual_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "robust/dense_blocks.h"

namespace zav {

namespace {

using dense::packed_size;

// The record of one group on the scratch unit, as NEVITTG writes it.
struct GroupRecord {
  // The length of each part follows from d and the caller's c, which the record does not hold.
  // With d = 2 and c = 1 the parts have 3, 2, 1, 2 and 1 doubles.
  int d = 0;
  std::vector<double> H, B, S, u, t;
};

// Copies the bytes as they lie in memory, with no padding between parts, so read_record can step
// through them by size alone. A size of 0 adds nothing.
void append(std::vector<unsigned char>& bytes, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

// c must be the value NEVITTG wrote with. The result is false at the end of the file as well as
// for a record of another length, and either ends the reading loop of NEVITTR.
bool read_record(Run& run, int unit, int c, GroupRecord& g) {
  std::vector<unsigned char> bytes;
  if (!run.units.read_unformatted(unit, bytes) || bytes.size() < 2 * sizeof(std::int32_t)) return false;
  std::int32_t head[2];
  std::memcpy(head, bytes.data(), sizeof head);
  // Only d is taken from the head; the packed length beside it is worked out again from d below.
  g.d = head[0];
  const std::size_t d = static_cast<std::size_t>(g.d), cc = static_cast<std::size_t>(c);
  const std::size_t sizes[] = {packed_size(g.d), cc * d, packed_size(c), d, cc};
  std::vector<double>* parts[] = {&g.H, &g.B, &g.S, &g.u, &g.t};
  // Both counts start behind the 8 bytes of the head. With d = 2 and c = 1 the total is 8 + 9 * 8
  // = 80 bytes.
  std::size_t at = sizeof head, total = at;
  for (std::size_t k : sizes) total += k * sizeof(double);
  // The whole length is compared before the first copy, so a record written with another c is
  // refused and no part is filled.
  if (bytes.size() != total) return false;
  for (int k = 0; k < 5; ++k) {
    parts[k]->resize(sizes[k]);
    // A group without degrees of freedom has empty parts.
    if (sizes[k] > 0) std::memcpy(parts[k]->data(), bytes.data() + at, sizes[k] * sizeof(double));
    at += sizes[k] * sizeof(double);
  }
  return true;
}

// The unit is the caller's own variable: set to -9, it makes NEVITTG return at once for the later
// groups and NEVITTR answer -9.0.
void drop_file(Run& run, int& unit) {
  if (unit > 0) run.units.close(unit, CloseStatus::Delete);
  unit = -9;
}

}  // namespace

void residual_pivoting_note(Run& run, int number) {
  if (!SHOWMSG(run, 3, number)) return;
  report_blank(run);
  report(run, " *** NOTE *** RESIDUAL-BASED STATISTICS CANNOT BE");
  report(run, std::string(14, ' ') + "CALCULATED BECAUSE OF PIVOTING PROBLEMS.");
}

void NEVITT(Run& run, const double* Delta, int ld, int m, int q, const double* e, const double* Gamma,
            double& statistic) {
  const int d = m - q;
  if (q < 1 || d < 1) return;
  // A negative sum can only be the mark of an earlier group's failure, since the terms are
  // quadratic forms in a positive definite inverse. Adding to it would hide the failure.
  if (run.IGROUP >= 2 && statistic < 0.0) return;
  if (run.IGROUP <= 1) statistic = 0.0;
  // The left singular vectors of Delta; the last d span its complement.
  std::vector<double> X(static_cast<std::size_t>(m) * q);
  // DSVDC destroys the matrix it decomposes, so it works on a copy, which also closes the gap
  // between m and ld.
  for (int j = 0; j < q; ++j)
    std::copy(Delta + static_cast<long>(j) * ld, Delta + static_cast<long>(j) * ld + m,
              X.begin() + static_cast<long>(j) * m);
  std::vector<double> sv(static_cast<std::size_t>(std::min(m + 1, q))), ev(static_cast<std::size_t>(q)),
      U(static_cast<std::size_t>(m) * m), work(static_cast<std::size_t>(m));
  int info = 0;
  // Job 10 asks for all m left singular vectors and no right ones. The full m x m U is needed
  // because the complement lies in the columns after the first q.
  DSVDC(X.data(), m, m, q, sv.data(), ev.data(), U.data(), m, nullptr, 1, work.data(), 10, info);
  if (info > q) {
    statistic = -9.0;
    return;
  }
  // With m = 6 and q = 4 this skips 24 elements, leaving columns 5 and 6. Singular values come in
  // descending order, so these columns are orthogonal to Delta even when its rank is below q.
  const double* Qc = U.data() + static_cast<long>(q) * m;
  std::vector<double> P(static_cast<std::size_t>(d) * (d + 1) / 2);
  ATBA(Qc, Gamma, P.data(), d, m, 0, 0);
  std::vector<int> ipv(static_cast<std::size_t>(d));
  std::vector<double> w1(static_cast<std::size_t>(d)), w2(static_cast<std::size_t>(d));
  double logdet = 0.0, det = 0.0;
  int code = 0;
  // The inverse replaces P in place; the quadratic form below reads it from there.
  INVSYM(run, d, P.data(), {ipv.data(), w1.data(), w2.data()}, 1.0e-6f, -1, "RES_TEST", logdet, det, code);
  // A P that is not positive definite (a pairwise Gamma can be indefinite)
  // gives a quadratic form that is no chi-square: no statistic, as for a
  // singular one; the inversion's warning says why.
  if (code != 0) {
    statistic = -9.0;
    return;
  }
  std::vector<double> f(static_cast<std::size_t>(d), 0.0);
  // Taking e along Qc drops the part of the residuals that a change of the parameters could absorb
  // to first order.
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < m; ++i) f[j] += e[i] * Qc[static_cast<long>(j) * m + i];
  const double t = (run.BWVARS.NCASES - 1.0) * QFORM(f.data(), P.data(), d);
  // A value that is not finite replaces the whole sum, not just this group's term, so the groups
  // that follow see the failure.
  statistic = std::isfinite(t) ? statistic + t : -9.0;
}

void NEVITTG(Run& run, const DerivativeColumns& derivatives, int& unit, int c, const float* C, int ldc,
             const double* e, const double* Gamma, const double* Q, double weight_scale) {
  const double* Delta = derivatives.Delta;
  const int ld = derivatives.ld, m = derivatives.m, q = derivatives.q;
  const int d = m - q;
  if (q < 1 || d < 0) return;
  if (run.IGROUP <= 1) {
    unit = run.IOUNIT.save_files;
    run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  } else if (unit < 0) {
    return;
  }
  // V = Delta (Delta'Delta)^-1 C.
  std::vector<double> DtD(packed_size(q)), DtDinv;
  MLPTRS(Delta, Delta, DtD.data(), m, q, ld);
  if (dense::invert_packed(run, DtD.data(), q, "RESTSTG1", DtDinv) != 0) {
    drop_file(run, unit);
    return;
  }
  std::vector<double> DC(static_cast<std::size_t>(q) * c), V(static_cast<std::size_t>(m) * c);
  MLPSFR(q, ldc, c, DtDinv.data(), C, DC.data());
  // For parameter changes x_g that keep the constraints, the sum of C_g'x_g is 0. As V_g'Delta_g =
  // C_g', the sum of V_g'Delta_g x_g is 0 too, so the stacked V is orthogonal to every permitted
  // change of the moments.
  MTXP(ProductShape{m, q, c}, Delta, DC.data(), V.data(), StorageDimensions{ld, q, q, c, m, c});
  const double share = 2.0 * weight_scale;
  std::vector<double> u(static_cast<std::size_t>(d)), t(static_cast<std::size_t>(c));
  // u and t are not divided by the share: the scaling belongs to the covariance blocks H0, B and
  // S, all three by the same factor.
  for (int j = 0; j < d; ++j) u[j] = blas::ddot(m, Q + static_cast<long>(j) * m, 1, e, 1);
  for (int j = 0; j < c; ++j) t[j] = blas::ddot(m, V.data() + static_cast<long>(j) * m, 1, e, 1);
  std::vector<double> H0(packed_size(d)), GQ(static_cast<std::size_t>(m) * d),
      B(static_cast<std::size_t>(c) * d), S(packed_size(c)), H;
  if (d > 0) {
    ATBA(Q, Gamma, H0.data(), d, m, 0, 0);
    MLPSFL(m, d, Gamma, Q, GQ.data());
    MLTRFF(V.data(), GQ.data(), B.data(), m, c, d);
  }
  ATBA(V.data(), Gamma, S.data(), c, m, 0, 0);
  for (double& x : H0) x /= share;
  for (double& x : B) x /= share;
  for (double& x : S) x /= share;
  // For d = 0 the inversion is skipped and H stays empty, so the record holds just the head, S and
  // t.
  if (d > 0 && dense::invert_packed(run, H0.data(), d, "RESTSTG2", H) != 0) {
    drop_file(run, unit);
    return;
  }
  std::vector<unsigned char> bytes;
  const std::int32_t head[2] = {d, static_cast<std::int32_t>(packed_size(d))};
  append(bytes, head, sizeof head);
  // The order H, B, S, u, t is the one read_record expects; a change here must be made there as
  // well.
  append(bytes, H.data(), H.size() * sizeof(double));
  append(bytes, B.data(), B.size() * sizeof(double));
  append(bytes, S.data(), S.size() * sizeof(double));
  append(bytes, u.data(), u.size() * sizeof(double));
  append(bytes, t.data(), t.size() * sizeof(double));
  if (!run.units.write_unformatted(unit, bytes.data(), bytes.size()).ok) drop_file(run, unit);
}

void NEVITTR(Run& run, int& unit, int c, double n, double& statistic, std::vector<double>* inverse) {
  if (unit < 1) {
    statistic = -9.0;
    return;
  }
  // First pass: Ssum and G = [B_1 H_1 ...] (c x D).
  run.units.rewind(unit);
  std::vector<double> Ssum(packed_size(c), 0.0), G;
  std::vector<int> dims;
  GroupRecord g;
  bool readable = true;
  while (read_record(run, unit, c, g)) {
    const dense::Dense H = dense::full(g.H.data(), g.d);
    dense::Dense B(c, g.d);
    // B is stored by columns of length c, which lets the groups' products B H be appended to G one
    // after another and read as one c x D matrix.
    B.v = g.B;
    const dense::Dense BH = dense::product(B, H);
    for (int i = 0; i < c; ++i)
      for (int j = 0; j <= i; ++j) {
        double bhb = 0.0;
        for (int k = 0; k < g.d; ++k) bhb += BH(i, k) * B(j, k);
        // Only the lower triangle is summed. A group with d = 0 has no B H B' to take off and adds
        // its S whole.
        Ssum[dense::pa(i, j)] += g.S[dense::pa(i, j)] - bhb;
      }
    G.insert(G.end(), BH.v.begin(), BH.v.end());
    // The sizes are kept because D must be known before M can be laid out, and they bound the
    // second pass.
    dims.push_back(g.d);
  }
  std::vector<double> Sinv;
  if (dims.empty() || c < 1 || dense::invert_packed(run, Ssum.data(), c, "RES_TEST", Sinv) != 0)
    readable = false;
  if (!readable) {
    statistic = -9.0;
    drop_file(run, unit);
    return;
  }
  int D = 0;
  for (int k : dims) D += k;
  // Two groups with d = 3 and d = 2 under c = 2 give order 7: rows 0 to 2, rows 3 to 4, then rows
  // 5 and 6 for the constraints.
  const int order = D + c;
  std::vector<double> M(packed_size(order), 0.0);
  const dense::Dense Si = dense::full(Sinv.data(), c);
  dense::Dense Gm(c, D);
  Gm.v = G;
  const dense::Dense SiG = dense::product(Si, Gm);  // c x D
  for (int i = 0; i < c; ++i)
    for (int j = 0; j <= i; ++j) M[dense::pa(D + i, D + j)] = Si(i, j);
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < D; ++i) M[dense::pa(D + j, i)] = -SiG(j, i);
  // This block is full across groups: the shared constraints tie their residuals together although
  // each H stands on its own diagonal block.
  for (int i = 0; i < D; ++i)
    for (int j = 0; j <= i; ++j) {
      double x = 0.0;
      for (int k = 0; k < c; ++k) x += Gm(k, i) * SiG(k, j);
      M[dense::pa(i, j)] = x;
    }
  // Second pass: each group's H on its diagonal block, and v.
  run.units.rewind(unit);
  std::vector<double> v(static_cast<std::size_t>(order), 0.0);
  int at = 0;
  for (std::size_t k = 0; k < dims.size() && read_record(run, unit, c, g); ++k) {
    for (int i = 0; i < g.d; ++i) {
      // Added, not assigned, because G'Ssum^-1 G already fills these places.
      for (int j = 0; j <= i; ++j) M[dense::pa(at + i, at + j)] += g.H[dense::pa(i, j)];
      v[at + i] = g.u[i];
    }
    // The constraint part of v is one sum over the groups, while each u has its own stretch
    // starting at `at`.
    for (int j = 0; j < c; ++j) v[D + j] += g.t[j];
    at += g.d;
  }
  statistic = n * QFORM(v.data(), M.data(), order);
  if (inverse != nullptr) *inverse = M;
  drop_file(run, unit);
}

void RDUCDT(Run& run, const std::vector<ReducedGroup>& groups, int r, const double* DeltaR, int ld,
            const double* e, double n, double& statistic) {
  int total = 0;
  for (const ReducedGroup& g : groups) total += g.m;
  // X = stacked w_g V_g Delta_g, J = Delta'X.
  std::vector<double> X(static_cast<std::size_t>(total) * r, 0.0), J(packed_size(r), 0.0),
      part(packed_size(r));
  std::vector<double> Dg, Xg;
  int row = 0;
  for (const ReducedGroup& g : groups) {
    // With n = 300, groups of 101 and 201 cases get the weights 1/3 and 2/3.
    const double w = (g.cases - 1.0) / n;
    Dg.assign(static_cast<std::size_t>(g.m) * r, 0.0);
    for (int j = 0; j < r; ++j)
      for (int i = 0; i < g.m; ++i)
        Dg[static_cast<std::size_t>(j) * g.m + i] = DeltaR[static_cast<long>(j) * ld + row + i];
    Xg.assign(Dg.size(), 0.0);
    MLPSFL(g.m, r, g.V, Dg.data(), Xg.data());
    for (double& x : Xg) x *= w;
    MLPTRS(Dg.data(), Xg.data(), part.data(), g.m, r, g.m);
    // J must be summed over all groups before it is inverted, since the r parameters are common to
    // them; hence the separate loop for R below.
    for (std::size_t k = 0; k < J.size(); ++k) J[k] += part[k];
    for (int j = 0; j < r; ++j)
      std::copy(Xg.begin() + static_cast<long>(j) * g.m, Xg.begin() + static_cast<long>(j + 1) * g.m,
                X.begin() + static_cast<long>(j) * total + row);
    row += g.m;
  }
  std::vector<double> Jinv;
  if (dense::invert_packed(run, J.data(), r, "REDUCED ", Jinv) == 1) {
    if (statistic < 0.0) residual_pivoting_note(run, 67);
    return;
  }
  std::vector<double> R(packed_size(total));
  // The product runs over the stacked X, so it also fills the blocks between groups. The weights
  // are added afterwards on the diagonal blocks alone.
  ABAT(X.data(), Jinv.data(), R.data(), total, r, 0, 0);
  for (double& x : R) x = -x;
  row = 0;
  for (const ReducedGroup& g : groups) {
    const double w = (g.cases - 1.0) / n;
    for (int i = 0; i < g.m; ++i)
      for (int j = 0; j <= i; ++j) R[dense::pa(row + i, row + j)] += w * g.V[dense::pa(i, j)];
    row += g.m;
  }
  statistic = n * QFORM(e, R.data(), total);
}

void YUANTEE(Run& run, const DerivativeColumns& derivatives, const double* V, const double* s,
             const double* sigma, int h, int& status, double& statistic) {
  const double* Delta = derivatives.Delta;
  const int ld = derivatives.ld, total = derivatives.m, q = derivatives.q;
  std::vector<double> I(packed_size(q)), Iinv;
  if (status != 1) {
    // ATBA and MLPSFL are given no leading dimension, so Delta's columns are first packed to
    // length total.
    std::vector<double> D(static_cast<std::size_t>(total) * q);
    for (int j = 0; j < q; ++j)
      std::copy(Delta + static_cast<long>(j) * ld, Delta + static_cast<long>(j) * ld + total,
                D.begin() + static_cast<long>(j) * total);
    ATBA(D.data(), V, I.data(), q, total, 0, 0);
    if (dense::invert_packed(run, I.data(), q, "T_RADF  ", Iinv) == 0) {
      // R = V - V Delta I^-1 Delta'V.
      std::vector<double> VD(static_cast<std::size_t>(total) * q), R(packed_size(total)), e(total);
      MLPSFL(total, q, V, D.data(), VD.data());
      ABAT(VD.data(), Iinv.data(), R.data(), total, q, 0, 0);
      for (std::size_t k = 0; k < R.size(); ++k) R[k] = V[k] - R[k];
      for (int i = 0; i < total; ++i) e[i] = s[i] - sigma[i];
      statistic = h * QFORM(e.data(), R.data(), total);
      return;
    }
    // Reached when the inversion fails; control then falls through to the same warning and -9.0 as
    // a status of 1 on entry.
    status = 1;
  }
  // The gate decides only whether the text is printed; the statistic becomes -9.0 in either case.
  if (SHOWMSG(run, 2, 54)) {
    report(run, " *** WARNING *** YUAN-ZAVEZED RESIDUAL-BASED ADF STATISTIC");
    report(run, std::string(17, ' ') + "CANNOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX.");
  }
  statistic = -9.0;
}

}  // namespace zav
