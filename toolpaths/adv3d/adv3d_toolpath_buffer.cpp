#include "toolpaths/adv3d/adv3d_toolpath_buffer.h"

#include "geometry/plane_geom.h"

#include <cmath>

namespace {

constexpr int32_t kOpenSection = 15;
constexpr int32_t kCloseSection = 16;
constexpr int32_t kOpenLink = 37;

bool IsLevel(const CFeature& f) {
  return std::fabs(f.start().z - f.end().z) <= xAccuracy * 0.0001;
}

void ToLine(CFeature& f) {
  if (Adv3DIsRapid(f)) f.set_type(kFeatLine);
}

}  // namespace

bool Adv3DIsRapid(const CFeature& f) {
  return f.type == kFeatRapid || f.type == kFeatRapidABC || f.type == kFeatRapidIJK;
}

bool CAdv3DToolpathBuffer::AddMove(const CFeature& move, int32_t kind) {
  if (kind == 2 || kind == 4) {
    if (last_kind_ != 2 && last_kind_ != 4) FlushGroups();
    add(move);
  } else if (groups_.empty() || kind != last_kind_) {
    groups_.push_back(Group{kind, {move}});
  } else {
    groups_.back().moves.push_back(move);
  }
  last_kind_ = kind;
  return true;
}

void CAdv3DToolpathBuffer::WriteControl(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  // The link section's feed travels in the control's value field, as for every code-37 control.
  if (code == kOpenLink) f.u.ctool.level[0] = link_value_;
  add(f);
}

void CAdv3DToolpathBuffer::WriteMoves(const std::vector<CFeature>& moves) {
  for (const CFeature& m : moves) add(m);
}

void CAdv3DToolpathBuffer::WriteBracketed(const std::vector<CFeature>& moves) {
  WriteControl(kOpenSection);
  WriteMoves(moves);
  WriteControl(kCloseSection);
}

void CAdv3DToolpathBuffer::WriteFeedLink(const std::vector<CFeature>& moves) {
  WriteControl(kOpenLink);
  for (CFeature m : moves) {
    ToLine(m);
    add(m);
  }
  WriteControl(kCloseSection);
}

void CAdv3DToolpathBuffer::WriteLater(const Group& g) {
  switch (g.kind) {
    case 1:
      WriteBracketed(g.moves);
      return;
    case 3:
      WriteMoves(g.moves);
      return;
    case 0:
      break;
    default:
      return;  // kinds the buffer does not know are held, never written
  }
  if (link_value_ > 0) {
    WriteFeedLink(g.moves);
    return;
  }
  std::vector<CFeature> m = g.moves;
  if (m.size() == 2) {
    CFeature& a = m[0];
    CFeature& b = m[1];
    TPt3d corner;
    if (IsLevel(a)) corner = TPt3d{b.end().x, b.end().y, b.start().z};
    else corner = TPt3d{b.start().x, b.start().y, a.end().z};
    a.set_end(corner);
    b.set_start(corner);
  } else if (m.size() == 3 && IsLevel(m[1])) {
    CFeature& a = m[0];
    CFeature& b = m[1];
    CFeature& c = m[2];
    const TPt3d up{a.start().x, a.start().y, a.end().z};
    const TPt3d over{c.end().x, c.end().y, c.start().z};
    a.set_end(up);
    b.set_start(up);
    b.set_end(over);
    c.set_start(over);
  }
  // Any other link, a three-move one whose middle move is not level among them, goes as it is:
  // dropping it would leave the tool jumping from one cut to the next.
  WriteMoves(m);
}

void CAdv3DToolpathBuffer::FlushGroups() {
  if (first_flush_) {
    for (const Group& g : groups_) {
      if (g.kind == 1) {
        WriteBracketed(g.moves);
      } else if (g.kind == 3) {
        WriteMoves(g.moves);
      } else if (g.kind == 0) {
        for (CFeature m : g.moves) {
          if (link_value_ > 0 && Adv3DIsRapid(m)) {
            WriteControl(kOpenLink);
            m.set_type(kFeatLine);
            TPt3d s = m.start();
            s.z = link_z_;
            m.set_start(s);
          }
          if (!Adv3DIsRapid(m)) add(m);
          if (close_pending_) {
            if (link_value_ > 0) WriteControl(kCloseSection);
            close_pending_ = false;
          }
        }
      }
    }
    first_flush_ = false;
  } else if (single_shortcut_ && groups_.size() == 1 && groups_.front().kind == 1) {
    WriteMoves(groups_.front().moves);
  } else {
    for (const Group& g : groups_) WriteLater(g);
  }
  groups_.clear();
  sync();
}

void CAdv3DToolpathBuffer::FlushEnd() {
  // Only the trailing link group goes: the tool retracts after the last cut by the machine's
  // own move. Links between earlier groups still join what they join.
  const bool trailingLink = !groups_.empty() && groups_.back().kind == 0;
  const size_t n = groups_.size() - (trailingLink ? 1 : 0);
  for (size_t i = 0; i < n; ++i) {
    const Group& g = groups_[i];
    if (g.kind == 1) WriteBracketed(g.moves);
    else if (g.kind == 3) WriteMoves(g.moves);
    else if (g.kind == 0) {
      if (link_value_ > 0) WriteFeedLink(g.moves);
      else WriteMoves(g.moves);
    }
  }
  if (trailingLink && link_value_ > 0) WriteFeedLink(groups_.back().moves);
  groups_.clear();
  sync();
}
