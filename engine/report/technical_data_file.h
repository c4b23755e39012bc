// INFOR: the block of one estimation method in the technical data file
// (the /OUTPUT data file, unit IOUNIT.output_data) and the structure file
// beside it; DBLMAT and INTMAT write packed symmetric matrices as full rows.
#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"
#include "report/condition_codes.h"

namespace zav {

// Unit of the structure file (labels and code matrices).
inline constexpr int kStructureUnit = 26;

// What the estimation phase hands INFOR for the current group and method.
// q = NFPHI + NFGAM + NFBET free parameters, p measured variables, p* =
// p(p + 1)/2 moments. Packed matrices are lower triangles by rows.
struct InforArguments {
  int method = 3;                       // base code: 1 LS, 2 GLS, 3 ML, 4 AGLS
  int distribution = 0;                 // 1 elliptical
  bool heterogeneous_kurtosis = false;  // HKGLS, HKRLS
  int robust_kind = 0;                  // 0 none, 1 robust, 2 corrected
  bool skipped = false;                 // the estimation of this loop was skipped
  bool determinant_not_positive = false;
  int group = 1, groups = 1;
  int replication = 1, replications = 1, loop = 1, loops = 1;
  // The estimates in the stored I - B sign of Beta; the gradient, the
  // derivatives and the inverted information matrices with respect to the
  // coefficients B, as the estimation computes them.
  const double* estimates = nullptr;       // q
  const double* gradient = nullptr;        // q (GR)
  const double* S = nullptr;               // packed p x p matrix analysed (CO)
  const double* Sigma = nullptr;           // packed p x p model matrix (SI)
  const double* inverse = nullptr;         // packed q x q inverted information matrix
  const double* robust_inverse = nullptr;  // its robust form; nullptr when none exists
  const double* ls_se = nullptr;           // q standard errors of the LS estimation
  const double* derivatives = nullptr;     // q rows of p* derivatives of the model moments (DE)
  const double* weight = nullptr;          // packed p* x p* weight matrix (WE)
  const double* trace_u = nullptr;         // packed p* x p* matrix U of the trace statistics
  const char* names = nullptr;             // 8 characters per parameter (the zero-variance lines)
  // The standard errors of `inverse` and `robust_inverse` (q each) as the
  // estimation worked them out for this record (technical_standard_errors).
  StandardErrors se, robust_se;
  const std::int32_t* isp = nullptr;  // packed N x N
  const std::int32_t* isg = nullptr;  // M x N column-major
  const std::int32_t* isb = nullptr;  // M x M column-major
  // The summary line.
  int missing_patterns = 0;
  double mardia = 0.0, normalized_mardia = 0.0, determinant = 0.0;
  int statistics_sample_size = 0;  // replaces the standard-error scale with categorical variables
};

// Method number 10 r + m of the block heading and integer slot 1.
int technical_method_number(int method, int distribution, bool heterogeneous_kurtosis, int robust_kind);

// A file beside the technical data file: the DATA= name without trailing
// blanks, cut before the last "." of its file name (never of a folder),
// plus `extension`.
std::string data_companion_name(const std::string& data_name, const std::string& extension);
// The structure file's name: data_companion_name with ".zvp".
std::string structure_file_name(const std::string& data_name);

// INFOR: opens the technical data file on the job's DATA= name when it is
// not open (a failed open, or a name that is one of the run's own files,
// gives " *** ERROR OPENING FILE:" and the run goes on without the file),
// writes the method's block, and rewrites the structure file. Items whose
// input the caller does not hand over are left out. The job end closes
// the file; a later job of the run that names the same file appends to it
// (run.TechnicalFilesWritten), and run.TechnicalFirstLine tells where the
// job's own records begin.
void INFOR(Run& run, const InforArguments& a);

// DBLMAT: the packed n x n matrix as n rows of full lines, 8 values a line
// in E16.8 (letter `letter`), each row starting a line; `negate` reverses
// every sign, `add` (when not nullptr) is added element by element.
void DBLMAT(Run& run, int unit, int n, const double* source, const double* add, bool negate,
            char letter = 'E');
// INTMAT: the packed n x n integer matrix as full rows, 16I8.
void INTMAT(Run& run, int unit, int n, const std::int32_t* source);

}  // namespace zav
