#pragma once
// The title of one segment of a hole feature, as the drilling dialog's hole tab lists the
// segments of the selected hole in its segment menus and as plug-ins ask for it
// (qv_CreateHFSegmentPopUpItem). The formats are the language file's list 160, each taking the
// segment number and then one value of the segment:
//   1 a tapered segment (|taper half-angle| above 1e-4): the half-angle in degrees;
//   2 / 3 a threaded one in an inch / metric title: threads per inch rounded to a whole number /
//     the pitch in millimetres;
//   4 / 5, 8 / 9, 6 / 7 a plain one of shape 1, 2, 3 in an inch / metric title: its start
//     diameter in the title's units (the part keeps lengths in its own units, so an inch title in
//     a metric part divides by 25.4 and a metric title in an inch part multiplies by 25.4).
// A format that is missing or does not take exactly an integer and then one real is replaced by
// a plain "number: value" form, so that a bad language file cannot misread the arguments.
#include <cstdint>

// The list and its first item.
constexpr int16_t kHoleSegmentTitles = 160;

// inch: the units the title is written in, non-zero for inch and 0 for metric; the hole tab
// passes the hole's own units (qv_HoleFeatureIsInch), a plug-in may ask for either. text takes at
// most 255 characters and the terminator. 0 with the title written; -1 when the segment cannot be
// read (bad hole or segment number, or no part units); -2 for a segment of a shape outside 1 to 3
// (no title, text empty); -3 for a null text.
int32_t HoleSegmentText(int32_t hole, int32_t segment, int32_t inch, char* text);

// The hole feature tab's segment menus (ui/processdlg/hole_segment_menu.h) take their entries'
// titles from HoleSegmentText; once at start-up.
void InstallHoleSegmentMenuTitles();
