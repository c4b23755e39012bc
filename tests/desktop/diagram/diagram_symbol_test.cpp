// Variable symbols: numbering per kind, the displays of start values and
// estimates, the colours of the variable's role, and the refusal of a
// second link between the same two variables.
#include <clocale>

#include "diagram_test_support.h"

using namespace dgm_test;

using SymbolTest = DiagramTest;

TEST_F(SymbolTest, NewSymbolsAreNumberedPerKind) {
  CODModel m;
  CZAVDgmSym* v1 = place(m, kTemplateV, 100, 100);
  EXPECT_EQ(v1->Spec()->GetCodeName(), "V1");
  EXPECT_EQ(v1->Spec()->GetVarianceName(), "(V1,V1)");
  EXPECT_EQ(v1->GetLabelText()->GetText(), "V1");
  EXPECT_EQ(v1->GetType(), "V_Variable");
  EXPECT_EQ(v1->GetKind(), 0);
  CZAVDgmSym* v2 = place(m, kTemplateV, 300, 100);
  place(m, kTemplateV, 500, 100);
  m.Remove(v2);
  // The next number is the highest in use plus one, not the count plus one: with V1 and V3 left,
  // counting would give V3 a second time.
  EXPECT_EQ(place(m, kTemplateV, 700, 100)->Spec()->GetCodeName(), "V4");
  // Each kind has its own sequence, so the first E is E1 despite the existing V symbols.
  CZAVDgmSym* e1 = place(m, kTemplateE, 100, 300);
  EXPECT_EQ(e1->Spec()->GetCodeName(), "E1");
  EXPECT_EQ(e1->Spec()->GetKind(), 2);
  EXPECT_EQ(place(m, kTemplateD, 100, 400)->Spec()->GetCodeName(), "D1");
  EXPECT_EQ(place(m, kTemplateF, 100, 500)->Spec()->GetCodeName(), "F1");
}

TEST_F(SymbolTest, TemplatesGiveTheirSizesAndCentres) {
  CODModel m;
  CZAVDgmSym* v = place(m, kTemplateV, 154, 230);
  // place() takes the centre. A V symbol is 108 by 60, so the centre (154,230) puts the top left
  // corner at (154 - 54, 230 - 30) = (100,200).
  EXPECT_EQ(v->GetBounds(), (CODRect{100, 200, 208, 260}));
  EXPECT_EQ(v->GetShape(), CODSymbolComponent::kRectangle);
  EXPECT_EQ(v->GetLabelText()->GetFontSize(), 10);
  EXPECT_EQ(v->GetLabelText()->GetFontName(), "Times New Roman");
  EXPECT_EQ(v->GetLabelText()->GetBounds().Center(), v->GetBounds().Center());
  CZAVDgmSym* f = place(m, kTemplateF, 30, 18);
  EXPECT_EQ(f->GetBounds(), (CODRect{0, 0, 60, 36}));
  EXPECT_EQ(f->GetShape(), CODSymbolComponent::kEllipse);
  EXPECT_EQ(f->GetFillColor(), kFreeVariance);
  CZAVDgmSym* e = place(m, kTemplateE, 0, 0);
  EXPECT_EQ(e->GetShape(), CODSymbolComponent::kNoShape);
  // Without a shape the symbol has no size of its own and takes the bounds of its label.
  EXPECT_EQ(e->GetBounds(), e->GetLabelText()->GetBounds());
  EXPECT_EQ(v->GetProperty(OD_PROP_SYMBOL_FLAG), 1);
  EXPECT_EQ(v->GetProperty(OD_PROP_PORTS_FLAG), 1);
  // This symbol is never added to the model; an unknown template number must be reported by the
  // return value.
  CZAVDgmSym unknown(&m);
  EXPECT_FALSE(unknown.CreateFromTemplate(1234));
}

TEST_F(SymbolTest, NumberingLooksOneGroupDeep) {
  CODModel m;
  place(m, kTemplateV, 100, 100);
  auto outer = std::make_unique<CODGroupComponent>();
  auto v7 = std::make_unique<CZAVDgmSym>(&m);
  ASSERT_TRUE(v7->CreateFromTemplate(kTemplateV));
  v7->Spec()->SetNumber(7);
  outer->AddChild(std::move(v7));
  auto inner = std::make_unique<CODGroupComponent>();
  auto v20 = std::make_unique<CZAVDgmSym>(&m);
  ASSERT_TRUE(v20->CreateFromTemplate(kTemplateV));
  v20->Spec()->SetNumber(20);
  // Number 20 sits two groups deep and is not seen, while 7 in the outer group is. The next symbol
  // is therefore V8 and not V21.
  inner->AddChild(std::move(v20));
  outer->AddChild(std::move(inner));
  m.Add(std::move(outer));
  EXPECT_EQ(place(m, kTemplateV, 300, 100)->Spec()->GetCodeName(), "V8");
}

TEST_F(SymbolTest, StartValueAndEstimateDisplays) {
  CODModel m;
  CZAVDgmSym* v1 = place(m, kTemplateV, 100, 100);
  CZAVDgmSym* v2 = place(m, kTemplateV, 300, 100);
  // In mode 1 the start value goes on a second line. v2 keeps the default mode 3 and start value
  // "*", which is appended directly to the name.
  v1->Spec()->SetVarianceMode(1);
  v1->Spec()->SetStartValue("1.0");
  v1->ShowStartValue(true);
  EXPECT_EQ(v1->GetLabelText()->GetText(), "V1\n1.0");
  v2->ShowStartValue(true);
  EXPECT_EQ(v2->GetLabelText()->GetText(), "V2*");
  v2->ShowStartValue(false);
  EXPECT_EQ(v2->GetLabelText()->GetText(), "V2");

  CZAVDgmSym* v3 = place(m, kTemplateV, 500, 100);
  CZAVDgmSym* e3 = place(m, kTemplateE, 500, 300);
  v3->Spec()->SetEstimate(0.456);
  e3->Spec()->SetEstimate(1.234);
  // German number format has a decimal comma, yet the display must keep the point. If that locale
  // is not installed, setlocale changes nothing and the second pass runs without a comma locale.
  const char* locales[] = {"C", "de_DE.UTF-8"};
  for (const char* loc : locales) {
    SCOPED_TRACE(loc);
    const char* was = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that was
    // returned.
    const std::string saved = was ? was : "C";
    std::setlocale(LC_ALL, loc);
    v3->ShowEstimate(true);
    e3->ShowEstimate(true);
    v1->ShowEstimate(true);  // no value yet
    // The locale is restored before the checks, so it does not leak into the messages of a failed
    // check or into later tests.
    std::setlocale(LC_ALL, saved.c_str());
    // Two decimals are shown, so 0.456 becomes 0.46. A V symbol puts its name and "--" in front,
    // an E symbol shows the number alone.
    EXPECT_EQ(v3->GetLabelText()->GetText(), "V3--0.46");
    EXPECT_EQ(e3->GetLabelText()->GetText(), "1.23");
    // With the estimate still at -999.0 only the name is shown, and the start value displayed
    // earlier is gone too.
    EXPECT_EQ(v1->GetLabelText()->GetText(), "V1");
  }
  // A dependent variable keeps its text.
  v3->Spec()->SetDependentFlag(1);
  v3->ShowEstimate(false);
  EXPECT_EQ(v3->GetLabelText()->GetText(), "V3--0.46");
}

TEST_F(SymbolTest, DisplayTextSplitsAtSemicolons) {
  CODModel m;
  CZAVDgmSym* v = place(m, kTemplateV, 100, 100);
  // A semicolon between texts becomes a carriage return, not the "\n" used for start values, and
  // switches the label to multiline.
  v->SetDisplayText("A;B");
  EXPECT_EQ(v->GetLabelText()->GetText(), "A\rB");
  EXPECT_EQ(v->GetLabelText()->GetProperty(OD_PROP_TEXT_MULTILINE), 1);
  // A leading semicolon does not split the text and stays visible. Using the same symbol again
  // shows that the multiline property goes back to 0.
  v->SetDisplayText(";A");
  EXPECT_EQ(v->GetLabelText()->GetText(), ";A");
  EXPECT_EQ(v->GetLabelText()->GetProperty(OD_PROP_TEXT_MULTILINE), 0);
  EXPECT_EQ(v->GetLabelText()->GetProperty(OD_PROP_TEXT_ALIGN), 4);
}

TEST_F(SymbolTest, ColoursFollowTheRole) {
  CODModel m;
  CZAVDgmSym* f1 = place(m, kTemplateF, 100, 100);
  CZAVDgmSym* v1 = place(m, kTemplateV, 300, 100);
  CZAVDgmSym* v2 = place(m, kTemplateV, 500, 100);
  EXPECT_EQ(v1->GetFillColor(), kFreeVariance);
  CODLinkComponent* path = join(m, f1, v1, 0, 1);
  EXPECT_EQ(v1->GetFillColor(), kDependent);  // head of a path
  EXPECT_EQ(f1->GetFillColor(), kFreeVariance);
  join(m, v1, v2, 1, 1);
  EXPECT_EQ(v2->GetFillColor(), kFreeVariance);  // a covariance makes nothing dependent
  // The fixed colour is set by hand first, so the check after the removal can only pass if losing
  // the last link really resets it.
  f1->SetShapeColor(kFixedVariance);
  m.Remove(path);
  // The F lost its last link: free-variance colour, even though it was fixed.
  EXPECT_EQ(f1->GetFillColor(), kFreeVariance);
  EXPECT_TRUE(f1->links().empty());
  // v1 keeps its covariance with v2; only the removed path leaves its list.
  EXPECT_EQ(v1->links().size(), 1u);
}

TEST_F(SymbolTest, SecondLinkBetweenTheSameVariablesIsRefused) {
  CODModel m;
  CZAVDgmSym* f1 = place(m, kTemplateF, 100, 100);
  CZAVDgmSym* v1 = place(m, kTemplateV, 300, 100);
  CZAVDgmSym* v2 = place(m, kTemplateV, 500, 100);
  join(m, f1, v1, 0, 1);
  // The existing link runs from f1 to v1, and it blocks a new one in either direction.
  EXPECT_FALSE(v1->CanConnect(v1->GetCenterPort(), f1->GetCenterPort()));
  EXPECT_FALSE(f1->CanConnect(f1->GetCenterPort(), v1->GetCenterPort()));
  EXPECT_TRUE(v2->CanConnect(v2->GetCenterPort(), f1->GetCenterPort()));
  EXPECT_EQ(v1->FindConnectedSymbol(1), f1);
  // A caller that looks for another symbol of the same kind must compare the result with the
  // symbol it started from.
  EXPECT_EQ(v1->FindConnectedSymbol(0), v1);  // the symbol itself counts
  EXPECT_EQ(v2->FindConnectedSymbol(1), nullptr);
  EXPECT_TRUE(v1->HasCodeName("V1"));
  EXPECT_FALSE(v1->HasCodeName("v1"));
}

TEST_F(SymbolTest, UnsupportedTypeNameIsReported) {
  CODModel m;
  CZAVDgmSym* v = place(m, kTemplateV, 100, 100);
  v->SetType("X_Variable");
  // Starts at -1 so that the 0 checked below can only come from GetKind, which falls back to kind
  // 0 after printing the message. The call runs inside messages_of so that its output is captured.
  int kind = -1;
  const std::string out = messages_of([&] { kind = v->GetKind(); });
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(out, "MSG 11212: This is a symbol type that ZAV does not support.\n");
}
