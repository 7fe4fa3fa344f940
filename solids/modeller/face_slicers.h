#pragma once
// Face slicers: a solid face classified by its shape against the tool axis of a machining CS,
// with what a slice height needs to be corrected for the tool's corner radius. The contour
// process's solids tab makes one per face that the modeller's own classification leaves open,
// counts the faces by kind and deletes the slicer again.
//
// Kinds: 0 a face whose slices need no more than a shift (across or along the tool axis), 1 a
// face whose slices follow an angle or a circular section, 2 a face that is not classified.
// Heights and radii are metres, in the tool CS.
#include <cstdint>
#include <memory>

#include "solids/bi/body_interface.h"

class CUiFace;

// The face not classified (kind 2), and the base of the family.
class CSlicer {
 public:
  // Reads the tool's cutting and corner radii by tool number, in metres.
  CSlicer(const CBiFace& face, int16_t solidCS, int16_t toolCS, int32_t tool);
  // The same with the radii given (metres).
  CSlicer(const CBiFace& face, int16_t solidCS, int16_t toolCS, double toolRadius, double cornerRadius);
  virtual ~CSlicer() = default;
  CSlicer(const CSlicer&) = delete;
  CSlicer& operator=(const CSlicer&) = delete;

  virtual int GetKind() const { return 2; }
  // The slice height x corrected for the corner radius.
  virtual double MapHeight(double x) const { return x; }
  // Five factors; only the first is ever other than 0. Returns 0.
  virtual int GetFactors(double* f0, double* f1, double* f2, double* f3, double* f4) const;

  const CBiFace& face() const { return face_; }
  int16_t solidCS() const { return solidCS_; }
  int16_t toolCS() const { return toolCS_; }
  double toolRadius() const { return toolRadius_; }
  double cornerRadius() const { return cornerRadius_; }

 protected:
  virtual double firstFactor() const { return 0; }

 private:
  CBiFace face_;
  int16_t solidCS_ = 0;
  int16_t toolCS_ = 0;
  double toolRadius_ = 0;
  double cornerRadius_ = 0;
};

// A face across the tool axis (a floor or a top).
class CSlicerHorizontal : public CSlicer {
 public:
  using CSlicer::CSlicer;
  int GetKind() const override { return 0; }

 protected:
  double firstFactor() const override { return 1.0; }
};

// A face along the tool axis (a wall): the slice moves out by the corner radius.
class CSlicerVertical : public CSlicer {
 public:
  using CSlicer::CSlicer;
  int GetKind() const override { return 0; }
  double MapHeight(double x) const override { return x + cornerRadius(); }
};

// An inclined plane or cone: s is the sine of its slope against the tool axis.
class CSlicerLinear : public CSlicer {
 public:
  CSlicerLinear(const CBiFace& face, int16_t solidCS, int16_t toolCS, double toolRadius,
                double cornerRadius, double s);
  int GetKind() const override { return 1; }
  double MapHeight(double x) const override { return x + (1 - s_) * cornerRadius(); }
  double c() const { return c_; }
  double s() const { return s_; }

 protected:
  double firstFactor() const override { return s_; }

 private:
  double c_ = 1;  // sqrt(1 - s^2)
  double s_ = 0;
};

// A circular section of centre height z and radius R; the flag tells on which side of the
// section the material lies.
class CSlicerCircular : public CSlicer {
 public:
  CSlicerCircular(const CBiFace& face, int16_t solidCS, int16_t toolCS, double toolRadius,
                  double cornerRadius, int32_t side, double z, double R);
  int GetKind() const override { return 1; }
  double MapHeight(double x) const override;
  int32_t side() const { return side_; }
  double centreHeight() const { return z_; }
  double radius() const { return R_; }

 private:
  int32_t side_ = 0;
  double z_ = 0;
  double R_ = 0;
};

// The slicer of a face; always one (a plain CSlicer when nothing else fits). The caller owns it.
void MakeFaceSlicer(std::unique_ptr<CSlicer>* out, const CBiFace& face, int16_t solidCS,
                    int16_t toolCS, int32_t tool);
// The same with the radii given (metres).
void MakeFaceSlicer(std::unique_ptr<CSlicer>* out, const CBiFace& face, int16_t solidCS,
                    int16_t toolCS, double toolRadius, double cornerRadius);
// The kind of the held slicer, -1 when it holds none.
int SlicerKindOf(const std::unique_ptr<CSlicer>& holder);
void DeleteSlicer(std::unique_ptr<CSlicer>* holder);
