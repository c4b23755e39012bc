// XPNCON with ADDFRE, PARELT, PARLIM, WRTPAR and REPCON: the SET commands
// of the last group's /CONSTRAINTS expanded into equalities between the
// copies of each parameter in consecutive groups where it is free.
#include "model/cross_group_constraints.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "reader/keyword_tables.h"
#include "reader/reader.h"

namespace zav {

namespace {

// Expands SET statements into chains of equalities between the same parameter in successive
// groups. XPNCON first sorts the statements: SET raises submatrix flags, exemptions become run
// indices through ADDFRE, and the rest are copied to the new list. For each flagged submatrix
// PARLIM then gathers the candidate variables, and WRTPAR follows each pair through the groups,
// using PARELT and locate to find its free parameter. These steps read run.BWVARS, so RECVAR must
// have loaded the right group beforehand.
constexpr const char* kPhiPairs[10] = {"VV", "FV", "FF", "EV", "EF", "EE", "DV", "DF", "DE", "DD"};
constexpr const char* kGammaPairs[8] = {"VV", "VF", "VE", "VD", "FV", "FF", "FE", "FD"};
constexpr const char* kBetaPairs[4] = {"VV", "VF", "FV", "FF"};

int kind_of(char c) { return c == 'V' ? 1 : c == 'F' ? 2 : c == 'E' ? 3 : c == 'D' ? 4 : 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The two kind letters of submatrix k (1-22).
const char* pair_name(int k) {
  // Submatrices 1-10 are phi, 11-18 gamma and 19-22 beta; k = 12 gives kGammaPairs[1], "VF". The
  // numbers computed in locate must agree with this order.
  return k <= 10 ? kPhiPairs[k - 1] : k <= 18 ? kGammaPairs[k - 11] : kBetaPairs[k - 19];
}

int position(const std::int32_t* list, int n, int value) {
  for (int i = 0; i < n; ++i)
    if (list[i] == value) return i + 1;
  return 0;
}

// Kind (1 V, 2 F, 3 E, 4 D) of a position of the current group.
int position_kind(const BWVarsRecord& b, int p, int dependent) {
  // Dependent positions run V then F, independent ones V, F, E, D. With NIV = 2 and NIF = 1,
  // independent position 3 is an F and position 4 an E, if there is one.
  if (dependent == 2) return p <= b.NDV ? 1 : 2;
  if (p <= b.NIV) return 1;
  if (p <= b.NIV + b.NIF) return 2;
  if (p <= b.NIV + b.NIF + b.NE) return 3;
  return 4;
}

// Each earlier group takes a packed phi, a full M by N gamma and a full M by M beta. M = 2 and N =
// 3 add 6 + 6 + 4 = 16 codes.
long code_offset(const Run& run, int group) {
  long off = 0;
  for (int g = 1; g < group; ++g) {
    const std::int32_t* c = run.GroupCounts[g - 1];
    const long M = c[0] + c[1], N = c[2] + c[3] + c[4] + c[5];
    off += N * (N + 1) / 2 + M * N + M * M;
  }
  return off;
}
// VALUES holds fixed values as well as free ones, so both counts are skipped here, while
// free_offset skips the free counts alone.
long value_offset(const Run& run, int group) {
  long off = 0;
  for (int g = 1; g < group; ++g)
    off += run.GroupCounts[g - 1][GC_NFREE - 1] + run.GroupCounts[g - 1][GC_NFIXED - 1];
  return off;
}
int free_offset(const Run& run, int group) {
  int off = 0;
  for (int g = 1; g < group; ++g) off += run.GroupCounts[g - 1][GC_NFREE - 1];
  return off;
}

// A free parameter of the current group g located by PARELT: its
// submatrix, run index and the index of its start value in VALUES; 0 as
// the submatrix when the pair is no free parameter.
struct Located {
  int submatrix = 0;
  int run_index = 0;
  long value_index = 0;
};

// Group g must already be the current one, since the sizes come from run.BWVARS while the offsets
// come from GroupCounts. A pair with a dependent column and an independent row matches no branch
// and comes back as not free.
Located locate(Run& run, int g, const std::int32_t* CODES, int I, int J, int KI, int KJ) {
  const BWVarsRecord& b = run.BWVARS;
  const std::int32_t* isp = CODES + code_offset(run, g);
  const std::int32_t* isg = isp + b.N2;
  const std::int32_t* isb = isg + b.M * b.N;
  const int nphi = b.NFPHI, xphi = b.NXPHI, ngam = b.NFGAM, xgam = b.NXGAM;
  const int ki = position_kind(b, I, KI), kj = position_kind(b, J, KJ);
  Located at;
  std::int32_t code = 0;
  int p = 0;
  long v = 0;
  int sub = 0;
  if (KI == 1 && KJ == 1) {
    // Needs I >= J, which PARELT arranges: an E row with an F column gives 3 + 2 = 5, "EF".
    sub = ki * (ki - 1) / 2 + kj;
    code = isp[I * (I - 1) / 2 + J - 1];
    p = code;
    v = code - 1;
  } else if (KI == 2 && KJ == 1) {
    sub = 4 * ki + kj + 6;
    code = isg[(J - 1) * b.M + I - 1];
    p = nphi + code;
    // Free and fixed values alternate by matrix in VALUES, but p counts free parameters only. With
    // nphi = 4, xphi = 2 and code 3, p is 7 and v is 8.
    v = nphi + xphi + code - 1;
  } else if (KI == 2 && KJ == 2) {
    sub = 2 * ki + kj + 16;
    code = isb[(J - 1) * b.M + I - 1];
    p = nphi + ngam + code;
    v = nphi + xphi + ngam + xgam + code - 1;
  }
  if (code <= 0) return at;
  at.submatrix = sub;
  at.run_index = free_offset(run, g) + p;
  at.value_index = value_offset(run, g) + v;
  return at;
}

// The statement text of a term: "(" g "," X "," Y ")".
std::string term_text(int g, int kx, int nx, int ky, int ny) {
  char buf[40];
  int pos = 0;
  buf[pos++] = '(';
  PUTNUM(g, buf, pos);
  buf[pos++] = ',';
  PUTLAB((kx - 1) * 10000 + nx, buf, pos);
  buf[pos++] = ',';
  PUTLAB((ky - 1) * 10000 + ny, buf, pos);
  buf[pos++] = ')';
  return std::string(buf, static_cast<std::size_t>(pos));
}

// The output list of statements.
struct NewList {
  std::int32_t* lengths;
  char* text;
  int& count;
  int& used;
  int& capacity;
  bool put(std::string_view s) {
    // A negative capacity records that the list overflowed. It makes later calls fail too and
    // stops the loops in XPNCON; the statement that does not fit is not written in part.
    if (capacity < 0 || used + static_cast<int>(s.size()) > capacity) {
      capacity = -1;
      return false;
    }
    std::copy(s.begin(), s.end(), text + used);
    used += static_cast<int>(s.size());
    lengths[count++] = static_cast<std::int32_t>(s.size());
    return true;
  }
};

// ADDFRE: the parameter of the exemption `stmt` in group u goes into
// EXEMPT; a pair that is no free parameter of u is noted.
void ADDFRE(Run& run, const char* stmt, int len, int u, const std::int32_t* lists, const std::int32_t* CODES,
            std::int32_t* EXEMPT, int& NEXEMPT, const char* labels, int nlabels) {
  // pos counts from 1, so 2 is the character after "(". If no digits follow, pos stays there and
  // the first label is read from that place.
  int pos = 2;
  while (pos <= len && is_digit(stmt[pos - 1])) ++pos;
  if (pos > 2) ++pos;  // the "," after the group number
  int kx = 0, nx = 0, ky = 0, ny = 0, t = 0;
  if (u >= 1 && u <= run.NGRDEF) {
    GETLAB(run, labels, nlabels, stmt, len, 7, pos, kx, nx, t);
    // The first label must leave t at -1 and the second at 0. Otherwise a kind is zeroed and the
    // statement ends in the note below, as does one whose group number is out of range.
    if (kx > 0 && t == -1) {
      ++pos;
      GETLAB(run, labels, nlabels, stmt, len, 7, pos, ky, ny, t);
      if (t != 0) ky = 0;
    } else {
      kx = 0;
    }
  }
  Located at;
  if (kx > 0 && ky > 0) {
    RECVAR(run, u, lists, lists ? 1 : 0);
    const int pair[4] = {kx, nx, ky, ny};
    int I = 0, J = 0, KI = 0, KJ = 0, err = 0;
    PARELT(run, pair, I, J, KI, KJ, err);
    if (err == 0) at = locate(run, u, CODES, I, J, KI, KJ);
  }
  if (at.submatrix == 0) {
    report(run, std::string(10, ' ') + std::string(stmt, static_cast<std::size_t>(std::min(len, 80))));
    if (SHOWMSG(run, 3, 102)) report(run, " *** NOTE *** ABOVE PARAMETER IS IGNORED BECAUSE IT IS NOT FREE");
    return;
  }
  // Repeated exemptions are stored once, so NEXEMPT counts distinct parameters.
  if (position(EXEMPT, NEXEMPT, at.run_index) == 0) INSORT(EXEMPT, at.run_index, NEXEMPT);
}

// The state of one element's chain across the groups.
struct Chain {
  // Starts at -1 so that the first free copy brings it to 0 and only sets up the chain; equalities
  // begin with the second copy.
  int counter = -1;
  int previous = 0;     // run index of the previous copy
  std::string pending;  // the previous copy's term and "-"
};

// The parameters left out of the generated equalities: NEXEMPT run
// indices in EXEMPT.
struct ExemptParameters {
  const std::int32_t* EXEMPT = nullptr;
  int NEXEMPT = 0;
};

// WRTPAR: element (r, c) of submatrix k in group g.
void WRTPAR(Run& run, int k, int g, const int pair[4], const std::int32_t* CODES,
            const ExemptParameters& exempt, NewList& out, double* VALUES, Chain& chain, bool& generated) {
  const std::int32_t* EXEMPT = exempt.EXEMPT;
  const int NEXEMPT = exempt.NEXEMPT;
  int I = 0, J = 0, KI = 0, KJ = 0, err = 0;
  PARELT(run, pair, I, J, KI, KJ, err);
  if (err != 0) return;
  const Located at = locate(run, g, CODES, I, J, KI, KJ);
  // A variable may be dependent in one group and independent in another, which moves the pair to a
  // different submatrix. Such a copy is passed over, as is one that is not free.
  if (at.submatrix != k) return;
  // Leaving here keeps the chain as it was, so the copies on either side are still joined: with
  // group 2 exempt, groups 1 and 3 are set equal.
  if (position(EXEMPT, NEXEMPT, at.run_index) != 0) return;
  ++chain.counter;
  const std::string term = term_text(g, pair[0], pair[1], pair[2], pair[3]);
  if (chain.counter > 0) {
    const std::string statement = chain.pending + term + "=0;";
    if (!out.put(statement)) return;
    generated = true;
    report(run, "  " + statement.substr(0, 75));
    write_interface_line(run, std::string_view(statement).substr(0, 75));
    double& start = VALUES[at.value_index];
    // Only a start of exactly 9999 or -9999 is replaced. The new value carries the run index of
    // the previous copy: index 7 gives -10007.
    if (start == 9999.0 || start == -9999.0) start = -10000.0 - chain.previous;
  }
  // The current copy becomes the left side of the next equality, so three groups give 1-2 and 2-3
  // but not 1-3.
  chain.pending = term + "-";
  chain.previous = at.run_index;
}

}  // namespace

void PARELT(Run& run, const int PAIR[4], int& I, int& J, int& KIND_I, int& KIND_J, int& ERR) {
  const BWVarsRecord& b = run.BWVARS;
  ERR = 0;
  int pos[2] = {0, 0}, kind[2] = {0, 0};
  for (int v = 0; v < 2; ++v) {
    const int type = PAIR[2 * v], num = PAIR[2 * v + 1];
    int p = 0;
    // Dependent lists are searched before independent ones. The position found is then shifted
    // past the kinds that precede it, in the order position_kind assumes.
    if (type == 1 && (p = position(b.DVLIST, b.NDV, num)) > 0) {
      pos[v] = p, kind[v] = 2;
    } else if (type == 2 && (p = position(b.DFLIST, b.NDF, num)) > 0) {
      pos[v] = b.NDV + p, kind[v] = 2;
    } else if (type == 1 && (p = position(b.IVLIST, b.NIV, num)) > 0) {
      pos[v] = p, kind[v] = 1;
    } else if (type == 2 && (p = position(b.IFLIST, b.NIF, num)) > 0) {
      pos[v] = b.NIV + p, kind[v] = 1;
    } else if (type == 3 && (p = position(b.ELIST, b.NE, num)) > 0) {
      pos[v] = b.NIV + b.NIF + p, kind[v] = 1;
    } else if (type == 4 && (p = position(b.DLIST, b.ND, num)) > 0) {
      pos[v] = b.NIV + b.NIF + b.NE + p, kind[v] = 1;
    } else {
      ERR = 1;
    }
  }
  I = pos[0], J = pos[1], KIND_I = kind[0], KIND_J = kind[1];
  // Phi is stored as a lower triangle, so (2, 5) becomes (5, 2). Gamma and beta pairs keep their
  // order, because there row and column have different roles.
  if (ERR == 0 && KIND_I == 1 && KIND_J == 1 && I < J) std::swap(I, J);
}

// Takes the union over the groups, whether a variable is dependent or independent, so some pairs
// may not exist in every group; WRTPAR filters those. The last group collected stays in
// run.BWVARS, and callers must reload the one they need.
void PARLIM(Run& run, int K, int NGROUPS, const std::int32_t* lists, int& ROWKIND, std::int32_t* ROWLIST,
            int& NROW, int& COLKIND, std::int32_t* COLLIST, int& NCOL) {
  const char* name = pair_name(K);
  ROWKIND = kind_of(name[0]);
  COLKIND = kind_of(name[1]);
  auto collect = [&](int kind, std::int32_t* list, int& n) {
    n = 0;
    for (int g = 1; g <= NGROUPS; ++g) {
      RECVAR(run, g, lists, lists ? 1 : 0);
      const BWVarsRecord& b = run.BWVARS;
      auto add = [&](const std::int32_t* l, int m) {
        for (int i = 0; i < m; ++i)
          if (position(list, n, l[i]) == 0) INSORT(list, l[i], n);
      };
      if (kind == 1) add(b.DVLIST, b.NDV), add(b.IVLIST, b.NIV);
      if (kind == 2) add(b.DFLIST, b.NDF), add(b.IFLIST, b.NIF);
      if (kind == 3) add(b.ELIST, b.NE);
      if (kind == 4) add(b.DLIST, b.ND);
    }
  };
  collect(ROWKIND, ROWLIST, NROW);
  if (COLKIND == ROWKIND) {
    std::copy(ROWLIST, ROWLIST + NROW, COLLIST);
    NCOL = NROW;
  } else {
    collect(COLKIND, COLLIST, NCOL);
  }
}

void REPCON(int NSTMT, std::int32_t* LENGTHS, char* TEXT, int& NKEPT) {
  NKEPT = 0;
  int from = 0, to = 0;
  for (int s = 0; s < NSTMT; ++s) {
    const int len = LENGTHS[s];
    const char* st = TEXT + from;
    bool drop = len >= 2 && st[0] == 'S' && st[1] == 'E';
    const char* paren = std::find(st, st + len, '(');
    // Without a "(" the search returns the end of the statement, and this bound keeps the next
    // character from being read.
    if (paren + 1 < st + len && is_digit(paren[1])) drop = true;
    if (!drop) {
      std::copy(st, st + len, TEXT + to);  // to <= from: a forward copy is safe
      to += len;
      LENGTHS[NKEPT++] = len;
    }
    from += len;
  }
}

void XPNCON(Run& run, ConstraintStatements& in, GeneratedConstraints& generated_list,
            const std::int32_t* lists, const std::int32_t* CODES, double* VALUES, bool REPLICATED,
            const char* labels, int nlabels) {
  const int NSTMT = in.NSTMT;
  std::int32_t* LENGTHS = in.LENGTHS;
  char* TEXT = in.TEXT;
  int& NKEPT = in.NKEPT;
  std::int32_t *NEWLENGTHS = generated_list.NEWLENGTHS, *EXEMPT = generated_list.EXEMPT;
  char* NEWTEXT = generated_list.NEWTEXT;
  int &NNEW = generated_list.NNEW, &NEWLEN = generated_list.NEWLEN, &CAPACITY = generated_list.CAPACITY;
  int& NEXEMPT = generated_list.NEXEMPT;
  bool& GENERATED = generated_list.GENERATED;
  const int ngroups = run.NGRDEF;
  bool flags[22] = {};
  bool any_set = false;
  int section_errors = 0;
  NNEW = 0;
  NEWLEN = 0;
  NEXEMPT = 0;
  NKEPT = NSTMT;
  NewList out{NEWLENGTHS, NEWTEXT, NNEW, NEWLEN, CAPACITY};

  int start = 0;
  // start is advanced with the old s before s moves on, and continue also passes through this
  // step, so skipped statements still count towards the offset.
  for (int s = 0; s < NSTMT; start += LENGTHS[s], ++s) {
    const char* st = TEXT + start;
    const int len = LENGTHS[s];
    if (len >= 2 && st[0] == kConstraintsKeywords[0][0] && st[1] == kConstraintsKeywords[0][1]) {
      any_set = true;
      int pos = 3;
      while (pos <= len && st[pos - 1] != '=') ++pos;
      if (pos > len) {
        CONERR(run, 1, section_errors, st, len);
        continue;
      }
      ++pos;
      if (pos <= len && st[pos - 1] == '(') ++pos;
      for (;;) {
        // Past the end m is a blank, which fails the letter test below and is reported as error 3.
        // This also catches a trailing comma.
        const char m = pos <= len ? st[pos - 1] : ' ';
        if (m == 'A' && pos + 1 <= len && st[pos] == 'L') {
          std::fill(flags, flags + 22, true);
          break;
        }
        if (m != 'P' && m != 'G' && m != 'B') {
          CONERR(run, 3, section_errors, st, len);
          break;
        }
        const int first = m == 'P' ? 1 : m == 'G' ? 11 : 19, last = m == 'P' ? 10 : m == 'G' ? 18 : 22;
        int found = 0;
        // Since pos counts from 1, st[pos] and st[pos + 1] are the two letters after the matrix
        // letter. "PFV" finds k = 2, while "PVF" matches nothing because phi lists that pair only
        // as "FV".
        for (int k = first; k <= last && pos + 2 <= len; ++k)
          if (st[pos] == pair_name(k)[0] && st[pos + 1] == pair_name(k)[1]) found = k;
        if (found == 0) {
          CONERR(run, m == 'P' ? 4 : m == 'G' ? 5 : 6, section_errors, st, len);
          break;
        }
        flags[found - 1] = true;
        pos += 3;
        if (pos <= len && st[pos - 1] == ',') {
          ++pos;
          continue;
        }
        break;
      }
      continue;
    }
    if (len >= 3 && st[0] == '(' && st[len - 2] == '*') {
      int u = ngroups;
      if (is_digit(st[1])) {
        u = 0;
        // The cap is applied at each digit, so a long number cannot overflow: the largest
        // intermediate value is 1000009.
        for (int p = 2; p <= len && is_digit(st[p - 1]); ++p)
          u = std::min(10 * u + (st[p - 1] - '0'), 100000);
      }
      ADDFRE(run, st, len, u, lists, CODES, EXEMPT, NEXEMPT, labels, nlabels);
      continue;
    }
    // Ordinary statements are copied during this pass and therefore precede the generated ones.
    // Exemptions are gathered in the same pass, so one written after its SET still takes effect.
    if (!out.put(std::string_view(st, static_cast<std::size_t>(len)))) break;
  }

  if (any_set && CAPACITY >= 0) {
    report_blank(run);
    report(run, " ADDITIONAL CONSTRAINTS GENERATED:");
    write_interface_line(run, ">ADDITIONAL CONSTRAINTS GENERATED:");
    write_interface_line(run, "C75" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1");
    bool generated = false;
    std::vector<std::int32_t> rows(kMaxListVariables * 4 + 1), cols(kMaxListVariables * 4 + 1);
    for (int k = 1; k <= 22 && CAPACITY >= 0; ++k) {
      if (!flags[k - 1]) continue;
      int rk = 0, ck = 0, nr = 0, nc = 0;
      PARLIM(run, k, ngroups, lists, rk, rows.data(), nr, ck, cols.data(), nc);
      // These have the same kind on both sides of phi, and PARELT maps (a, b) and (b, a) to one
      // element. Scanning the triangle avoids generating each equality twice: 3 variables give 6
      // pairs, not 9.
      const bool symmetric = k == 1 || k == 3 || k == 6 || k == 10;
      for (int ir = 1; ir <= nr && CAPACITY >= 0; ++ir)
        for (int ic = 1; ic <= (symmetric ? ir : nc) && CAPACITY >= 0; ++ic) {
          const int pair[4] = {rk, rows[ir - 1], ck, cols[ic - 1]};
          Chain chain;
          for (int g = 1; g <= ngroups && CAPACITY >= 0; ++g) {
            RECVAR(run, g, lists, lists ? 1 : 0);
            WRTPAR(run, k, g, pair, CODES, ExemptParameters{EXEMPT, NEXEMPT}, out, VALUES, chain, generated);
          }
        }
    }
    if (generated) GENERATED = true;
    // The message also raises GENERATED, so a later call with the same flag does not print it
    // again.
    if (!generated && CAPACITY >= 0 && !GENERATED) {
      report_blank(run);
      report(run, " SET COMMAND(S) GENERATED NO ADDITIONAL CONSTRAINTS.");
      GENERATED = true;
    }
  }
  // PARLIM and the group loop change the current group, so the last group's record is loaded again
  // before returning.
  RECVAR(run, ngroups, lists, lists ? 1 : 0);

  // Compacts the input in place, which has to wait until the statements have been scanned and
  // copied to the new list.
  if (REPLICATED) REPCON(NSTMT, LENGTHS, TEXT, NKEPT);
}

}  // namespace zav
