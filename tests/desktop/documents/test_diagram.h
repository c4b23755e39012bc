// An in-process path diagram for the model-build tests: components with
// children, type names, link ends and specs, as the diagram kit offers them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/diagram_components.h"
#include "common/equation_tables.h"

namespace test_diagram {

// Node answers the DiagramComponent queries from plain public fields, while Diagram creates and
// owns the nodes, so a test can build a model in memory and start from its root. Both variable and
// path begin with add, set the flag that makes the matching spec visible, and hang the new node in
// a children list. The pointers in children and ends own nothing; they stay valid as long as the
// Diagram that made them.
class Node : public DiagramComponent {
 public:
  std::string type = "Symbol";
  bool symbol = false, link = false;
  Node* ends[2] = {nullptr, nullptr};
  std::vector<Node*> children;
  CZAVDgmVarianceSpec variance;
  CZAVDgmLinkSpec linkSpec;

  int GetChildCount() const override { return static_cast<int>(children.size()); }
  DiagramComponent* GetChild(int i) const override { return children[static_cast<std::size_t>(i)]; }
  std::string GetTypeName() const override { return type; }
  bool IsSymbol() const override { return symbol; }
  bool IsLink() const override { return link; }
  DiagramComponent* GetLinkEnd(int end) const override { return ends[end]; }
  // A node without the symbol flag, such as the root or a link, gives null here.
  CZAVDgmVarianceSpec* GetVarianceSpec() override { return symbol ? &variance : nullptr; }
  CZAVDgmLinkSpec* GetLinkSpec() override { return link ? &linkSpec : nullptr; }
};

struct Diagram {
  std::vector<std::unique_ptr<Node>> nodes;
  // This must stay below nodes: members are initialized in declaration order, and add pushes into
  // that vector.
  Node* root = add("Model");

  Node* add(const std::string& type) {
    nodes.push_back(std::make_unique<Node>());
    nodes.back()->type = type;
    return nodes.back().get();
  }
  Node* variable(std::int32_t kind, std::int32_t number, bool dependent, Node* parent = nullptr) {
    Node* n = add("Symbol");
    n->symbol = true;
    // The kind is an index into this string, so it must be 0 to 3; kind 1 with number 3 gives the
    // code F3.
    static const char letters[] = "VFED";
    const std::string code = std::string(1, letters[kind]) + std::to_string(number);
    n->variance.SetKind(kind);
    n->variance.SetNumber(number);
    n->variance.SetCodeName(code);
    n->variance.SetLabel(code);
    n->variance.SetDependentFlag(dependent ? 1 : 0);
    (parent ? parent : root)->children.push_back(n);
    return n;
  }
  Node* path(Node* tail, Node* head, const char* start, bool free) {
    Node* n = add("Link");
    n->link = true;
    n->ends[0] = tail;
    n->ends[1] = head;
    n->linkSpec.SetLinkType(0);
    n->linkSpec.SetStartValue(start);
    n->linkSpec.SetFreeFlag(free ? 1 : 0);
    root->children.push_back(n);
    return n;
  }
};

}  // namespace test_diagram
