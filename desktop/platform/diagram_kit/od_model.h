// The diagram kit's model: the page settings and the top-level components
// in model order, an undo stack of the edits, and the kit part of the
// diagram file (doc/formats/zvg.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram_kit/od_component.h"

// Page settings: canvas, units, scale, grid, snap.
struct CODPageSettings {
  std::int32_t canvasWidth = 1000;
  std::int32_t canvasHeight = 1000;
  std::int32_t units = 0;  // 0 logical units, 1 inches, 2 centimetres
  std::int32_t scalePercent = 100;
  std::int32_t gridSpacing = 10;
  std::int32_t gridVisible = 0;
  std::int32_t snapToGrid = 0;
  bool operator==(const CODPageSettings&) const = default;
};

struct CODComponent::StoreContext {
  // The number of each component in the file: its place in the pre-order
  // walk of the top-level components and their group children, from 1.
  std::function<std::uint32_t(const CODComponent*)> number_of;
};

struct CODComponent::LoadContext {
  std::vector<CODComponent*> numbered;  // in file order, from number 1
  std::vector<CODLinkComponent*> links;
  CODModel* model = nullptr;
};

class CODModel : public DiagramComponent {
 public:
  // The kit's signature and version at the start of a diagram file.
  static constexpr char kSignature[8] = {'Z', 'A', 'V', 'D', 'G', 'M', '\r', '\n'};
  static constexpr std::uint16_t kVersion = 1;

  CODModel();
  ~CODModel() override;
  CODModel(const CODModel&) = delete;
  CODModel& operator=(const CODModel&) = delete;

  // The classes a file may hold, each made by its name (the closed set).
  using Factory = std::function<std::unique_ptr<CODComponent>()>;
  static void RegisterClass(const std::string& name, Factory factory);
  static std::unique_ptr<CODComponent> CreateByName(const std::string& name);
  static std::vector<std::string> RegisteredClasses();

  const CODPageSettings& GetPageSettings() const { return m_page; }
  void SetPageSettings(const CODPageSettings& p);
  CODSize GetSize() const { return {m_page.canvasWidth, m_page.canvasHeight}; }

  int ComponentCount() const { return static_cast<int>(m_components.size()); }
  CODComponent* Component(int i) const { return m_components[static_cast<std::size_t>(i)].get(); }
  CODComponent* Add(std::unique_ptr<CODComponent> c);
  // Takes a top-level component out (links keep their ends).
  std::unique_ptr<CODComponent> Take(CODComponent* c);
  // Deletes a top-level component; a symbol's links go with it.
  void Remove(CODComponent* c);
  void Clear();
  int IndexOf(const CODComponent* c) const;

  bool IsModified() const { return m_modified; }
  void SetModified(bool m = true);
  // Told when anything changes (the scene redraws).
  std::function<void()> on_changed;
  void NotifyObservers();

  // Undo: each edit first records the model as it was.
  void BeginEdit();
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  bool Undo();
  bool Redo();

  // The kit part of the diagram file.
  void Store(DiagramArchiveWriter& ar) const;
  // Replaces the contents; throws DiagramFormatError at a damaged stream
  // (the model is then empty).
  void Load(DiagramArchiveReader& ar);
  std::vector<std::uint8_t> Snapshot() const;
  void Restore(const std::vector<std::uint8_t>& bytes);

  // DiagramComponent: the model is the container of the top level.
  int GetChildCount() const override { return ComponentCount(); }
  DiagramComponent* GetChild(int i) const override { return Component(i); }
  std::string GetTypeName() const override { return "Model"; }
  bool IsSymbol() const override { return false; }
  bool IsLink() const override { return false; }
  DiagramComponent* GetLinkEnd(int) const override { return nullptr; }
  CZAVDgmVarianceSpec* GetVarianceSpec() override { return nullptr; }
  CZAVDgmLinkSpec* GetLinkSpec() override { return nullptr; }

 private:
  CODPageSettings m_page;
  std::vector<std::unique_ptr<CODComponent>> m_components;
  bool m_modified = false;
  std::vector<std::vector<std::uint8_t>> m_undo;
  std::vector<std::vector<std::uint8_t>> m_redo;
};

// Writes one component as an archived object (tag, then its data).
void store_component(DiagramArchiveWriter& ar, const CODComponent& c, CODComponent::StoreContext& ctx);
// Reads one archived component of the accepted classes; none for a null tag.
// `numbered`: the component is one that links may name (top level or in a
// group), numbered before its children.
std::unique_ptr<CODComponent> load_component(DiagramArchiveReader& ar, CODComponent::LoadContext& ctx,
                                             const std::vector<std::string>& accepted, bool numbered);
