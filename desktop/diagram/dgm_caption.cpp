#include "diagram/dgm_caption.h"

#include <cstring>

#include "diagram/dgm_controller.h"
#include "diagram/dgm_doc.h"

std::string ExpandDiagramTitle(const DgmSettingsRecord& record, const std::string& templ,
                               const std::string& title) {
  const auto& keys = dgm_keywords();
  std::string out;
  std::size_t i = 0;
  while (i < templ.size()) {
    if (templ[i] != '\\') {
      out += templ[i++];
      continue;
    }
    ++i;
    int best = -1;
    std::size_t bestLength = 0;
    for (int k = 0; k < kDgmKeywordCount; ++k) {
      const std::size_t n = std::strlen(keys[static_cast<std::size_t>(k)].keyword);
      if (n > bestLength && templ.compare(i, n, keys[static_cast<std::size_t>(k)].keyword) == 0) {
        best = k;
        bestLength = n;
      }
    }
    if (best < 0) continue;  // the backslash is dropped
    out += dgm_keyword_value(record, best, title);
    i += bestLength;
  }
  return out;
}

CODTextComponent* FindDiagramTitle(CODModel& model, const std::string& name) {
  for (int i = 0; i < model.ComponentCount(); ++i) {
    CODComponent* c = model.Component(i);
    auto* t = dynamic_cast<CODTextComponent*>(c);
    if (t && !dynamic_cast<CODLabelComponent*>(t) && t->GetName() == name) return t;
    for (int k = 0; k < c->ChildCount(); ++k) {
      auto* child = dynamic_cast<CODTextComponent*>(c->Child(k));
      if (child && !dynamic_cast<CODLabelComponent*>(child) && child->GetName() == name &&
          !dynamic_cast<CODSymbolComponent*>(c))
        return child;
    }
  }
  return nullptr;
}

void RefreshDiagramTitle(CZAVDgmDoc& doc, CZAVDgmControler& controller, CODPoint at) {
  const std::string templ = doc.GetTitleTemplate().isEmpty() ? std::string(kDefaultDiagramTitle)
                                                             : doc.GetTitleTemplate().toStdString();
  std::string text = ExpandDiagramTitle(*doc.GetSettings(), templ, doc.GetTitle().toStdString());
  CODTextComponent* title = FindDiagramTitle(*doc.GetModel(), kDiagramTitleName);
  if (!title) {
    controller.AddDiagramTitle(text, at);
    return;
  }
  const auto semi = text.find(';');
  if (semi != std::string::npos && semi > 0) {
    title->SetProperty(OD_PROP_TEXT_MULTILINE, 1);
    title->SetProperty(OD_PROP_TEXT_WORDBREAK, 1);
    for (char& c : text)
      if (c == ';') c = '\r';
  } else {
    title->SetProperty(OD_PROP_TEXT_MULTILINE, 0);
    title->SetProperty(OD_PROP_TEXT_WORDBREAK, 0);
    title->SetProperty(OD_PROP_TEXT_ALIGN, 4);
  }
  title->SetText(text);
  title->SizeToText(8);
}
