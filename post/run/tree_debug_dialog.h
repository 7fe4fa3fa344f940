#pragma once
// The machine tree debug dialog, as a model the window shows: the tree items with the nodes
// they stand for, filled depth first from a root; the selected node's name and information;
// the choice of two nodes whose transform is shown; the value field that sets an axis node;
// and the "Never Show Again" switch. Each operation is the one the window's control runs, so a
// test (or the headless run) drives the dialog through them.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"

namespace Post {

class TreeDebugDialog {
 public:
  struct Item {
    std::string text;             // the node's name
    MachTree::Node* node = nullptr;  // the item's tag
    int32_t parent = -1;          // the index of the item above, -1 for the top item
  };

  // One top item for the root, filled from it; a null root gives no items.
  explicit TreeDebugDialog(const MachTree::NodePtr& root);

  // The caption; a null text leaves it as it is.
  void SetTitle(const char* text);
  const std::string& Title() const { return title_; }
  // "Never Show Again" stays visible but cannot be checked any more.
  void HideNever() { noShowEnabled_ = false; }
  // The check box as the user clicks it; nothing while it is disabled.
  void CheckNeverShowAgain(bool checked);
  bool ShowAgain() const { return !noShowChecked_; }

  const std::vector<Item>& Items() const { return items_; }
  // NodeList_AfterSelect: -1 or an index outside the items selects nothing, and nothing happens.
  void SelectItem(int32_t index);
  int32_t SelectedItem() const { return selected_; }
  // The Get Matrix button: starts choosing two nodes; a selected item is the first at once.
  void GetMatrix();
  // The Value field and the Set Value button.
  void SetValueText(const std::string& text) { value_ = text; }
  void SetValue();

  bool NodeTransformMode() const { return nodeTransformMode_; }
  const std::string& NodeName() const { return nodeName_; }
  const std::string& NodeInfo() const { return nodeInfo_; }
  const std::string& FirstNode() const { return firstText_; }
  const std::string& SecondNode() const { return secondText_; }
  // The last message box text (the transform between the two chosen nodes).
  const std::string& Message() const { return message_; }

  // DisplayNodeInfo: the name box and the information text of a node.
  void DisplayNodeInfo(const MachTree::Node& node);
  // The information text alone.
  static std::string NodeInfoText(const MachTree::Node& node);

 private:
  void AddNodes(MachTree::Node* node, int32_t item);

  MachTree::NodePtr root_;
  std::vector<Item> items_;
  std::string title_ = "TreeDebugDialog";
  bool noShowEnabled_ = true;
  bool noShowChecked_ = false;
  int32_t selected_ = -1;
  bool nodeTransformMode_ = false;
  MachTree::Node* first_ = nullptr;
  MachTree::Node* second_ = nullptr;
  std::string firstText_, secondText_;
  std::string nodeName_, nodeInfo_, value_, message_;
};

}  // namespace Post
