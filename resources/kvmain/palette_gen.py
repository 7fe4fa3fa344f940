#!/usr/bin/env python3
# Writes palette.r: 'pltt' 5, the 256 colours of the toolbox's 8-bit ports (the colour cube of
# six levels without its black, ramps of red, green, blue and grey, then black), in the order
# platform/toolbox_util.cpp's colour table keeps them.
cube = [0xFFFF, 0xCCCC, 0x9999, 0x6666, 0x3333, 0x0000]
ramp = [0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888, 0x7777, 0x5555, 0x4444, 0x2222, 0x1111]
t = [(r, g, b) for r in cube for g in cube for b in cube][:215]
t += [(v, 0, 0) for v in ramp] + [(0, v, 0) for v in ramp] + [(0, 0, v) for v in ramp]
t += [(v, v, v) for v in ramp] + [(0, 0, 0)]
assert len(t) == 256
lines = ["# The colour table of the 8-bit images the program writes (palette_gen.py writes this file).",
         "", "resource 'pltt' (5, \"Image colours\") {",
         "\t{\t/* array ColorInfo: 256 elements */"]
for i, (r, g, b) in enumerate(t):
    lines.append("\t\t/* [%d] */" % (i + 1))
    lines.append("\t\t%d, %d, %d, 0, 0%s" % (r, g, b, "," if i < 255 else ""))
lines += ["\t}", "};", ""]
open(__file__.replace("palette_gen.py", "palette.r"), "w").write("\n".join(lines))
