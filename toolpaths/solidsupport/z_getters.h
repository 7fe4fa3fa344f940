#pragma once
// Sources of Z levels for the slicing kernel. The kernel asks a getter for the first level, then
// for the next until it answers 1; when a level's slice cannot be used it asks for the same
// level again at a nudged Z (Retry). Each level keeps a retry strategy: a down strategy moves
// the level downward in growing steps, a flat strategy (levels on flat faces and the bottom)
// upward; both stay strictly between the neighbouring levels, which the getter knows.
//
// Answers of First, Next and Retry: 0 a Z is in the out parameter, 1 no more levels, 2 the level
// cannot be adjusted any further. Levels are in part units, descending.
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr double kZLevelNoNeighbour = 3.4e38;

class CZGetter;

class CZStrategy {
 public:
  CZStrategy(CZGetter* owner, double nominal, double current, int32_t maxAttempts, int32_t inserted);
  virtual ~CZStrategy() = default;
  CZStrategy(const CZStrategy&) = delete;
  CZStrategy& operator=(const CZStrategy&) = delete;

  virtual double NominalZ() const { return nominal_; }
  virtual double CurrentZ() const { return current_; }
  // False once the attempts are used up; otherwise the current Z has moved.
  virtual bool Retry() = 0;
  virtual bool IsFlat() const { return false; }
  int32_t IsInserted() const { return inserted_; }
  int32_t Attempt() const { return attempt_; }

 protected:
  CZGetter* owner_;  // not owned
  int32_t inserted_;
  int32_t attempt_ = 1;
  int32_t maxAttempts_;
  double nominal_;
  double current_;
  double nudge_;
};

// Moves down by 1, 3, 5, 7, 9 steps from the nominal Z, never to or below the next level's Z
// plus the part tolerance.
class CDownStrategy : public CZStrategy {
 public:
  CDownStrategy(CZGetter* owner, double z, int32_t maxAttempts, int32_t inserted);
  bool Retry() override;
};

// Starts one step above the nominal Z and moves up one step at a time, never to or above the
// previous level's Z less the part tolerance.
class CFlatStrategy : public CZStrategy {
 public:
  CFlatStrategy(CZGetter* owner, double z, int32_t maxAttempts, int32_t inserted);
  bool Retry() override;
  bool IsFlat() const override { return true; }
};

class ZGetter {
 public:
  virtual ~ZGetter() = default;
  virtual int32_t First(double& z) = 0;
  virtual int32_t Next(double& z) = 0;
  virtual int32_t Retry(double& z) = 0;
};

class CZGetter : public ZGetter {
 public:
  explicit CZGetter(double nudge) : nudge_(nudge) {}
  CZGetter(const CZGetter&) = delete;
  CZGetter& operator=(const CZGetter&) = delete;

  // The level being sliced: its index restarts with First.
  int32_t First(double& z) override;
  int32_t Next(double& z) override;
  int32_t Retry(double& z) override;
  // The previous level's current Z less the part tolerance; kZLevelNoNeighbour for the first.
  virtual double UpperLimit() const;
  // The next level's current Z plus the part tolerance; -kZLevelNoNeighbour for the last.
  virtual double LowerLimit() const;

  double NudgeStep() const { return nudge_; }
  const std::vector<std::shared_ptr<CZStrategy>>& Levels() const { return levels_; }
  int32_t Index() const { return index_; }

 protected:
  std::vector<std::shared_ptr<CZStrategy>> levels_;
  double nudge_;
  int32_t index_ = -1;
};

// The given Z values (stock and fixture bodies), each with a down strategy of 6 attempts.
class CNonPartZGetter : public CZGetter {
 public:
  CNonPartZGetter(const std::vector<double>& zs, double nudge);
};

// The levels of the run's first part for its other parts: a flat strategy of 4 attempts for
// each flat level, a down strategy of 6 for the others, at the first getter's nominal Z.
class CSubseqPartZGetter : public CZGetter {
 public:
  explicit CSubseqPartZGetter(const CZGetter& first);
};
