// The keyword tables of the sections written as keywords: the two letters
// each keyword is known by, in the order the section's parser numbers
// them. The parsers read these tables and so does the guide's keyword
// test, so the two cannot differ.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace zav {

// One /SPECIFICATIONS keyword: its two-letter code, read in the pre-pass
// too (prepass), refused under MULTILEVEL=ML or MUML (refused_multilevel).
struct SpecKeyword {
  const char* code;
  bool prepass;
  bool refused_multilevel;
};

inline constexpr SpecKeyword kSpecificationKeywords[42] = {
    {"MA", true, false},  {"ME", true, false}, {"AN", true, false},  {"FO", true, false}, {"DA", true, false},
    {"EX", false, false}, {"DE", false, true}, {"KA", false, true},  {"CA", true, false}, {"VA", true, false},
    {"FI", false, true},  {"UN", true, false}, {"GR", false, false}, {"WE", false, true}, {"WF", false, true},
    {"CL", true, false},  {"XV", true, true},  {"XD", false, true},  {"VS", false, true}, {"LO", true, true},
    {"MI", true, true},   {"SE", false, true}, {"MC", true, false},  {"OU", true, false}, {"WT", true, true},
    {"CR", true, true},   {"HK", false, true}, {"MU", true, false},  {"TE", false, true}, {"BI", true, true},
    {"GC", true, true},   {"ST", false, true}, {"VM", false, true},  {"AU", true, true},  {"NO", true, true},
    {"CE", true, true},   {"AD", true, true},  {"SM", true, true},   {"OR", false, true}, {"TW", true, true},
    {"HU", true, true},   {"RF", true, false},
};

inline constexpr const char* const kWtestKeywords[] = {"PV", "NO", "AP", "HA", "PR", "CO"};
inline constexpr const char* const kLmtestKeywords[] = {"PV", "NO", "AP", "HA", "PR", "SE", "BL", "LA"};
inline constexpr const char* const kSimulationKeywords[] = {"RE", "TY", "SE", "TR", "CA", "PO", "OU", "DA",
                                                            "SA", "CO", "BO", "JA", "FO", "MI", "MB", "VA",
                                                            "CR", "PA", "TU", "RA", "BU", "PR", "ME", "MA"};
inline constexpr const char* const kOutputKeywords[] = {"PA", "ST", "GR", "CO", "SI", "IN", "DE",
                                                        "WE", "WT", "LM", "SS", "RS", "FM", "SE",
                                                        "UN", "LI", "AL", "DA", "ME", "EF"};
// The commands of /MODEL, written before their "=" like keywords.
inline constexpr const char* const kModelKeywords[7] = {"EQ", "VA", "ON", "CO", "PC", "CV", "RM"};
inline constexpr const char* const kPrintKeywords[] = {"PA", "CO", "LI", "DI", "EF", "RE", "LM", "WT",
                                                       "WP", "FI", "TA", "FM", "KO", "ZV", "PR"};
inline constexpr const char* const kSaveKeywords[] = {"FI", "CO", "TY", "DE", "LA", "VA", "MI", "FS",
                                                      "PA", "IM", "PR", "SC", "GU", "LI", "EX", "KU"};
inline constexpr const char* const kTechnicalKeywords[] = {
    "IT", "EI", "AI", "CO", "TO", "ST", "HI", "LI", "OP", "CV", "RM", "BI", "TR", "WT", "CI", "MO", "CL"};
inline constexpr const char* const kFactorKeywords[13] = {"EI", "LO", "ME", "NF", "RO", "CF", "US",
                                                          "FC", "CO", "DI", "CY", "PE", "DA"};
inline constexpr const char* const kGuttmanKeywords[] = {"IT", "CU", "RA", "VA"};
inline constexpr const char* const kRegressionKeywords[] = {"MO"};
inline constexpr const char* const kReliabilityKeywords[6] = {"SC", "CO", "SP", "RA", "PR", "TW"};
// /DTEST: FILE names the second model, NEST asks for the nesting check
// only; any other statement is a constraint of the second model.
inline constexpr const char* const kDtestKeywords[] = {"FI", "NE"};
// /CONSTRAINTS: SET names the submatrices whose free parameters are set
// equal across the groups; every other statement is an equality.
inline constexpr const char* const kConstraintsKeywords[] = {"SE"};

// The two-letter codes of section k (1-32) in its table order; empty for
// a section with no keywords.
std::vector<std::string_view> section_keyword_codes(int section);

}  // namespace zav
