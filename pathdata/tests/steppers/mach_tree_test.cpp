#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

using MachTree::AddChild;
using MachTree::DatumNode;
using MachTree::Node;
using MachTree::NodeID;
using MachTree::NodePtr;

TEST(MachTreeNames, RootNodeName) { EXPECT_STREQ(MachTree::kRootNodeName, "MARSK ROOT"); }

TEST(MachTreeNames, NodeNamesFromNumbers) {
  EXPECT_EQ(MachTree::ToString<short>(-7), "-7");
  EXPECT_EQ(MachTree::ToString<int>(1000), "1000");
  EXPECT_EQ(MachTree::ToolPosName(2, 14), "MARSK TOOLPOS (2, 14)");
  MachTree::ToolPosNode pos(2, 14, trMatrix{});
  EXPECT_EQ(pos.name(), "MARSK TOOLPOS (2, 14)");
  EXPECT_EQ(pos.id(), (NodeID{NodeID::ToolPos, 2, 14}));
  EXPECT_EQ(pos.tool, 0);
  EXPECT_FALSE(pos.atc);
}

TEST(MachTreeIDs, DefaultOrderAndEquality) {
  EXPECT_EQ(NodeID{}, (NodeID{0, 0, 0}));
  EXPECT_EQ(MachTree::kNoneID, (NodeID{10, -1, 0}));
  EXPECT_LT((NodeID{2, 1, 0}), (NodeID{2, 1, 1}));
  EXPECT_LT((NodeID{2, 1, 1}), (NodeID{3, 0, 0}));
  EXPECT_LT((NodeID{2, -5, 9}), (NodeID{2, 1, 0}));  // signed comparison
  const std::set<NodeID> ids{{3, 0, 0}, {2, 1, 1}, {2, 1, 0}, {2, 1, 0}};
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(*ids.begin(), (NodeID{2, 1, 0}));
  // Equal fields are equal whatever node carries them.
  DatumNode a("a", "", NodeID{NodeID::Part, 4, 0}), b("b", "x", NodeID{7, 4, 0});
  EXPECT_EQ(a.id(), b.id());
  EXPECT_EQ(NodeID(NodeID::Part, NodeID::Val(4, 0)), a.id());
}

TEST(MachTreeIDs, RecordsNameNoNodeByDefault) {
  const InterpSet set;
  const InterpSetInfo info;
  const MachTree::NamedAxisVal val;
  EXPECT_EQ(set.ends[0], MachTree::kNoneID);
  EXPECT_EQ(set.ends[1], MachTree::kNoneID);
  for (const NodeID& id : info.ids) EXPECT_EQ(id, MachTree::kNoneID);
  EXPECT_TRUE(val.name.empty());
}

TEST(MachTreeIDs, CustomAxisSerialsKeepGrowing) {
  MachTree::AxisNode first("u1");
  MachTree::AxisNode second("u2");
  EXPECT_EQ(first.id().type, NodeID::Custom);
  EXPECT_EQ(second.id().val.a, first.id().val.a + 1);
  EXPECT_GE(first.id().val.a, 0);
  EXPECT_NE(first.id(), MachTree::kNoneID);
}

std::shared_ptr<MachTree::RotaryAxisNode> MakeRotary(const NodePtr& parent, const TPt3d& dir, const TPt3d& centre) {
  auto r = std::make_shared<MachTree::RotaryAxisNode>("C", "C", NodeID{NodeID::Axis, 0, 0});
  r->direction = dir;
  r->center = centre;
  if (parent) AddChild(parent, r);
  return r;
}

TPt3d ChildPointInRoot(const Node& child, TPt3d p) { return TransformPos(p, child.matrix()); }

TEST(MachTreeMatrices, RotaryAxisTurnsAboutItsCentre) {
  auto root = std::make_shared<Node>(MachTree::kRootNodeName, "", NodeID{});
  auto c = MakeRotary(root, {0, 0, 1}, {10, 0, 0});
  auto child = std::make_shared<DatumNode>("wp", "", NodeID{NodeID::WorkPiece, 1, 0}, trMatrix{});
  AddChild(c, child);

  c->set_state(90);
  const TPt3d moved = ChildPointInRoot(*child, {11, 0, 0});
  EXPECT_NEAR(moved.z, 0, 1e-12);
  const TPt3d from{1, 0, 0}, to{moved.x - 10, moved.y, 0};
  EXPECT_NEAR(to.length(), 1, 1e-12);
  EXPECT_NEAR(Dot(from, to), 0, 1e-12);  // a quarter turn away
  const TPt3d centre = ChildPointInRoot(*child, {10, 0, 0});
  EXPECT_NEAR((centre - TPt3d{10, 0, 0}).length(), 0, 1e-12);

  c->set_state(360);
  for (const TPt3d p : {TPt3d{11, 0, 0}, TPt3d{-3, 4, 5}, TPt3d{0, 0, 0}}) {
    EXPECT_NEAR((ChildPointInRoot(*child, p) - p).length(), 0, 1e-12);
  }
}

TEST(MachTreeMatrices, LinearAxisTranslatesItsSubtree) {
  auto root = std::make_shared<Node>("root", "", NodeID{});
  auto z = std::make_shared<MachTree::LinearAxisNode>("Z", "Z", NodeID{NodeID::Axis, 2, 0});
  AddChild(root, z);
  auto tg = std::make_shared<DatumNode>("tg", "", NodeID{2, 1, 0}, trMatrix{});
  AddChild(z, tg);
  EXPECT_EQ(z->direction, (TPt3d{0, 0, 1}));
  z->set_state(-5);
  const TPt3d p = ChildPointInRoot(*tg, {1, 2, 3});
  EXPECT_NEAR((p - TPt3d{1, 2, -2}).length(), 0, 1e-12);
}

TEST(MachTreeMatrices, NodeTransformBetweenNodes) {
  auto root = std::make_shared<Node>("root", "", NodeID{});
  trMatrix datum;
  RotationMatrix(datum, {1, 0, 0}, 1, 0);
  TranslateMatrix(datum, {3, -2, 7});
  auto parent = std::make_shared<DatumNode>("p", "", NodeID{4, 1, 0}, datum);
  AddChild(root, parent);
  trMatrix second;
  TranslationMatrix(second, {0, 5, 0});
  auto child = std::make_shared<DatumNode>("c", "", NodeID{4, 2, 0}, second);
  AddChild(parent, child);

  trMatrix m;
  MachTree::GetNodeTransform(*child, *child, m);
  EXPECT_TRUE(EqualMatrix(m, trMatrix{}));
  MachTree::GetNodeTransform(*child, *parent, m);
  EXPECT_TRUE(EqualMatrix(m, second));
  MachTree::GetNodeTransform(*parent, *root, m);
  EXPECT_TRUE(EqualMatrix(m, datum));
  trMatrix back = child->GetInverseMatrix();
  ConcatMatrices(back, child->matrix());
  EXPECT_TRUE(EqualMatrix(back, trMatrix{}));
}

// The world matrix of each node of a chain, bit for bit, is the product of the local transforms
// from the root down: a datum's matrix, an axis's motion at its value (nothing at 0); its inverse
// is that product inverted.
trMatrix ChainProduct(const Node& n) {
  std::vector<const Node*> chain;
  for (const Node* at = &n; at; at = at->parent().get()) chain.push_back(at);
  trMatrix m;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const auto* d = dynamic_cast<const DatumNode*>(*it)) {
      ConcatMatrices(m, d->datum());
    } else if (const auto* a = MachTree::AsAxis(*it); a && a->state() != 0) {
      trMatrix motion;
      ConcatMatrices(m, a->motion_mx(a->state(), motion));
    }
  }
  return m;
}

bool SameBits(const trMatrix& a, const trMatrix& b) {
  if (a.cls != b.cls) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::memcmp(&a.m[i][j], &b.m[i][j], sizeof(double)) != 0) return false;
  return true;
}

TEST(MachTreeMatrices, ChainFramesAreTheProductOfTheirTransformsToTheBit) {
  const double inf = std::numeric_limits<double>::infinity();
  trMatrix turned;  // a half turn about Y: entries of -0 and 1e-16 in the linear part
  RotationMatrix(turned, {0, 1, 0}, std::sin(M_PI), std::cos(M_PI));
  TranslateMatrix(turned, {-0.0, 2.5, -1e-300});
  trMatrix mirrored;  // unit size but -0 on the diagonal's neighbours: not a plain shift
  mirrored.m[0][1] = -0.0;
  mirrored.m[0][3] = 0.1;
  ClassifyMatrix(mirrored);
  trMatrix shift;
  TranslationMatrix(shift, {0.1, -0.0, 1e-320});
  trMatrix blown;  // a linear part that is not finite
  blown.m[1][1] = inf;
  ClassifyMatrix(blown);
  struct Case {
    const char* name;
    trMatrix base;  // the datum at the top of the chain
    double x, y, z;  // the linear axes' values
    TPt3d xDir;
  };
  const Case cases[] = {
      {"shifts only", shift, 0.1, 0.2, -0.3, {1, 0, 0}},
      {"negative zeros", shift, -0.0, 0.0, -0.0, {1, 0, 0}},
      {"under a half turn", turned, 12.345678901, -0.0, 1e-310, {1, 0, 0}},
      {"under a mirror-like datum", mirrored, 3, -4, 5, {0, -0.0, 1}},
      {"slanted axis", turned, 1e15, -1e-15, 7, {0.6, 0.8, -0.0}},
      {"axis far out", shift, 1e308, 1e308, -1e308, {1, 0, 0}},
      {"not a number", turned, std::nan(""), 1, inf, {1, 0, 0}},
      {"infinite linear part above", blown, 1, 2, 3, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<Node>("root", "", NodeID{});
    auto base = std::make_shared<DatumNode>("base", "", NodeID{4, 1, 0}, c.base);
    auto x = std::make_shared<MachTree::LinearAxisNode>("X", "", NodeID{1, 0, 0});
    auto y = std::make_shared<MachTree::LinearAxisNode>("Y", "", NodeID{1, 1, 0});
    auto mid = std::make_shared<DatumNode>("mid", "", NodeID{4, 2, 0}, shift);
    auto z = std::make_shared<MachTree::LinearAxisNode>("Z", "", NodeID{1, 2, 0});
    auto tip = std::make_shared<DatumNode>("tip", "", NodeID{4, 3, 0}, turned);
    auto end = std::make_shared<DatumNode>("end", "", NodeID{4, 4, 0}, mirrored);
    x->direction = c.xDir;
    y->direction = {0, 1, 0};
    AddChild(root, base);
    AddChild(base, x);
    AddChild(x, y);
    AddChild(y, mid);
    AddChild(mid, z);
    AddChild(z, tip);
    AddChild(tip, end);
    x->set_state(c.x);
    y->set_state(c.y);
    z->set_state(c.z);
    // Asked from the far end first (the whole chain placed at once), then again after one axis
    // moved (placed from the nearest frame still known).
    for (int round = 0; round < 2; ++round) {
      for (const NodePtr& n : std::vector<NodePtr>{end, tip, z, mid, y, x, base}) {
        SCOPED_TRACE(n->name());
        const trMatrix product = ChainProduct(*n);
        EXPECT_TRUE(SameBits(n->matrix(), product));
        trMatrix inverse = product;
        InvertMatrix(inverse);
        EXPECT_TRUE(SameBits(n->GetInverseMatrix(), inverse));
      }
      y->set_state(c.y == 0 ? 0.25 : -c.y);
    }
  }
}

// A subtree hung elsewhere, taken off or closed up over a spliced node stands where its new
// chain puts it: nothing it kept under the old chain is read again.
TEST(MachTreeMatrices, ASubtreeLinkedAnewIsPlacedByItsNewChain) {
  struct Rig {
    NodePtr root, x, turned, other, d, leaf;
  };
  const auto build = [] {
    Rig r;
    r.root = std::make_shared<Node>("root", "", NodeID{});
    auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID{1, 0, 0});
    x->direction = {1, 0, 0};
    AddChild(r.root, x);
    x->set_state(3);
    r.x = x;
    trMatrix m;
    RotationMatrix(m, {0, 0, 1}, std::sin(40 * M_PI / 180), std::cos(40 * M_PI / 180));
    TranslateMatrix(m, {1, 0, 0});
    r.turned = std::make_shared<DatumNode>("turned", "", NodeID{4, 1, 0}, m);
    AddChild(r.x, r.turned);
    r.other = std::make_shared<DatumNode>("other", "", NodeID{4, 2, 0}, TranslationMatrix(m, {5, 0, 0}));
    AddChild(r.root, r.other);
    r.d = std::make_shared<DatumNode>("d", "", NodeID{4, 3, 0}, TranslationMatrix(m, {0, 0, 1}));
    AddChild(r.turned, r.d);
    r.leaf = std::make_shared<DatumNode>("leaf", "", NodeID{4, 4, 0}, TranslationMatrix(m, {0, 2, 0}));
    AddChild(r.d, r.leaf);
    return r;
  };
  const struct {
    const char* name;
    void (*link)(const Rig&);
  } cases[] = {
      {"hung under another parent", [](const Rig& r) { AddChild(r.other, r.d); }},
      {"hung under the root", [](const Rig& r) { AddChild(r.root, r.d); }},
      {"taken off", [](const Rig& r) { MachTree::DetachNode(r.d); }},
      {"closed up over its turned parent", [](const Rig& r) { MachTree::SpliceOutNode(r.turned); }},
      {"closed up over itself", [](const Rig& r) { MachTree::SpliceOutNode(r.d); }},
  };
  for (const auto& c : cases) {
    const Rig r = build();
    // Everything below the axis known first, matrices, inverses and the chain's shifts alike.
    for (const NodePtr& n : {r.x, r.turned, r.d, r.leaf}) (void)n->GetInverseMatrix();
    trMatrix before;
    MachTree::GetNodeTransform(*r.leaf, *r.root, before);
    c.link(r);
    for (const NodePtr& n : {r.d, r.leaf}) {
      const trMatrix expected = ChainProduct(*n);
      EXPECT_TRUE(SameBits(n->matrix(), expected)) << c.name << ", " << n->name();
      trMatrix back = n->GetInverseMatrix();
      ConcatMatrices(back, n->matrix());
      EXPECT_TRUE(EqualMatrix(back, trMatrix{})) << c.name << ", " << n->name();
    }
    // The transform from the leaf to the top of its new chain is read from that chain too.
    const Node* top = r.leaf.get();
    while (top->parent()) top = top->parent().get();
    trMatrix now, expected = ChainProduct(*top);
    InvertMatrix(expected);
    ConcatMatrices(expected, ChainProduct(*r.leaf));
    MachTree::GetNodeTransform(*r.leaf, *top, now);
    EXPECT_TRUE(EqualMatrix(now, expected)) << c.name;
    EXPECT_FALSE(EqualMatrix(now, before)) << c.name;
  }
}

TEST(MachTreeMatrices, SetStateInvalidatesOnlyOnChange) {
  auto root = std::make_shared<Node>("root", "", NodeID{});
  auto side = std::make_shared<DatumNode>("side", "", NodeID{4, 9, 0}, trMatrix{});
  AddChild(root, side);
  auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID{1, 0, 0});
  x->direction = {1, 0, 0};
  AddChild(root, x);
  auto c = MakeRotary(x, {0, 0, 1}, {});
  auto wp = std::make_shared<DatumNode>("wp", "", NodeID{3, 1, 0}, trMatrix{});
  AddChild(c, wp);
  x->set_state(4);
  c->set_state(30);
  const std::vector<NodePtr> all{root, side, x, c, wp};
  for (const auto& n : all) {
    (void)n->GetInverseMatrix();
    EXPECT_TRUE(n->matrix_valid() && n->inverse_valid()) << n->name();
  }

  EXPECT_EQ(c->set_state(30), 30);  // same value: nothing changes
  EXPECT_EQ(x->set_state(4), 4);
  for (const auto& n : all) EXPECT_TRUE(n->matrix_valid() && n->inverse_valid()) << n->name();

  EXPECT_EQ(c->set_state(120), 30);  // exactly the axis and its descendants
  EXPECT_TRUE(root->matrix_valid() && side->matrix_valid() && x->matrix_valid());
  EXPECT_FALSE(c->matrix_valid() || c->inverse_valid() || wp->matrix_valid() || wp->inverse_valid());
  const TPt3d p = ChildPointInRoot(*wp, {1, 0, 0});
  EXPECT_NEAR(p.x, 4 + std::cos(120 * M_PI / 180), 1e-12);
  EXPECT_NEAR(std::fabs(p.y), std::sin(120 * M_PI / 180), 1e-12);

  // Not a number always counts as a change.
  (void)wp->matrix();
  c->set_state(std::nan(""));
  EXPECT_FALSE(wp->matrix_valid());
}

TEST(MachTreeMatrices, AMoveDropsTheCachesOfASubtreeWiderThanTheLocalRoom) {
  // X carries 150 datums, each carrying one more: far more nodes waiting at once than the walk
  // keeps in its local array. Half the leaves are known by their matrices, half by the
  // translations a transform leaves; after X moves none may be known, and each is found anew.
  auto root = std::make_shared<Node>("root", "", NodeID{});
  auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID{1, 0, 0});
  x->direction = {1, 0, 0};
  AddChild(root, x);
  std::vector<NodePtr> mids, leaves;
  for (int i = 0; i < 150; ++i) {
    trMatrix m;
    auto mid = std::make_shared<DatumNode>("m", "", NodeID{4, i, 0}, TranslationMatrix(m, {0, double(i), 0}));
    auto leaf = std::make_shared<DatumNode>("l", "", NodeID{4, i, 1}, TranslationMatrix(m, {0, 0, 0.5 * i}));
    AddChild(x, mid);
    AddChild(mid, leaf);
    mids.push_back(mid);
    leaves.push_back(leaf);
  }
  auto placeOf = [&](int i) {
    trMatrix m;
    MachTree::GetNodeTransform(*leaves[size_t(i)], *root, m);
    return TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]};
  };
  for (double at : {4.0, -2.5, 1e3}) {
    for (int i = 0; i < 150; ++i) {
      if (i % 2) (void)leaves[size_t(i)]->GetInverseMatrix();
      else (void)placeOf(i);
    }
    x->set_state(at);
    for (int i = 0; i < 150; ++i) {
      EXPECT_FALSE(mids[size_t(i)]->matrix_valid() || leaves[size_t(i)]->matrix_valid()) << i;
      const TPt3d p = placeOf(i);
      EXPECT_EQ(p.x, at) << i;
      EXPECT_EQ(p.y, double(i)) << i;
      EXPECT_EQ(p.z, 0.5 * i) << i;
    }
  }
}

TEST(MachTreeMatrices, AMoveDropsWhatIsKnownBelowTheAxisInEveryShapeOfSubtree) {
  // Trees given by each node's parent (node 0 the root, node 1 the axis X that moves, the rest
  // datums that shift). Before each move some nodes are read by their matrices, some by the
  // translations a transform leaves, some not at all, so that a known child may follow one that
  // is not. After the move nothing below X may be known, everything else keeps what it had, and
  // every transform is the product of the chain, bit for bit.
  struct Shape {
    const char* name;
    std::vector<int> parent;
  };
  auto chain = [](int n) {
    std::vector<int> p{-1, 0};
    for (int i = 2; i < n; ++i) p.push_back(i - 1);
    return p;
  };
  auto comb = [](int teeth) {  // a spine below X with a leaf off each of its nodes
    std::vector<int> p{-1, 0};
    int spine = 1;
    for (int i = 0; i < teeth; ++i) {
      p.push_back(spine);  // the leaf
      p.push_back(spine);  // the next spine node
      spine = int(p.size()) - 1;
    }
    return p;
  };
  auto fans = [](int width, int depth) {  // X with width children, each the top of a chain
    std::vector<int> p{-1, 0};
    for (int w = 0; w < width; ++w) {
      int at = 1;
      for (int d = 0; d < depth; ++d) {
        p.push_back(at);
        at = int(p.size()) - 1;
      }
    }
    return p;
  };
  auto levels = [](int width) {  // X with width children, each with width children
    std::vector<int> p{-1, 0};
    for (int w = 0; w < width; ++w) {
      p.push_back(1);
      const int mid = int(p.size()) - 1;
      for (int v = 0; v < width; ++v) p.push_back(mid);
    }
    return p;
  };
  const std::vector<Shape> shapes{
      {"X alone", {-1, 0}},
      {"chain of 200", chain(200)},
      {"comb", comb(30)},
      {"fan of 3", fans(3, 4)},
      {"fan wider than the local room", fans(100, 2)},
      {"two levels", levels(12)},
      {"siblings of X and a branch above it", {-1, 0, 0, 2, 1, 1, 4, 5, 5}},
  };
  for (size_t si = 0; si < shapes.size(); ++si) {
    const Shape& shape = shapes[si];
    SCOPED_TRACE(shape.name);
    std::vector<NodePtr> nodes;
    auto x = std::make_shared<MachTree::LinearAxisNode>("X", "X", NodeID{1, 0, 0});
    x->direction = {1, 0.5, 0};
    for (size_t i = 0; i < shape.parent.size(); ++i) {
      if (i == 0) {
        nodes.push_back(std::make_shared<Node>("root", "", NodeID{}));
      } else if (i == 1) {
        nodes.push_back(x);
      } else {
        trMatrix m;
        TranslationMatrix(m, {0.25 * double(i), -1.0 * double(i % 7), 3.0});
        nodes.push_back(std::make_shared<DatumNode>("d", "", NodeID{4, int(i), 0}, m));
      }
      if (i > 0) AddChild(nodes[size_t(shape.parent[i])], nodes.back());
    }
    std::vector<bool> belowX(nodes.size(), false);
    for (size_t i = 1; i < nodes.size(); ++i) belowX[i] = i == 1 || belowX[size_t(shape.parent[i])];
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(round);
      for (size_t i = 0; i < nodes.size(); ++i) {
        switch ((i + si + size_t(round)) % 3) {
          case 0: break;
          case 1: (void)nodes[i]->GetInverseMatrix(); break;
          default: {
            trMatrix m;
            MachTree::GetNodeTransform(*nodes[i], *nodes[0], m);
          }
        }
      }
      std::vector<bool> matrixBefore, inverseBefore;
      for (const NodePtr& n : nodes) {
        matrixBefore.push_back(n->matrix_valid());
        inverseBefore.push_back(n->inverse_valid());
      }
      x->set_state(round % 2 ? -7.5 : 1.0 + round);
      for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        if (belowX[i]) {
          EXPECT_FALSE(nodes[i]->matrix_valid());
          EXPECT_FALSE(nodes[i]->inverse_valid());
        } else {
          EXPECT_EQ(nodes[i]->matrix_valid(), matrixBefore[i]);
          EXPECT_EQ(nodes[i]->inverse_valid(), inverseBefore[i]);
        }
      }
      // The translations first (a translation left from before the move would show here), then
      // the matrices.
      for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const trMatrix product = ChainProduct(*nodes[i]);
        trMatrix m;
        MachTree::GetNodeTransform(*nodes[i], *nodes[0], m);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(m.m[r][3], product.m[r][3]);
        EXPECT_TRUE(SameBits(nodes[i]->matrix(), product));
      }
    }
  }
}

TEST(MachTreeMatrices, AxisGeometryFollowsATransform) {
  auto root = std::make_shared<Node>("root", "", NodeID{});
  auto c = MakeRotary(root, {0, 0, 1}, {1, 0, 0});
  auto lin = std::make_shared<MachTree::LinearAxisNode>("Y", "", NodeID{1, 1, 0});
  AddChild(c, lin);
  trMatrix shiftTurn;
  RotationMatrix(shiftTurn, {1, 0, 0}, 1, 0);  // Z turns onto +-Y
  TranslateMatrix(shiftTurn, {0, 0, 5});
  (void)lin->matrix();
  c->transform(shiftTurn);
  EXPECT_NEAR(std::fabs(c->direction.y), 1, 1e-12);
  EXPECT_NEAR((c->center - TPt3d{1, 0, 5}).length(), 0, 1e-12);
  EXPECT_FALSE(lin->matrix_valid());
  lin->transform(shiftTurn);
  EXPECT_NEAR(lin->direction.length(), 1, 1e-12);
  EXPECT_NEAR(lin->direction.z, 0, 1e-12);
}

TEST(MachTreeNodes, TurretGroupInPartUnits) {
  trMatrix metres;
  TranslationMatrix(metres, {0.1, 0, -0.5});
  metres.cls = 0;  // the flag is the node's to set
  struct Case {
    bool inches;
    double factor;
  };
  const bool saved = PartUnitsInches();
  for (const Case& k : {Case{true, 39.37007874}, Case{false, 1000}}) {
    SetPartUnits(k.inches);
    MachTree::TGNode tg("Turret", "T1", 2, metres, 3, true, "TC");
    EXPECT_EQ(tg.id(), (NodeID{NodeID::TurretGroup, 2, 0}));
    EXPECT_NEAR(tg.datum().m[0][3], 0.1 * k.factor, 1e-9);
    EXPECT_NEAR(tg.datum().m[2][3], -0.5 * k.factor, 1e-9);
    EXPECT_TRUE(tg.datum().cls & kMatTranslate);
    EXPECT_TRUE(tg.changer && tg.bidirectional);
    EXPECT_EQ(tg.current_pos, -1);
    EXPECT_EQ(tg.tc_axis, "TC");
  }
  SetPartUnits(saved);
  EXPECT_FALSE(MachTree::TGNode("T", "", 1, metres, 1, false, "").changer);
}

TEST(MachTreeNodes, ToolNodeTakesTheMountMatrixFromItsHook) {
  MachTree::ToolNode none(12);
  EXPECT_EQ(none.name(), "MARSK T12");
  EXPECT_EQ(none.id(), (NodeID{NodeID::Tool, 12, 0}));
  EXPECT_TRUE(EqualMatrix(none.datum(), trMatrix{}));
  MachTree::SetToolMountMatrixHook([](int16_t tool, trMatrix& out) {
    if (tool != 3) return false;
    TranslationMatrix(out, {0, 0, -42});
    return true;
  });
  MachTree::ToolNode three(3), four(4);
  MachTree::SetToolMountMatrixHook(nullptr);
  EXPECT_DOUBLE_EQ(three.datum().m[2][3], -42);
  EXPECT_EQ(three.tool, 3);
  EXPECT_TRUE(EqualMatrix(four.datum(), trMatrix{}));
}

// The frame kind each node keeps, as its class and datum tell it: the kind a chain read and a
// placement go by, which must never lag behind a new datum or be lost by a copy.
Node::FrameKind KindByClass(const Node& n) {
  if (const auto* d = dynamic_cast<const DatumNode*>(&n)) {
    const trMatrix unit;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        if (std::memcmp(&d->datum().m[i][k], &unit.m[i][k], sizeof(double)) != 0) return Node::FrameKind::TurnDatum;
    return Node::FrameKind::ShiftDatum;
  }
  if (const auto* a = dynamic_cast<const MachTree::AxisNode*>(&n)) {
    switch (a->axis_type()) {
      case MachTree::AxisNode::Linear: return Node::FrameKind::LinearAxis;
      case MachTree::AxisNode::Rotary: return Node::FrameKind::RotaryAxis;
      case MachTree::AxisNode::Other: return Node::FrameKind::OtherAxis;
    }
  }
  return Node::FrameKind::Plain;
}

void ExpectKindAgrees(const Node& n) {
  SCOPED_TRACE(n.name());
  EXPECT_EQ(n.frame_kind(), KindByClass(n));
  const bool axis = dynamic_cast<const MachTree::AxisNode*>(&n) != nullptr;
  const bool datum = dynamic_cast<const DatumNode*>(&n) != nullptr;
  EXPECT_EQ(n.node_type(), axis ? Node::AxisKind : datum ? Node::Datum : Node::Plain);
  EXPECT_EQ(MachTree::AsAxis(&n) != nullptr, axis);
}

TEST(MachTreeNodes, EveryNodeKeepsTheFrameKindItsClassAndDatumGive) {
  trMatrix shift, turned, negZero, blown;
  TranslationMatrix(shift, {1.5, -2, 3});
  RotationMatrix(turned, {0, 0, 1}, 1, 0);
  negZero.m[1][0] = -0.0;  // equal to the unit matrix, but not to the bit
  blown.m[2][2] = std::nan("");
  trMatrix metres;
  TranslationMatrix(metres, {0.1, 0, -0.5});
  const std::vector<NodePtr> nodes = {
      std::make_shared<Node>("plain", "", NodeID{}),
      std::make_shared<DatumNode>("default datum", "", NodeID{4, 1, 0}),
      std::make_shared<DatumNode>("shift datum", "", NodeID{4, 2, 0}, shift),
      std::make_shared<DatumNode>("turned datum", "", NodeID{4, 3, 0}, turned),
      std::make_shared<DatumNode>("negative zero datum", "", NodeID{4, 4, 0}, negZero),
      std::make_shared<DatumNode>("blown datum", "", NodeID{4, 5, 0}, blown),
      std::make_shared<MachTree::ToolNode>(5),
      std::make_shared<MachTree::ToolPosNode>(1, 2, turned),
      std::make_shared<MachTree::ToolPosNode>(1, 3, shift),
      std::make_shared<MachTree::TGNode>("turret", "", 7, metres, 3, false, ""),
      std::make_shared<MachTree::AxisNode>("custom"),
      std::make_shared<MachTree::AxisNode>("other", "", NodeID{1, 9, 0}),
      std::make_shared<MachTree::LinearAxisNode>("X", "", NodeID{1, 0, 0}),
      std::make_shared<MachTree::RotaryAxisNode>("C", "", NodeID{1, 5, 0}),
  };
  const Node::FrameKind expected[] = {
      Node::FrameKind::Plain,      Node::FrameKind::ShiftDatum, Node::FrameKind::ShiftDatum,
      Node::FrameKind::TurnDatum,  Node::FrameKind::TurnDatum,  Node::FrameKind::TurnDatum,
      Node::FrameKind::ShiftDatum, Node::FrameKind::TurnDatum,  Node::FrameKind::ShiftDatum,
      Node::FrameKind::ShiftDatum, Node::FrameKind::OtherAxis,  Node::FrameKind::OtherAxis,
      Node::FrameKind::LinearAxis, Node::FrameKind::RotaryAxis,
  };
  ASSERT_EQ(nodes.size(), std::size(expected));
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i]->frame_kind(), expected[i]) << nodes[i]->name();
    ExpectKindAgrees(*nodes[i]);
    ExpectKindAgrees(*nodes[i]->clone());
  }
  // A deep copy of a tree holding every kind keeps each node's.
  for (size_t i = 1; i < nodes.size(); ++i) AddChild(nodes[i - 1], nodes[i]);
  std::vector<NodePtr> copies;
  for (NodePtr n = MachTree::CopyTree(nodes[0]); n; n = n->children().empty() ? nullptr : n->children()[0])
    copies.push_back(n);
  ASSERT_EQ(copies.size(), nodes.size());
  for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(copies[i]->frame_kind(), expected[i]) << copies[i]->name();
}

// A new datum changes the kind of its frame: every frame below is then placed, and read by the
// chains of shifts, by the new one, to the bit of the product of the local transforms.
TEST(MachTreeNodes, ANewDatumChangesTheFrameKindAndWhatIsPlacedBelowIt) {
  trMatrix shift, turned, negZero, blown, farShift;
  TranslationMatrix(shift, {1.5, -2, 3});
  RotationMatrix(turned, {0, 0, 1}, 1, 0);
  TranslateMatrix(turned, {4, 0, 0});
  negZero.m[1][0] = -0.0;
  negZero.m[0][3] = 2;
  blown.m[2][2] = std::nan("");
  TranslationMatrix(farShift, {1e300, -0.0, 1e-300});
  const struct {
    const char* what;
    trMatrix datum;
  } steps[] = {{"turned", turned}, {"shifted", shift}, {"a negative zero", negZero}, {"shifted far", farShift},
               {"not a number", blown},   {"the unit", trMatrix{}}, {"turned again", turned}};
  auto root = std::make_shared<Node>("root", "", NodeID{});
  auto datum = std::make_shared<DatumNode>("datum", "", NodeID{4, 1, 0}, shift);
  auto tool = std::make_shared<MachTree::ToolNode>(2);
  auto x = std::make_shared<MachTree::LinearAxisNode>("X", "", NodeID{1, 0, 0});
  auto tip = std::make_shared<DatumNode>("tip", "", NodeID{4, 2, 0}, shift);
  AddChild(root, datum);
  AddChild(datum, tool);
  AddChild(tool, x);
  AddChild(x, tip);
  x->set_state(0.3);
  for (const DatumNode* changed : {static_cast<DatumNode*>(datum.get()), static_cast<DatumNode*>(tool.get())}) {
    for (const auto& s : steps) {
      SCOPED_TRACE(std::string(changed->name()) + " " + s.what);
      // Known before the change, matrices and the shifts a read leaves: the change must drop them.
      tip->matrix();
      trMatrix before;
      MachTree::GetNodeTransform(*tip, *root, before);
      const_cast<DatumNode*>(changed)->set_datum(s.datum);
      ExpectKindAgrees(*changed);
      ExpectKindAgrees(*changed->clone());
      trMatrix got;
      MachTree::GetNodeTransform(*tip, *root, got);
      const trMatrix product = ChainProduct(*tip);
      EXPECT_TRUE(SameBits(tip->matrix(), product));
      trMatrix want = root->GetInverseMatrix();  // the general way, from the checked matrices
      ConcatMatrices(want, tip->matrix());
      EXPECT_TRUE(SameBits(got, want));
    }
    datum->set_datum(shift);
    tool->set_datum(trMatrix{});
  }
}

struct SmallTree {
  NodePtr root, a, b, c, a1, a2;
};

SmallTree MakeSmallTree() {
  SmallTree t;
  t.root = std::make_shared<Node>("root", "", NodeID{});
  auto mk = [](const char* n, int k) { return std::make_shared<DatumNode>(n, "", NodeID{4, k, 0}, trMatrix{}); };
  t.a = mk("a", 1);
  t.b = mk("b", 2);
  t.c = mk("c", 3);
  t.a1 = mk("a1", 11);
  t.a2 = mk("a2", 12);
  AddChild(t.root, t.a);
  AddChild(t.root, t.b);
  AddChild(t.root, t.c);
  AddChild(t.a, t.a1);
  AddChild(t.a, t.a2);
  return t;
}

std::vector<std::string> Names(const std::vector<NodePtr>& v) {
  std::vector<std::string> out;
  for (const auto& n : v) out.push_back(n->name());
  return out;
}

TEST(MachTreeLinks, AddChildMovesAndRefusesCycles) {
  SmallTree t = MakeSmallTree();
  AddChild(t.root, t.a);  // already there: no duplicate
  EXPECT_EQ(Names(t.root->children()), (std::vector<std::string>{"a", "b", "c"}));
  AddChild(t.c, t.a);  // moves, the rest keep their order
  EXPECT_EQ(Names(t.root->children()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(t.a->parent(), t.c);
  // An ancestor (or the node itself) can never become a child.
  EXPECT_FALSE(MachTree::AddChildChecked(t.a1, t.root));
  EXPECT_FALSE(MachTree::AddChildChecked(t.a1, t.c));
  EXPECT_FALSE(MachTree::AddChildChecked(t.a, t.a));
  EXPECT_EQ(t.c->parent(), t.root);
  EXPECT_FALSE(t.root->parent());
  EXPECT_FALSE(MachTree::AddChildChecked(nullptr, t.a));
}

// Looking the same id up again and again from the same node (as every posted step does) finds
// what a fresh walk finds after each change: a new id, a node taken out, added or gone.
TEST(MachTreeLinks, RepeatedLookUpsByIdFollowTheTree) {
  SmallTree t = MakeSmallTree();
  const NodeID idB{4, 2, 0}, idNew{4, 99, 0};
  EXPECT_EQ(MachTree::FindNodeByID(idB, t.root), t.b);
  EXPECT_EQ(MachTree::FindNodeByID(idB, t.root), t.b);
  t.a2->set_id(idB);  // a2 comes before b in the walk
  EXPECT_EQ(MachTree::FindNodeByID(idB, t.root), t.a2);
  MachTree::DetachNode(t.a);
  EXPECT_EQ(MachTree::FindNodeByID(idB, t.root), t.b);
  EXPECT_EQ(MachTree::FindNodeByID(idB, t.a2, MachTree::Up), t.a2);
  EXPECT_EQ(MachTree::FindNodeByID(NodeID{4, 1, 0}, t.a1, MachTree::Up), t.a);

  EXPECT_EQ(MachTree::FindNodeByID(idNew, t.root), nullptr);
  auto added = std::make_shared<DatumNode>("n", "", idNew, trMatrix{});
  AddChild(t.c, added);
  EXPECT_EQ(MachTree::FindNodeByID(idNew, t.root), added);
  MachTree::DetachNode(added);
  added.reset();
  EXPECT_EQ(MachTree::FindNodeByID(idNew, t.root), nullptr);
}

// The first node with the id that a walk from start meets, without any kept answer.
struct FirstWithId final : MachTree::NodeVisitor {
  explicit FirstWithId(const NodeID& i) : id(i) {}
  void visit(const NodePtr& n) override {
    if (!found && n->id() == id) found = n;
  }
  bool done() override { return found != nullptr; }
  NodeID id;
  NodePtr found;
};

NodePtr WalkFor(const NodeID& id, const NodePtr& start, int32_t dir) {
  FirstWithId f(id);
  MachTree::WalkTree(start, f, dir);
  return f.found;
}

// Many more keys (id, start, direction) than answers are kept, asked in turns that repeat, come
// back after others pushed them out and stride across them, between changes of the tree: every
// answer is the walk's.
TEST(MachTreeLinks, LookUpsOfManyKeysInTurnFindWhatAWalkFinds) {
  auto root = std::make_shared<Node>("root", "", NodeID{});
  std::vector<NodePtr> nodes{root};
  for (int k = 0; k < 15; ++k) {
    auto n = std::make_shared<DatumNode>("n" + std::to_string(k), "", NodeID{4, k % 6, k % 2}, trMatrix{});
    AddChild(nodes[size_t(k / 3)], n);  // a few levels, several children each
    nodes.push_back(n);
  }
  struct Key {
    NodeID id;
    size_t start;
    int32_t dir;
  };
  std::vector<Key> keys;
  // From the root, where each change below alters some answers, and from inner nodes.
  for (int a = 0; a < 7; ++a)
    for (int b = 0; b < 2; ++b) {
      keys.push_back({NodeID{4, a, b}, 0, MachTree::Down});
      keys.push_back({NodeID{4, a, b}, size_t(1 + (a + b) % 3), MachTree::Down});
    }
  for (size_t s : {size_t(0), size_t(5), size_t(12), size_t(15)}) {
    keys.push_back({NodeID{4, 1, 1}, s, MachTree::Up});
    keys.push_back({NodeID{4, 1, 1}, s, MachTree::Down});
    keys.push_back({NodeID{}, s, MachTree::Up});
  }
  // Orders: the keys from the root whose answers the changes below alter (for {4, 0, 0},
  // {4, 5, 0}, {4, 1, 1}, {4, 3, 1}, {4, 6, 1}), first and last, so that each round starts with
  // answers kept before the change; between them one key again and again, a few in turn, all in
  // turn, strides through all, back again.
  const std::vector<size_t> altered = {0, 20, 6, 14, 26};
  std::vector<std::vector<size_t>> orders;
  orders.push_back(altered);
  orders.push_back({3, 3, 3, 3});
  orders.push_back({0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5});
  std::vector<size_t> all, stride, back;
  for (size_t i = 0; i < keys.size(); ++i) {
    all.push_back(i);
    stride.push_back((i * 7) % keys.size());
    back.push_back(keys.size() - 1 - i);
  }
  orders.push_back(all);
  orders.push_back(stride);
  orders.push_back(back);
  orders.push_back(all);
  orders.push_back(altered);
  auto askAll = [&](const char* after) {
    for (size_t o = 0; o < orders.size(); ++o) {
      for (size_t i : orders[o]) {
        const Key& k = keys[i];
        SCOPED_TRACE(testing::Message() << after << ", order " << o << ", key " << i);
        EXPECT_EQ(MachTree::FindNodeByID(k.id, nodes[k.start], k.dir), WalkFor(k.id, nodes[k.start], k.dir));
      }
    }
  };
  askAll("as made");
  nodes[1]->set_id(NodeID{4, 5, 0});  // the walk from the root meets {4, 0, 0} later, {4, 5, 0} first
  askAll("an id changed");
  MachTree::DetachNode(nodes[4]);  // with the first {4, 1, 1} and {4, 3, 1} below the root
  askAll("a subtree detached");
  AddChild(nodes[11], nodes[4]);
  askAll("the subtree added later in the walk");
  auto extra = std::make_shared<DatumNode>("extra", "", NodeID{4, 6, 1}, trMatrix{});
  AddChild(nodes[1], extra);
  askAll("a node added");
  MachTree::DetachNode(extra);
  extra.reset();
  askAll("that node gone");
}

TEST(MachTreeLinks, DetachAndSpliceOut) {
  SmallTree t = MakeSmallTree();
  MachTree::DetachNode(t.b);
  MachTree::DetachNode(nullptr);
  EXPECT_FALSE(t.b->parent());
  EXPECT_EQ(Names(t.root->children()), (std::vector<std::string>{"a", "c"}));

  AddChild(t.root, t.b);  // root: a, c, b
  MachTree::SpliceOutNode(t.a);
  EXPECT_EQ(Names(t.root->children()), (std::vector<std::string>{"c", "b", "a1", "a2"}));
  EXPECT_EQ(t.a1->parent(), t.root);
  EXPECT_FALSE(t.a->parent());
  EXPECT_TRUE(t.a->children().empty());
  MachTree::SpliceOutNode(t.a);  // no parent: unchanged
  MachTree::SpliceOutNode(t.root);
  EXPECT_EQ(t.root->children().size(), 4u);
}

TEST(MachTreeLinks, ExpiredParentCountsAsRoot) {
  NodePtr child;
  {
    auto parent = std::make_shared<Node>("p", "", NodeID{});
    auto x = std::make_shared<MachTree::LinearAxisNode>("X", "", NodeID{1, 0, 0});
    AddChild(parent, x);
    child = std::make_shared<DatumNode>("c", "", NodeID{4, 1, 0});
    AddChild(x, child);
    static_cast<MachTree::LinearAxisNode&>(*x).set_state(3);
    MachTree::DetachNode(x);  // x holds child; parent goes at the end of the block
  }
  EXPECT_FALSE(child->parent());
  EXPECT_TRUE(EqualMatrix(child->matrix(), trMatrix{}));
}

TEST(MachTreeCopies, CloneSharesChildrenCopyTreeSharesNothing) {
  SmallTree t = MakeSmallTree();
  auto rot = MakeRotary(t.a1, {0, 1, 0}, {1, 2, 3});
  rot->zero = 15;
  rot->limits = MachTree::AxisNode::Limits(-90, 90);
  rot->set_state(45);
  (void)rot->matrix();

  NodePtr shallow = t.a->clone();
  EXPECT_NE(shallow, t.a);
  EXPECT_EQ(shallow->children(), t.a->children());
  EXPECT_EQ(shallow->parent(), t.root);

  NodePtr copy = MachTree::CopyTree(t.root);
  std::vector<NodePtr> orig, copied;
  struct Gather : MachTree::NodeVisitor {
    std::vector<NodePtr>* out;
    void visit(const NodePtr& n) override { out->push_back(n); }
  } g1, g2;
  g1.out = &orig;
  g2.out = &copied;
  MachTree::WalkTree(t.root, g1, MachTree::Down);
  MachTree::WalkTree(copy, g2, MachTree::Down);
  ASSERT_EQ(orig.size(), copied.size());
  for (size_t i = 0; i < orig.size(); ++i) {
    EXPECT_NE(orig[i], copied[i]);
    EXPECT_EQ(orig[i]->name(), copied[i]->name());
    EXPECT_EQ(orig[i]->id(), copied[i]->id());
    for (const auto& k : copied[i]->children()) EXPECT_EQ(k->parent(), copied[i]);
  }
  auto rotCopy = MachTree::AsAxis(MachTree::FindNodeByID(rot->id(), copy));
  ASSERT_TRUE(rotCopy);
  auto& r = static_cast<MachTree::RotaryAxisNode&>(*rotCopy);
  EXPECT_EQ(r.axis_type(), MachTree::AxisNode::Rotary);
  EXPECT_EQ(r.state(), 45);
  EXPECT_EQ(r.zero, 15);
  EXPECT_TRUE(r.limits.limited);
  EXPECT_EQ(r.center, (TPt3d{1, 2, 3}));
  EXPECT_TRUE(r.matrix_valid());  // caches travel with the copy
  // Posing the copy leaves the source alone.
  r.set_state(10);
  EXPECT_EQ(rot->state(), 45);
  EXPECT_TRUE(rot->matrix_valid());

  EXPECT_FALSE(MachTree::CopyTree(nullptr));
  // A copy of an inner node keeps the source's parent link.
  EXPECT_EQ(MachTree::CopyTree(t.a)->parent(), t.root);
}

TEST(MachTreeCopies, CopyTowardKeepsOnlyTheBranchesToTheNodes) {
  SmallTree t = MakeSmallTree();
  NodePtr copy = MachTree::CopyTreeToward(t.root, {t.a2, t.c});
  ASSERT_TRUE(copy);
  EXPECT_EQ(Names(copy->children()), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Names(copy->children()[0]->children()), (std::vector<std::string>{"a2"}));
  EXPECT_EQ(copy->children()[0]->children()[0]->parent(), copy->children()[0]);
  EXPECT_FALSE(MachTree::CopyTreeToward(nullptr, {t.a}));
  EXPECT_TRUE(MachTree::CopyTreeToward(t.root, {})->children().empty());
}

struct Recorder : MachTree::NodeVisitor {
  std::vector<std::string> seen;
  std::string stop_at;
  void visit(const NodePtr& n) override { seen.push_back(n->name()); }
  bool done() override { return !seen.empty() && seen.back() == stop_at; }
};

TEST(MachTreeWalk, DownUpAndStop) {
  SmallTree t = MakeSmallTree();
  struct Case {
    NodePtr SmallTree::*start;
    int dir;
    const char* stop;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {&SmallTree::root, MachTree::Down, "", {"root", "a", "a1", "a2", "b", "c"}},
      {&SmallTree::root, 7, "", {"root", "a", "a1", "a2", "b", "c"}},  // any non-zero is down
      {&SmallTree::root, MachTree::Down, "a1", {"root", "a", "a1"}},
      {&SmallTree::a, MachTree::Down, "", {"a", "a1", "a2"}},
      {&SmallTree::a2, MachTree::Up, "", {"a2", "a", "root"}},
      {&SmallTree::a2, MachTree::Up, "a", {"a2", "a"}},
  };
  for (const Case& k : cases) {
    Recorder r;
    r.stop_at = k.stop;
    MachTree::WalkTree(t.*k.start, r, k.dir);
    EXPECT_EQ(r.seen, k.expected);
  }
  Recorder none;
  MachTree::WalkTree(NodePtr{}, none, MachTree::Down);
  EXPECT_TRUE(none.seen.empty());

  struct ConstRecorder : MachTree::ConstNodeVisitor {
    std::vector<std::string> seen;
    void visit(const std::shared_ptr<const Node>& n) override { seen.push_back(n->name()); }
  } cr;
  MachTree::WalkTree(std::shared_ptr<const Node>(t.a1), cr, MachTree::Up);
  EXPECT_EQ(cr.seen, (std::vector<std::string>{"a1", "a", "root"}));
}

}  // namespace
