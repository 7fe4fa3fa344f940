// The loop tree: insertion by containment, removal of a level, the nesting rules between
// parent and child levels, and the tree dump.
#include "toolpaths/nckernel/nc_loop_tree.h"

#include <algorithm>
#include <cstdio>

#include "toolpaths/nckernel/switch_names.h"

namespace {

bool Ccw(const NC_Loop* l) { return l->direction == 1; }
const char* DirText(const NC_Loop* l) { return Ccw(l) ? " CCW" : " CW"; }
// An empty loop reports zero here and in FirstStart, so that the traces never read features[0] of
// a loop without features.
double FirstZ(const NC_Loop* l) { return l->count > 0 ? NC_Feature_Start(&l->features[0]).z : 0.0; }
TPt3d FirstStart(const NC_Loop* l) { return l->count > 0 ? NC_Feature_Start(&l->features[0]) : TPt3d{0, 0, 0}; }

// Works bottom up. Each loop's back pointer is cleared before its node goes, because the loops
// outlive the tree and would otherwise point at freed memory.
void DeleteChildren(NC_LoopNode* node) {
  for (NC_LoopNode* c : node->children) {
    DeleteChildren(c);
    if (c->loop) c->loop->node = nullptr;
    c->loop = nullptr;
    delete c;
  }
  node->children.clear();
}

// Tests each parent and child pair by direction and adds every level from lo to hi to the bad
// list. Two counter-clockwise loops need the parent exactly one level above the child, two holes
// the child one above the parent, and a mixed pair equal levels. For example, a counter-clockwise
// parent at level 5 with a counter-clockwise child at level 3 adds 3, 4 and 5.
void Check(const NC_LoopNode* node, int32_t* bad, int32_t* n, FILE* out) {
  if (node->children.empty()) return;
  if (node->loop) {
    const NC_Loop* P = node->loop;
    const int32_t pL = node->level;
    for (const NC_LoopNode* c : node->children) {
      // Asked again for each child, since an earlier sibling may just have added the parent's
      // level. Once it is listed, the remaining children are not tested, but the recursion below
      // still visits their subtrees.
      if (NC_IntList_Find(pL, bad, *n) < 0) {
        const int32_t cL = c->level;
        const bool pc = Ccw(P), cc = Ccw(c->loop);
        // This empty range stands for a pair that keeps the rules: the loop over v then runs zero
        // times.
        int32_t lo = 0, hi = -1, row = 0;
        if (pc && cc) {
          if (pL - cL != 1) lo = cL, hi = pL, row = 1;
        } else if (pc) {
          if (pL != cL) lo = std::min(pL, cL), hi = std::max(pL, cL), row = 2;
        } else if (cc) {
          if (pL != cL) lo = std::min(pL, cL), hi = std::max(pL, cL), row = 3;
        } else {
          if (cL - pL != 1) lo = pL, hi = cL, row = 4;
        }
        for (int32_t v = lo; v <= hi; ++v) {
          NC_IntList_Insert(v, bad, n);
          if (!out) continue;
          const TPt3d pp = FirstStart(P), cp = FirstStart(c->loop);
          std::fprintf(out, "  \n bad %d   pnode %p  pLevel %d  cnode %p cLevel %d  \n", row,
                       static_cast<const void*>(node), pL, static_cast<const void*>(c), cL);
          std::fprintf(out, "           ppoint %f  %f  \n", pp.x, pp.y);
          std::fprintf(out, "           cpoint %f  %f  \n", cp.x, cp.y);
        }
      }
      Check(c, bad, n, out);
    }
    return;
  }
  // A node without a loop, such as the root, has nothing to compare its children with, so only
  // their subtrees are tested.
  for (const NC_LoopNode* c : node->children) Check(c, bad, n, out);
}

void DumpTree(const NC_LoopNode* node) {
  const std::string path = NC_TreeStuffPath();
  if (FILE* out = path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {
    std::fputs(" \n ***** \n", out);
    const NC_Loop* l = node->loop;
    std::fprintf(out, "       node %p  level %d num_children %d  z %f dir %s len %f \n", static_cast<const void*>(node),
                 node->level, int32_t(node->children.size()), l ? FirstZ(l) : -99999999999.0, l ? DirText(l) : " ",
                 l ? NC_Loop_TotalLength(l) : -9999999999.0);
    for (const NC_LoopNode* c : node->children)
      std::fprintf(out, "              node %p level %d z %f  dir %s len %f \n", static_cast<const void*>(c), c->level,
                   FirstZ(c->loop), DirText(c->loop), NC_Loop_TotalLength(c->loop));
    std::fputs("  \n", out);
    // Closed before the recursion, which opens the same path again for each child.
    std::fclose(out);
  }
  if (node->loop) NC_Loop_Dump(node->loop);
  for (const NC_LoopNode* c : node->children) DumpTree(c);
}

}  // namespace

NC_LoopNode::~NC_LoopNode() { NC_LoopNode_Clear(this); }

void NC_LoopNode_Create(NC_LoopNode* node) {
  node->loop = nullptr;
  node->level = NC_RootLevel;
  node->parent = nullptr;
  node->children.clear();
}

void NC_LoopNode_Init(NC_LoopNode* node, int32_t level) {
  node->level = level;
  node->loop = nullptr;
  node->parent = nullptr;
}

void NC_LoopNode_Copy(NC_LoopNode* node, const NC_LoopNode* source) {
  node->loop = source->loop;
  node->level = source->level;
  node->parent = source->parent;
  node->children = source->children;
}

void NC_LoopNode_Destroy(NC_LoopNode* node) {
  NC_LoopNode_Clear(node);
  // The swap also gives back the vector's storage, which clear() would keep.
  std::vector<NC_LoopNode*>().swap(node->children);
}

void NC_LoopNode_Clear(NC_LoopNode* node) {
  DeleteChildren(node);
  if (node->loop) {
    node->loop->node = nullptr;
    node->loop = nullptr;
  }
}

int32_t NC_LoopNode_Compare(NC_Loop* a, int32_t levelA, NC_Loop* b, int32_t levelB, double tol) {
  if (!b) return -1;
  const int32_t r = NC_Loop_Containment(a, b, tol);
  // Only results 1 and 3 need the tie-break below; any other result is already the answer.
  if (r != 1 && r != 3) return r;
  if (levelA != levelB && a->direction == b->direction) {
    // Of two counter-clockwise loops the lower level counts as inside, of two holes the higher
    // one. A new counter-clockwise loop at level 2 against one at level 4 gives -1.
    if (Ccw(a)) return levelA < levelB ? -1 : 0;
    return levelB < levelA ? -1 : 0;
  }
  // With equal levels or opposite directions the shorter loop is the inner one; equal lengths give
  // 0, which makes the new loop the outer one.
  return NC_Loop_TotalLength(a) < NC_Loop_TotalLength(b) ? -1 : 0;
}

// Walks each loop down from the root into the first child that contains it, hangs it there, then
// moves the siblings it encloses beneath it. The nodes keep pointers into the loops array.
bool NC_LoopNode_InsertLevel(NC_LoopNode* root, NC_Loop* loops, int32_t n, int32_t level, double tol) {
  std::vector<int32_t> answers;
  for (int32_t k = 0; k < n; ++k) {
    NC_Loop* loop = &loops[k];
    if (loop->removed == 1) continue;
    NC_LoopNode* node = new NC_LoopNode;
    node->loop = loop;
    node->level = level;
    loop->node = node;
    NC_LoopNode* cur = root;
    for (bool descended = true; descended && !cur->children.empty();) {
      descended = false;
      answers.clear();
      for (NC_LoopNode* c : cur->children) {
        const int32_t a = NC_LoopNode_Compare(loop, level, c->loop, c->level, tol);
        answers.push_back(a);
        if (a == -1) {
          cur = c;
          descended = true;
          break;
        }
      }
    }
    node->parent = cur;
    // The answers belong to cur's children when the walk stopped there without descending.
    const bool ownAnswers = answers.size() == cur->children.size();
    cur->children.push_back(node);
    if (!ownAnswers) continue;
    std::vector<NC_LoopNode*> taken;
    // Going from the back keeps the lower indices valid while erasing. With children A, B, C and
    // answers 0, 2, 0, cur is left with B and the new node, which receives A and C.
    for (int32_t i = int32_t(answers.size()) - 1; i >= 0; --i) {
      if (answers[size_t(i)] != 0) continue;
      NC_LoopNode* c = cur->children[size_t(i)];
      taken.push_back(c);
      cur->children.erase(cur->children.begin() + i);
    }
    // Walked from the back: the earlier order is kept by appending in reverse.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      (*it)->parent = node;
      node->children.push_back(*it);
    }
  }
  return true;
}

// Each removed node's children move up to its parent, so nested loops of the same level can be
// removed in any order.
bool NC_LoopNode_RemoveLevel(NC_LoopNode* root, NC_Loop* loops, int32_t n) {
  (void)root;
  for (int32_t k = 0; k < n; ++k) {
    NC_LoopNode* q = loops[k].node;
    if (!q) continue;
    q->loop = nullptr;
    loops[k].node = nullptr;
    NC_LoopNode* p = q->parent;
    for (NC_LoopNode* c : q->children) {
      c->parent = p;
      if (p) p->children.push_back(c);
    }
    // Must come before the delete, as the destructor would otherwise delete the children just
    // handed to the parent.
    q->children.clear();
    if (p) p->children.erase(std::remove(p->children.begin(), p->children.end(), q), p->children.end());
    delete q;
  }
  return true;
}

// Every loop directly under the root must be counter-clockwise and of the given level. The test
// stops at the first that is not, adding only that level.
bool NC_LoopNode_CheckTop(const NC_LoopNode* root, int32_t level, int32_t* bad, int32_t* badCount) {
  for (const NC_LoopNode* c : root->children)
    if (c->level != level || !Ccw(c->loop)) {
      NC_IntList_Insert(c->level, bad, badCount);
      return false;
    }
  return true;
}

// The result covers the whole list, so entries already present on entry also make it false.
bool NC_LoopNode_CheckLevels(const NC_LoopNode* node, int32_t* bad, int32_t* badCount) {
  if (node->children.empty()) return *badCount == 0;
  FILE* out = nullptr;
  if (NC_SwitchOn("SHOW2_S")) {
    const std::string path = NC_TreeStuffPath();
    if (!path.empty()) out = std::fopen(path.c_str(), "a");
  }
  Check(node, bad, badCount, out);
  if (out) std::fclose(out);
  return *badCount == 0;
}

void NC_LoopNode_Dump(const NC_LoopNode* node) {
  if (!NC_SwitchOn("SHOW2_R")) return;
  DumpTree(node);
}

int32_t NC_IntList_Find(int32_t value, const int32_t* list, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (list[i] == value) return i;
  return -1;
}

// Keeps the list ascending and free of duplicates. The caller must provide room for one more
// entry, as no capacity is checked. Inserting 4 into 2, 5, 7 moves 7 and then 5 up, giving 2, 4,
// 5, 7.
void NC_IntList_Insert(int32_t value, int32_t* list, int32_t* count) {
  int32_t i = 0;
  while (i < *count && list[i] < value) ++i;
  if (i < *count && list[i] == value) return;
  for (int32_t k = *count; k > i; --k) list[k] = list[k - 1];
  list[i] = value;
  ++*count;
}
