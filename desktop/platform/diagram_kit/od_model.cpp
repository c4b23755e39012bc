/*
 * Keeps a diagram's top-level components and page settings, and turns them into bytes and back.
 * The same byte format serves the file and the undo stacks, so an undo step is a complete reload.
 * Storing numbers the components first, so that links can name their ends by number. Loading
 * creates each component through the class registry, collects the links, and joins them to symbol
 * ports once everything is read. Components enter the model only after that join succeeds.
 */
#include "platform/diagram_kit/od_model.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "common/diagram_archive.h"

namespace {

struct ClassEntry {
  std::string name;
  CODModel::Factory factory;
};

// Built on first use, so a class can be registered during static initialisation. The kit's own
// four classes are in place before any other.
std::vector<ClassEntry>& registry() {
  static std::vector<ClassEntry> r = [] {
    std::vector<ClassEntry> v;
    v.push_back({CODLinkComponent::kClassName, [] { return std::make_unique<CODLinkComponent>(); }});
    v.push_back({CODTextComponent::kClassName, [] { return std::make_unique<CODTextComponent>(); }});
    v.push_back({CODLabelComponent::kClassName, [] { return std::make_unique<CODLabelComponent>(); }});
    v.push_back({CODGroupComponent::kClassName, [] { return std::make_unique<CODGroupComponent>(); }});
    return v;
  }();
  return r;
}

// Numbers in pre-order from 1, as load_component does when reading: a group with two children
// followed by a text gives 1 for the group, 2 and 3 for the children, 4 for the text. A change to
// the order here must be made there too, or stored links name the wrong components.
void number_components(const CODComponent& c, std::map<const CODComponent*, std::uint32_t>& numbers) {
  numbers.emplace(&c, static_cast<std::uint32_t>(numbers.size() + 1));
  if (const auto* g = dynamic_cast<const CODGroupComponent*>(&c))
    for (int k = 0; k < g->ChildCount(); ++k) number_components(*g->Child(k), numbers);
}

}  // namespace

// Every link end names a symbol read; the ports join once all are read.
void od_join_links(CODComponent::LoadContext& ctx) {
  for (CODLinkComponent* link : ctx.links) {
    CODPort* ends[2] = {nullptr, nullptr};
    const std::uint32_t numbers[2] = {link->m_pendingTail.component, link->m_pendingHead.component};
    const int codes[2] = {link->m_pendingTail.code, link->m_pendingHead.code};
    for (int e = 0; e < 2; ++e) {
      // Number 0 marks an end joined to nothing; the others are 1-based, so number 3 is
      // numbered[2].
      if (numbers[e] == 0) continue;
      if (numbers[e] > ctx.numbered.size()) throw DiagramFormatError("a link end naming no component");
      auto* sym = dynamic_cast<CODSymbolComponent*>(ctx.numbered[numbers[e] - 1]);
      if (!sym || codes[e] < 0 || codes[e] > 8) throw DiagramFormatError("a link end naming no symbol port");
      ends[e] = sym->GetPort(codes[e]);
    }
    // Joined as stored: no permission asked, the stored points kept.
    link->m_tail = ends[0];
    // Both ends have been checked by now, so a bad head never leaves this link with only its tail
    // joined.
    link->m_head = ends[1];
    if (ends[0]) ends[0]->owner->AttachLink(link);
    if (ends[1]) ends[1]->owner->AttachLink(link);
  }
}

CODModel::CODModel() = default;

CODModel::~CODModel() { Clear(); }

// A name already registered gets the new factory in place, so names stay unique and keep their
// order.
void CODModel::RegisterClass(const std::string& name, Factory factory) {
  auto& r = registry();
  for (auto& e : r)
    if (e.name == name) {
      e.factory = std::move(factory);
      return;
    }
  r.push_back({name, std::move(factory)});
}

std::unique_ptr<CODComponent> CODModel::CreateByName(const std::string& name) {
  for (auto& e : registry())
    if (e.name == name) return e.factory();
  return nullptr;
}

std::vector<std::string> CODModel::RegisteredClasses() {
  std::vector<std::string> names;
  for (auto& e : registry()) names.push_back(e.name);
  return names;
}

void CODModel::SetPageSettings(const CODPageSettings& p) {
  if (p == m_page) return;
  m_page = p;
  SetModified(true);
}

// Takes ownership; c must not be null. The returned pointer lasts until the component is removed
// or the model is cleared or reloaded, which includes undo and redo.
CODComponent* CODModel::Add(std::unique_ptr<CODComponent> c) {
  c->SetParent(nullptr);
  c->SetOwnerModel(this);
  m_components.push_back(std::move(c));
  SetModified(true);
  return m_components.back().get();
}

std::unique_ptr<CODComponent> CODModel::Take(CODComponent* c) {
  const int i = IndexOf(c);
  if (i < 0) return nullptr;
  std::unique_ptr<CODComponent> out = std::move(m_components[static_cast<std::size_t>(i)]);
  m_components.erase(m_components.begin() + i);
  out->SetOwnerModel(nullptr);
  SetModified(true);
  return out;
}

void CODModel::Remove(CODComponent* c) {
  if (auto* sym = dynamic_cast<CODSymbolComponent*>(c)) {
    // A copy, because deleting a link may change the symbol's own list. IndexOf compares addresses
    // without dereferencing them, so a link that is already deleted or is not at the top level is
    // skipped.
    const auto links = sym->links();
    for (CODLinkComponent* l : links)
      if (IndexOf(l) >= 0) Take(l);
  }
  Take(c);
}

// Leaves the page settings, the modified flag and the undo stacks alone. Undo depends on this: the
// snapshot it is reading lies in m_undo while Load calls Clear.
void CODModel::Clear() {
  // Links go first, so no symbol is told of a link that is half gone.
  for (auto& c : m_components)
    if (auto* l = dynamic_cast<CODLinkComponent*>(c.get())) l->Disconnect();
  m_components.clear();
}

int CODModel::IndexOf(const CODComponent* c) const {
  for (std::size_t i = 0; i < m_components.size(); ++i)
    if (m_components[i].get() == c) return static_cast<int>(i);
  return -1;
}

// Setting the flag notifies even when it was already set; clearing it is silent.
void CODModel::SetModified(bool m) {
  m_modified = m;
  if (m) NotifyObservers();
}

void CODModel::NotifyObservers() {
  if (on_changed) on_changed();
}

// Call before the change, not after it. A new edit drops the redo snapshots, since they no longer
// follow from the current state.
void CODModel::BeginEdit() {
  m_undo.push_back(Snapshot());
  m_redo.clear();
}

// The current state moves to the redo stack before the older one is loaded. All components are
// rebuilt, so component pointers held from before are invalid afterwards.
bool CODModel::Undo() {
  if (m_undo.empty()) return false;
  m_redo.push_back(Snapshot());
  Restore(m_undo.back());
  m_undo.pop_back();
  SetModified(true);
  return true;
}

bool CODModel::Redo() {
  if (m_redo.empty()) return false;
  m_undo.push_back(Snapshot());
  Restore(m_redo.back());
  m_redo.pop_back();
  SetModified(true);
  return true;
}

// State that Store does not write is lost on undo.
std::vector<std::uint8_t> CODModel::Snapshot() const {
  DiagramArchiveWriter ar;
  Store(ar);
  return ar.bytes();
}

void CODModel::Restore(const std::vector<std::uint8_t>& bytes) {
  DiagramArchiveReader ar(bytes.data(), bytes.size());
  Load(ar);
}

void CODModel::Store(DiagramArchiveWriter& ar) const {
  ar.put_raw(kSignature, sizeof kSignature);
  ar.put_u16(kVersion);
  ar.put_i32(m_page.canvasWidth);
  ar.put_i32(m_page.canvasHeight);
  ar.put_i32(m_page.units);
  ar.put_i32(m_page.scalePercent);
  ar.put_i32(m_page.gridSpacing);
  ar.put_i32(m_page.gridVisible);
  ar.put_i32(m_page.snapToGrid);
  // Numbers must be complete before anything is written, because a link may come ahead of the
  // symbol it names.
  std::map<const CODComponent*, std::uint32_t> numbers;
  for (const auto& c : m_components) number_components(*c, numbers);
  CODComponent::StoreContext ctx;
  ctx.number_of = [&numbers](const CODComponent* c) {
    const auto it = numbers.find(c);
    // A component outside the model's tree gets 0, which reads back as an unjoined end.
    return it == numbers.end() ? 0u : it->second;
  };
  ar.put_u32(static_cast<std::uint32_t>(m_components.size()));
  for (const auto& c : m_components) store_component(ar, *c, ctx);
}

void CODModel::Load(DiagramArchiveReader& ar) {
  Clear();
  char signature[sizeof kSignature];
  ar.get_raw(signature, sizeof signature);
  if (std::memcmp(signature, kSignature, sizeof kSignature) != 0)
    throw DiagramFormatError("not a diagram of this kit");
  ar.get_u16();  // the kit's version
  CODPageSettings page;
  page.canvasWidth = ar.get_i32();
  page.canvasHeight = ar.get_i32();
  page.units = ar.get_i32();
  page.scalePercent = ar.get_i32();
  page.gridSpacing = ar.get_i32();
  page.gridVisible = ar.get_i32();
  page.snapToGrid = ar.get_i32();
  const std::uint32_t n = ar.get_u32();
  // Rejects an absurd count before the loop: with 100 bytes left, 51 components are refused.
  if (n > ar.remaining() / 2) throw DiagramFormatError("more components than the file holds");
  CODComponent::LoadContext ctx;
  ctx.model = this;
  // Declared outside the try block, so the components are still alive when the handler disconnects
  // their links.
  std::vector<std::unique_ptr<CODComponent>> components;
  try {
    const auto accepted = RegisteredClasses();
    for (std::uint32_t k = 0; k < n; ++k) {
      auto c = load_component(ar, ctx, accepted, true);
      if (!c) throw DiagramFormatError("a missing component");
      components.push_back(std::move(c));
    }
    od_join_links(ctx);
  } catch (...) {
    // Unjoin before the parts go, in either order.
    for (CODLinkComponent* l : ctx.links) l->Disconnect();
    throw;
  }
  m_page = page;
  for (auto& c : components) {
    c->SetOwnerModel(this);
    m_components.push_back(std::move(c));
  }
}

void store_component(DiagramArchiveWriter& ar, const CODComponent& c, CODComponent::StoreContext& ctx) {
  ar.put_object_tag(c.GetClassName(), c.GetClassVersion());
  c.Store(ar, ctx);
}

std::unique_ptr<CODComponent> load_component(DiagramArchiveReader& ar, CODComponent::LoadContext& ctx,
                                             const std::vector<std::string>& accepted, bool numbered) {
  const auto tag = ar.get_object_tag(accepted);
  if (tag.null) return nullptr;
  auto c = CODModel::CreateByName(tag.class_name);
  if (!c) throw DiagramFormatError("an object of an unknown class");
  const std::size_t numberedBefore = ctx.numbered.size();
  const std::size_t linksBefore = ctx.links.size();
  // Registered before its own data is read, so a group precedes its children in the numbering.
  if (numbered) ctx.numbered.push_back(c.get());
  try {
    c->Load(ar, ctx);
  } catch (...) {
    // The component and its parts go with the unwinding: what registered
    // itself while it loaded must not be joined or disconnected later.
    ctx.numbered.resize(numberedBefore);
    ctx.links.resize(linksBefore);
    throw;
  }
  return c;
}
