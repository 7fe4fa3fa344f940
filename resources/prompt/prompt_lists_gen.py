# Writes prompt_lists.r: the sentences of the prompt palettes. 'STR#' 128 is the geometry prompt
# (by palette mode or creation state), 'STR#' 129 the CAM prompt, whose index is the sum of four
# terms: selection 0/2/4, processes 0/6/12/18, solids 0/24/48 and tools 1/2; every sum from 1 to
# 72 stands for exactly one combination, so each sentence is made from the four parts it names.
GEO = [
    "Choose a command or a tool of the geometry palette.",          # 1 palette mode 12
    "Choose a point, line or circle tool.",                          # 2 mode 0
    "Pick or type the first point.",                                 # 3
    "Pick or type the second point.",                                # 4
    "Pick the entities to work on, then press OK.",                  # 5
    "Choose how the chain is made.",                                 # 6 mode 10
    "Pick or type the centre point.",                                # 7
    "Type the radius or pick a point on the circle.",                # 8
    "Choose a line tool.",                                           # 9 mode 1
    "Pick the line to start from.",                                  # 10
    "Pick the line or circle to be tangent to.",                     # 11
    "Type the angle and pick the point it passes through.",          # 12
    "Pick the two lines to join.",                                   # 13
    "Pick the entity to offset and type the distance.",              # 14
    "Pick the entity to trim, then the one that limits it.",         # 15
    "Choose a circle tool.",                                         # 16 mode 2
    "Pick the first entity of the chain.",                           # 17
    "Pick the next entity of the chain.",                            # 18
    "Pick the end of the chain or press OK.",                        # 19
    "Pick or type the point on the circle.",                         # 20
    "Pick the two entities the circle touches.",                     # 21
    "Pick the three entities the circle touches.",                   # 22
    "Pick the circle and type the new radius.",                      # 23
    "Pick the corner to round and type the radius.",                 # 24
    "Pick the corner to chamfer and type the distances.",            # 25
    "Pick the points the spline passes through; OK ends it.",        # 26
    "Pick the entity to break and the point to break it at.",        # 27
    "Pick the entity to extend.",                                    # 28
    "Type the number of divisions and pick the entity.",             # 29
    "Pick the curve to segment.",                                    # 30
    "Pick the first point of the rectangle.",                        # 31
    "Pick the opposite corner of the rectangle.",                    # 32
    "Pick or type the point to measure from.",                       # 33
    "Pick or type the point to measure to.",                         # 34
    "Pick the entities to mirror, then the mirror line.",            # 35
    "Pick the entities to rotate and the centre.",                   # 36
    "Pick the entities to move and type the offsets.",               # 37
    "Pick the entity to copy along.",                                # 38
    "Pick the point to project onto the entity.",                    # 39
    "Pick the line to reflect about.",                               # 40
    "Choose a shape tool.",                                          # 41 mode 3
    "Choose an ellipse, gear or cam shape.",                         # 42 mode 4
    "Choose a spline tool.",                                         # 43 mode 5
    "Pick the surface edge to follow.",                              # 44
    "Pick the solid face to take geometry from.",                    # 45
    "Pick the solid edge to take geometry from.",                    # 46
    "Choose a tool that makes geometry from solids.",                # 47 mode 9
    "Type the text and pick where it starts.",                       # 48
    "Pick the entity to annotate.",                                  # 49
    "Choose a transform of the selection.",                          # 50 mode 11
]

SEL = {0: "Draw or open some geometry.", 2: "Select the geometry to machine.", 4: "The geometry is selected."}
PROC = {
    0: "Make a process from the CAM palette.",
    6: "Drag a ready process onto the selection to make an operation.",
    12: "Finish setting up the process, then make an operation.",
    18: "Give the new process a tool.",
}
SOLID = {0: "", 24: "Select a solid to machine it.", 48: "Solids can be selected."}
TOOL = {1: "Make a tool for the part.", 2: ""}


def cam_text(index):
    for g in (0, 2, 4):
        for p in (0, 6, 12, 18):
            for s in (0, 24, 48):
                for t in (1, 2):
                    if g + p + s + t == index:
                        parts = [SEL[g], PROC[p], SOLID[s], TOOL[t]]
                        return " ".join(x for x in parts if x)
    raise SystemExit("no combination for %d" % index)


def strlist(num, name, texts):
    out = ["resource 'STR#' (%d, \"%s\") {" % (num, name),
           "\t{\t/* array StringArray: %d elements */" % len(texts)]
    for i, t in enumerate(texts, 1):
        out.append("\t\t/* [%d] */" % i)
        out.append("\t\t\"%s\"%s" % (t, "," if i < len(texts) else ""))
    out += ["\t}", "};", ""]
    return "\n".join(out)


head = ("# The sentences of the prompt palettes: 128 the geometry prompt, 129 the CAM prompt; 'fntr' 3\n"
        "# their font. Generated by prompt_lists_gen.py beside this file.\n\n")
body = strlist(128, "Geometry prompts", GEO) + "\n" + strlist(129, "CAM prompts", [cam_text(i) for i in range(1, 73)])
body += "\nresource 'fntr' (3) {\n\t0,\n\t10\n};\n"
open(__file__.replace("prompt_lists_gen.py", "prompt_lists.r"), "w").write(head + body)
