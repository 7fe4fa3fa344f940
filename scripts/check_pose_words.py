#!/usr/bin/env python3
"""Checks that two sets of posted NC programs differ only in the last digit of pose words, and
only where the new digit is the exact pose's.

    check_pose_words.py OLD_DIR NEW_DIR [--exact FILE] [--decimals N]

OLD_DIR and NEW_DIR hold the programs of two runs of the same binary (scripts/nc_capture.c
writes them, named by sequence); programs pair by name. Every line must keep its text and its
words (letters in the same order); a word whose number changed must

  * differ from the old number by exactly one unit in the last printed place (N decimals, 4 by
    default), and
  * equal the exact pose rounded to N decimals (halves up, as the post's formats round).

The exact poses come from FILE, one changed word a line:

    <program name> <line number> <letter> <term> [+|- <term> ...]

each term a decimal or hexadecimal float literal (the doubles the pose is made of: the target and
the frames' shifts), summed here in exact rationals. A changed word without a line in FILE, any
other change, or a program on one side only is a fault: the script prints every fault and exits 1.
"""
import argparse
import math
import os
import re
import sys
from fractions import Fraction

WORD = re.compile(r"([A-Za-z])([-+]?(?:\d+\.?\d*|\.\d+))")


def words_of(line):
    """The words of a line (letter, number text), and the text left once they are cut out."""
    body = re.sub(r"\([^)]*\)", "", line)  # comments are compared as text
    found = WORD.findall(body)
    rest = WORD.sub("#", body)
    comments = re.findall(r"\([^)]*\)", line)
    return found, rest + "|" + "".join(comments)


def term_value(text):
    if re.fullmatch(r"[-+]?0[xX][0-9a-fA-F.]+[pP][-+]?\d+", text):
        return Fraction(float.fromhex(text))
    return Fraction(text)


def exact_of(terms):
    total = Fraction(0)
    sign = 1
    expect_term = True
    for t in terms:
        if expect_term:
            total += sign * term_value(t)
            expect_term = False
        elif t in "+-":
            sign = 1 if t == "+" else -1
            expect_term = True
        else:
            raise ValueError("a term without a sign before it: " + t)
    if expect_term:
        raise ValueError("an expression ending in a sign")
    return total


def rounded(value, decimals):
    scale = 10 ** decimals
    return Fraction(math.floor(value * scale + Fraction(1, 2)), scale)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--exact")
    ap.add_argument("--decimals", type=int, default=4)
    a = ap.parse_args()

    exact = {}
    if a.exact:
        with open(a.exact) as f:
            for n, line in enumerate(f, 1):
                parts = line.split()
                if not parts or parts[0].startswith("#"):
                    continue
                exact[(parts[0], int(parts[1]), parts[2].upper())] = exact_of(parts[3:])

    faults = []
    changed = 0
    checked = 0
    old_names = sorted(os.listdir(a.old))
    new_names = sorted(os.listdir(a.new))
    for name in sorted(set(old_names) ^ set(new_names)):
        faults.append(f"{name}: a program of one run only")
    unit = Fraction(1, 10 ** a.decimals)
    programs = 0
    for name in sorted(set(old_names) & set(new_names)):
        programs += 1
        with open(os.path.join(a.old, name), errors="replace") as f:
            old_lines = f.read().splitlines()
        with open(os.path.join(a.new, name), errors="replace") as f:
            new_lines = f.read().splitlines()
        if len(old_lines) != len(new_lines):
            faults.append(f"{name}: {len(old_lines)} lines against {len(new_lines)}")
        for i, (o, n) in enumerate(zip(old_lines, new_lines), 1):
            checked += 1
            if o == n:
                continue
            ow, orest = words_of(o)
            nw, nrest = words_of(n)
            if orest != nrest or [w[0] for w in ow] != [w[0] for w in nw]:
                faults.append(f"{name}:{i}: the line changed beyond its numbers: {o!r} -> {n!r}")
                continue
            for (letter, ov), (_, nv) in zip(ow, nw):
                if ov == nv:
                    continue
                changed += 1
                key = (name, i, letter.upper())
                try:
                    step = abs(Fraction(nv) - Fraction(ov))
                except ValueError:
                    faults.append(f"{name}:{i}: {letter}{ov} -> {letter}{nv}: not numbers")
                    continue
                if step != unit:
                    faults.append(f"{name}:{i}: {letter}{ov} -> {letter}{nv}: moved by {float(step)}, not one unit")
                if key not in exact:
                    faults.append(f"{name}:{i}: {letter}{ov} -> {letter}{nv}: no exact pose given")
                    continue
                want = rounded(exact[key], a.decimals)
                if Fraction(nv) != want:
                    faults.append(f"{name}:{i}: {letter}{nv} is not the exact pose {float(exact[key])!r} "
                                  f"rounded ({float(want)})")
                else:
                    print(f"{name}:{i}: {letter}{ov} -> {letter}{nv}: the exact pose "
                          f"{exact[key].numerator}/{exact[key].denominator} rounded, one unit away")
    print(f"{programs} programs paired, {checked} lines compared, {changed} words changed, {len(faults)} faults")
    for f in faults:
        print("FAULT " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
