// HTMWRI and HTMCPY: the HTML copy of the report. The contents file
// "FILE.HTM" (current folder, unit 22) collects one link per section in the
// order the sections first appear; the report carries the matching anchors;
// at the end of the run <output>.htm receives the contents followed by the
// report as preformatted text, every line cut or padded to 133 characters.
// Report text is escaped ("<" "&lt;", ">" "&gt;", "&" "&amp;") so that a
// title or label cannot become markup; the tag lines HTMWRI itself wrote
// are copied as they are.
#include <algorithm>
#include <fstream>

#include "base/base.h"
#include "report/headings.h"

namespace zav {

const HtmlAnchor HtmlAnchorTable[kHtmlAnchors] = {
    {"SIMULDEF", "SIMULATION DEFINITIONS"},
    {"POLYSERI", "POLYSERIAL AND POLYCHORIC PARTITIONS"},
    {"SMPLSTAT", "SAMPLE STATISTICS"},
    {"MATANALY", "MATRIX TO BE ANALYZED"},
    {"BENWEEKS", "ZAVEZED-ZIVID STRUCTURAL REPRESENTATION"},
    {"MISSPATT", "MISSING VALUE PATTERNS"},
    {"MLEMEANS", "MAXIMUM LIKELIHOOD ESTIMATES OF MEANS, COVARIANCE"},
    {"SUMMTECH", "SUMMARY OF TECHNICAL INFORMATION FOR /OUTPUT"},
    {"CONDCODE", "PARAMETER CONDITION CODES"},
    {"CORPARAM", "CORRELATIONS OF PARAMETER ESTIMATES"},
    {"RESCOVAR", "RESIDUAL COVARIANCE MATRIX"},
    {"STANDRES", "STANDARDIZED RESIDUAL MATRIX"},
    {"LRGSTAND", "LARGEST STANDARDIZED RESIDUALS"},
    {"DISTANDR", "DISTRIBUTION OF STANDARDIZED RESIDUALS"},
    {"MODLCOVA", "MODEL COVARIANCE MATRIX FOR V AND F VARIABLES"},
    {"MODLCORR", "MODEL CORRELATION MATRIX FOR V AND F VARIABLES"},
    {"FITSUMRY", "GOODNESS OF FIT SUMMARY"},
    {"ITRSUMRY", "ITERATIVE SUMMARY"},
    {"MEASCONT", "MEASUREMENT AND CONSTRUCT EQUATIONS"},
    {"MEASUREQ", "MEASUREMENT EQUATIONS"},
    {"CONSTREQ", "CONSTRUCT EQUATIONS"},
    {"STANDSOL", "STANDARDIZED SOLUTION"},
    {"VARCVIND", "VARIANCE/COVARIANCE MATRIX OF INDEPENDENT VARS."},
    {"VARINDEP", "VARIANCES OF INDEPENDENT VARIABLES"},
    {"COVINDEP", "COVARIANCES AMONG INDEPENDENT VARIABLES"},
    {"CORINDEP", "CORRELATIONS AMONG INDEPENDENT VARIABLES"},
    {"DECMPEFF", "DECOMPOSITION OF EFFECTS"},
    {"WALDTEST", "WALD TEST"},
    {"LAGRANGE", "LAGRANGE MULTIPLIER TEST"},
};

namespace {

constexpr std::string_view kTagX = "</PRE>";
constexpr std::string_view kTagO = "<PRE>";
constexpr std::string_view kTagM = "<LI><A HREF=\"ZAVMAIN.HTM\">Return to ZAV main page</A>";
constexpr std::string_view kTagP = "<LI><A HREF=\"#TOP\">Return to top of file</A>";
constexpr std::string_view kTagF1 = "<TT><FONT SIZE=1 FACE=\"Courier New\">";
constexpr std::string_view kTagF2 = "</FONT></TT></HTML>";
constexpr int kHtmlWidth = 133;

// Number of lines written to the report so far.
long report_line_count(Run& run) {
  run.units.flush(run.IOUNIT.report);
  std::ifstream in(run.units.current_path(run.IOUNIT.report), std::ios::binary);
  return static_cast<long>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// A report line written by HTMWRI as a tag: recorded by its line number.
void tag_line(Run& run, std::string_view text) {
  run.Html.TagLines.push_back(report_line_count(run) + 1);
  report(run, text);
}

std::string fit133(std::string line) {
  line.resize(kHtmlWidth, ' ');
  return line;
}

std::string escape(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char ch : line) {
    if (ch == '<')
      out += "&lt;";
    else if (ch == '>')
      out += "&gt;";
    else if (ch == '&')
      out += "&amp;";
    else
      out += ch;
  }
  return out;
}

std::string padded(const char* text, std::size_t width) {
  std::string s = text;
  s.resize(width, ' ');
  return s;
}

}  // namespace

// HTMWRI(k): k = 0 turns the HTML copy on and starts the contents file;
// 1..29 announces section k once per run (a contents link and the anchor
// lines in the report); k < 0 ends the report, with the HTML copy when it
// is on, and always closes the report.
void HTMWRI(Run& run, int k) {
  const int contents = run.IOUNIT.html_contents;
  if (k == 0) {
    if (run.Html.On) return;
    run.Html.On = true;
    run.units.open(contents, "FILE.HTM", UnitStatus::Unknown);
    run.units.write_line(contents, "<HTML><HEAD>");
    run.units.write_line(contents,
                         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">");
    run.units.write_line(contents,
                         "<META NAME=\"GENERATOR\" CONTENT=\"Internet Assistant for Microsoft Word 2.03z\">");
    run.units.write_line(contents, "<TITLE>Untitled</TITLE></HEAD><BODY>");
    run.units.write_line(contents, "<A NAME=\"TOP\"></A>");
    run.units.write_line(contents, "<CENTER><H2>ZAV 6 for Linux Output</H2></CENTER><UL>");
    return;
  }
  if (k > 0) {
    if (!run.Html.On || k > kHtmlAnchors || run.Html.Used[k]) return;
    run.Html.Used[k] = true;
    const HtmlAnchor& a = HtmlAnchorTable[k - 1];
    run.units.write_line(contents,
                         "<LI><A HREF=\"#" + std::string(a.name) + "\">" + padded(a.title, 50) + "</A>");
    tag_line(run, kTagX);
    tag_line(run, kTagM);
    tag_line(run, kTagP);
    tag_line(run, "<A NAME=\"" + std::string(a.name) + "\"></A>");
    tag_line(run, kTagO);
    return;
  }
  if (!run.Html.On) {
    run.units.close(run.IOUNIT.report, CloseStatus::Keep);
    return;
  }
  tag_line(run, kTagX);
  tag_line(run, kTagM);
  tag_line(run, kTagP);
  tag_line(run, kTagF2);
  run.units.write_line(contents, kTagM);
  run.units.write_line(contents, kTagF1);
  run.units.write_line(contents, kTagO);
  HTMCPY(run, kTagO, kTagX);
}

void HTMCPY(Run& run, std::string_view open_tag, std::string_view close_tag) {
  const int listing = run.IOUNIT.report;
  const int contents = run.IOUNIT.html_contents;
  const std::string name = FILEXT(kFileNameLength, run.units.name(listing), "htm");
  const std::string path = name.substr(0, LENSTR(name));
  if (!run.units.open(kHtmlCopyUnit, path, UnitStatus::Unknown)) {
    if (SHOWMSG(run, 1, 121)) report(run, " *** ERROR OPENING FILE " + name.substr(0, 64));
  } else {
    run.units.rewind(listing);
    run.units.rewind(contents);
    std::string line;
    while (run.units.read_line(contents, line) == RecordRead::Ok)
      run.units.write_line(kHtmlCopyUnit, fit133(line));
    const std::vector<long>& tags = run.Html.TagLines;
    long number = 0;
    bool notice_written = false;
    while (run.units.read_line(listing, line) == RecordRead::Ok) {
      ++number;
      const bool tag = std::find(tags.begin(), tags.end(), number) != tags.end();
      std::string out = fit133(line);
      run.units.write_line(kHtmlCopyUnit, tag ? out : escape(out));
      if (!notice_written && line.find_first_not_of(' ') == std::string::npos) {
        notice_written = true;
        run.units.write_line(kHtmlCopyUnit, fit133(std::string(close_tag)));
        run.units.write_line(kHtmlCopyUnit,
                             fit133("<LI>FOR ANNOUNCEMENTS, WORKSHOPS, PROGRAM UPDATES, ETC. GO TO " +
                                    std::string(kNoticeLink)));
        run.units.write_line(kHtmlCopyUnit, fit133(std::string(open_tag)));
      }
    }
    run.units.close(kHtmlCopyUnit, CloseStatus::Keep);
  }
  run.units.close(listing, CloseStatus::Keep);
  run.units.close(contents, CloseStatus::Keep);
  run.Html.On = false;
}

}  // namespace zav
