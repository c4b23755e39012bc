/*
 * Gives the fields of a settings record two independent orders through tables of member pointers.
 * The keyword table turns an index into display text, while the two group tables, followed by
 * fields named one by one, set the sequence in which Store writes and Load reads the archive.
 * Reordering the keyword table changes which text an index gives but leaves the archive alone;
 * reordering a group table changes the archive layout.
 */
#include "common/dgm_settings_record.h"

#include <charconv>

#include "common/diagram_archive.h"

namespace {

using R = DgmSettingsRecord;
constexpr DgmKeyword I(const char* k, std::int32_t R::*f) { return {k, f, nullptr}; }
constexpr DgmKeyword D(const char* k, double R::*f) { return {k, nullptr, f}; }

// The position in this table is the index dgm_keyword_value takes. The keyword nf occurs twice, at
// index 6 for nf and at index 80 for nf2, so a search by name alone cannot tell them apart. The
// last entry, fname, has neither pointer and stands for the title.
const std::array<DgmKeyword, kDgmKeywordCount> kKeywords = {{
    I("method", &R::method),
    I("ncode", &R::ncode),
    I("nconv", &R::nconv),
    I("niter", &R::niter),
    I("ndf", &R::ndf),
    I("nc", &R::nc),
    I("nf", &R::nf),
    I("ndfm", &R::ndfm),
    I("ndfhm", &R::ndfhm),
    I("ndfhc", &R::ndfhc),
    I("ndfha", &R::ndfha),
    D("p1", &R::p1),
    D("p2", &R::p2),
    D("p3", &R::p3),
    D("p4", &R::p4),
    D("p5", &R::p5),
    D("p6", &R::p6),
    D("p7", &R::p7),
    D("p8", &R::p8),
    D("p9", &R::p9),
    D("p10", &R::p10),
    D("p11", &R::p11),
    D("p12", &R::p12),
    D("p13", &R::p13),
    D("p14", &R::p14),
    D("p15", &R::p15),
    D("p16", &R::p16),
    D("null", &R::null),
    D("chi", &R::chi),
    D("gfi", &R::gfi),
    D("agfi", &R::agfi),
    D("ifi", &R::ifi),
    D("mfi", &R::mfi),
    D("bbn", &R::bbn),
    D("bbnn", &R::bbnn),
    D("cfi", &R::cfi),
    D("rmr", &R::rmr),
    D("srmr", &R::srmr),
    D("rmsea", &R::rmsea),
    D("lrmsea", &R::lrmsea),
    D("urmsea", &R::urmsea),
    D("rc", &R::rc),
    D("ybrc", &R::ybrc),
    D("ybf", &R::ybf),
    D("ybrcf", &R::ybrcf),
    D("agls", &R::agls),
    D("aglsa", &R::aglsa),
    D("acfi", &R::acfi),
    D("alpha", &R::alpha),
    D("lalpha", &R::lalpha),
    D("balpha", &R::balpha),
    D("salpha", &R::salpha),
    D("bdrho", &R::bdrho),
    D("slrho", &R::slrho),
    D("rho", &R::rho),
    D("mrho", &R::mrho),
    D("rnull", &R::rnull),
    D("rchi", &R::rchi),
    D("rifi", &R::rifi),
    D("rmfi", &R::rmfi),
    D("rbbn", &R::rbbn),
    D("rbbnn", &R::rbbnn),
    D("rcfi", &R::rcfi),
    D("rrmsea", &R::rrmsea),
    D("rlrm", &R::rlrm),
    D("rurm", &R::rurm),
    D("scchi", &R::scchi),
    D("ybschi", &R::ybschi),
    D("ybsnull", &R::ybsnull),
    D("ybsm", &R::ybsm),
    D("funct", &R::funct),
    D("cadf", &R::cadf),
    D("radf", &R::radf),
    D("cradf", &R::cradf),
    D("radff", &R::radff),
    D("nulaic", &R::nulaic),
    D("nulcaic", &R::nulcaic),
    D("aic", &R::aic),
    I("nnn", &R::nnn),
    I("nv", &R::nv),
    I("nf", &R::nf2),
    I("mpattern", &R::mpattern),
    D("mardia", &R::mardia),
    D("nardia", &R::nardia),
    {"fname", nullptr, nullptr},
}};

// Group B's order: p1 to p16, null to salpha, rho to scchi, ybsm, funct,
// ybschi, ybsnull, cadf to aic.
const std::array<double R::*, 65> kGroupB = {
    &R::p1,     &R::p2,      &R::p3,     &R::p4,    &R::p5,     &R::p6,     &R::p7,     &R::p8,
    &R::p9,     &R::p10,     &R::p11,    &R::p12,   &R::p13,    &R::p14,    &R::p15,    &R::p16,
    &R::null,   &R::chi,     &R::gfi,    &R::agfi,  &R::ifi,    &R::mfi,    &R::bbn,    &R::bbnn,
    &R::cfi,    &R::rmr,     &R::srmr,   &R::rmsea, &R::lrmsea, &R::urmsea, &R::rc,     &R::ybrc,
    &R::ybf,    &R::ybrcf,   &R::agls,   &R::aglsa, &R::acfi,   &R::alpha,  &R::lalpha, &R::balpha,
    &R::salpha, &R::rho,     &R::mrho,   &R::rnull, &R::rchi,   &R::rifi,   &R::rmfi,   &R::rbbn,
    &R::rbbnn,  &R::rcfi,    &R::rrmsea, &R::rlrm,  &R::rurm,   &R::scchi,  &R::ybsm,   &R::funct,
    &R::ybschi, &R::ybsnull, &R::cadf,   &R::radf,  &R::cradf,  &R::radff,  &R::nulaic, &R::nulcaic,
    &R::aic,
};

// Store and Load both walk this table, so its order is the order of the first eleven values in the
// archive.
const std::array<std::int32_t R::*, 11> kGroupA = {&R::method, &R::ncode, &R::nconv, &R::niter,
                                                   &R::ndf,    &R::nc,    &R::nf,    &R::ndfm,
                                                   &R::ndfhm,  &R::ndfhc, &R::ndfha};

}  // namespace

const std::array<DgmKeyword, kDgmKeywordCount>& dgm_keywords() { return kKeywords; }

std::string dgm_fixed2(double value) {
  // to_chars rounds exactly as printf's "%.2f" and never reads the locale.
  char buf[400];
  // The largest finite double takes 309 digits, a sign, a point and two decimals, 313 characters
  // in all, so it fits in the buffer. No terminator is written, hence the string is built from the
  // end pointer. 3.14159 gives 3.14.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// An index outside the table gives an empty string. Otherwise the entry's non-null pointer picks
// the field: index 0 prints method as a whole number, index 11 prints p1 with two decimals, and
// the last index returns the title passed in.
std::string dgm_keyword_value(const DgmSettingsRecord& record, int index, const std::string& title) {
  if (index < 0 || index >= kDgmKeywordCount) return {};
  const DgmKeyword& k = kKeywords[static_cast<std::size_t>(index)];
  if (k.intField) return std::to_string(record.*k.intField);
  if (k.doubleField) return dgm_fixed2(record.*k.doubleField);
  return title;
}

// These calls write no field names, so a value's place in the sequence is all that identifies it,
// and any change here needs the same change in Load. bdrho and slrho come after nardia, although
// the keyword table lists them before rho.
void DgmSettingsRecord::Store(DiagramArchiveWriter& ar) const {
  for (auto f : kGroupA) ar.put_i32(this->*f);
  for (auto f : kGroupB) ar.put_f64(this->*f);
  ar.put_i32(nnn);
  ar.put_i32(nv);
  ar.put_i32(nf2);
  ar.put_i32(mpattern);
  for (std::int32_t v : unnamedInts) ar.put_i32(v);
  for (std::int32_t v : unnamedIntsLast) ar.put_i32(v);
  ar.put_f64(mardia);
  ar.put_f64(nardia);
  ar.put_f64(bdrho);
  ar.put_f64(slrho);
  for (double v : unnamedDoubles) ar.put_f64(v);
  for (double v : unnamedDoublesLast) ar.put_f64(v);
}

void DgmSettingsRecord::Load(DiagramArchiveReader& ar) {
  for (auto f : kGroupA) this->*f = ar.get_i32();
  for (auto f : kGroupB) this->*f = ar.get_f64();
  // Store does not write these values, so they are cleared here; otherwise a record that is loaded
  // again would keep its old ones.
  unnamedAfterP16.fill(0.0);
  nnn = ar.get_i32();
  nv = ar.get_i32();
  nf2 = ar.get_i32();
  mpattern = ar.get_i32();
  for (std::int32_t& v : unnamedInts) v = ar.get_i32();
  for (std::int32_t& v : unnamedIntsLast) v = ar.get_i32();
  mardia = ar.get_f64();
  nardia = ar.get_f64();
  bdrho = ar.get_f64();
  slrho = ar.get_f64();
  for (double& v : unnamedDoubles) v = ar.get_f64();
  for (double& v : unnamedDoublesLast) v = ar.get_f64();
}
