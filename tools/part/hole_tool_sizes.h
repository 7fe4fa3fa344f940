#pragma once
// The size rules the hole wizard snaps its computed tool sizes with. A comparison rule says how a
// candidate c relates to a requested value v: 0 equal (within 0.00005), 1 less, 2 equal or less,
// 3 greater, 4 equal or greater, 5 no rounding and no table match, 6 no constraint.

// c satisfies the rule against v (rules 0 to 4; false for any other rule).
bool SizeSatisfies(double c, int rule, double v);
// A table value c matches a request: the rule is neither 5 nor 6, v is not negative, c satisfies
// the rule against v and, unless the bound rule is 6 or the bound negative, the bound rule
// against the bound.
bool TableMatches(double c, int rule, double v, int boundRule, double bound);
// v rounded to a multiple of step by the rule; when the rounded value breaks the bound, the
// midpoint of v and the bound.
double RoundToStep(double step, int rule, double v, int boundRule, double bound);
