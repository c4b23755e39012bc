// Report page headings and the HTML copy of the report.
//
// GAJO opens every report section (an empty line, the group title and
// group or level line of a run with several groups, the method title),
// PRITTL prints the legend of the numbers in parentheses, WARNEG the notes
// under a table whose coefficients needed the root of a negative number.
// HTMWRI and HTMCPY make the HTML copy: a contents file "FILE.HTM" with one
// link per section (anchor table below), anchors written into the report
// as the sections appear, and at the end of the run <output>.htm made of
// the contents and the report.
#pragma once

#include <string>
#include <string_view>

#include "common/run.h"

namespace zav {

// One row of HtmlAnchorTable: anchor name (8 characters) and contents title
// (50 characters, blank-padded).
struct HtmlAnchor {
  const char* name;
  const char* title;
};
// HtmlAnchorTable[k - 1] for anchors k = 1..29.
extern const HtmlAnchor HtmlAnchorTable[kHtmlAnchors];

// The link of the notice line written after the report's first blank line.
inline constexpr std::string_view kNoticeLink = "<A HREF=\"ZAVMAIN.HTM\">ZAVMAIN.HTM</A>";
// Unit of the HTML copy.
inline constexpr int kHtmlCopyUnit = 23;

void GAJO(Run& run, int a, int b);
// PRITTL(c, k): one legend line for method code c and robust kind k.
void PRITTL(Run& run, int c, int k);
// WARNEG(flags, m1, m2): bit 0 of flags: a root of a negative number was
// met (mark m1); flags >= 2: the same for m2 and an R-square set to 1.0.
void WARNEG(Run& run, int flags, char m1, char m2);
void HTMWRI(Run& run, int mode);
// HTMCPY(open, close): builds <output>.htm from the contents file and the
// report; called by HTMWRI at the end of the run.
void HTMCPY(Run& run, std::string_view open_tag, std::string_view close_tag);

}  // namespace zav
