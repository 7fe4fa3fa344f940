#pragma once
// The path buffer the toolpath stream reader writes an operation's engine moves through. Cutting
// moves (kinds 2 and 4) go straight through; every other move waits in a group of its kind until
// the next cut or the end of the toolpath, and is then rewritten: bracketed sections get control
// features around them, rapid links become feed moves at the link height when a link value is
// set, and two- and three-move links are straightened into a level move and plunges.
#include "pathdata/store/path_writer.h"

#include <vector>

class CAdv3DToolpathBuffer : public PathBuffer {
 public:
  struct Group {
    int32_t kind = 0;
    std::vector<CFeature> moves;
  };

  CAdv3DToolpathBuffer() = default;
  ~CAdv3DToolpathBuffer() override = default;

  // Always true.
  bool AddMove(const CFeature& move, int32_t kind);
  // Writes the groups waiting before a cut, then syncs.
  void FlushGroups();
  // Writes the groups left at the end of the toolpath, then syncs.
  void FlushEnd();

  bool close_pending_ = true;
  bool first_flush_ = true;
  bool single_shortcut_ = true;
  double link_value_ = 0;
  double link_z_ = 0;
  std::vector<Group> groups_;
  int32_t last_kind_ = -1;

 private:
  void WriteControl(int32_t code);
  void WriteMoves(const std::vector<CFeature>& moves);
  void WriteBracketed(const std::vector<CFeature>& moves);
  // Control 37, the moves with rapids turned into feed lines, control 16.
  void WriteFeedLink(const std::vector<CFeature>& moves);
  void WriteLater(const Group& g);
};

// Rapid kinds of the stream and of the path (plain, ABC, IJK).
bool Adv3DIsRapid(const CFeature& f);
