# Writes a drawing as a CAD program would, with ezdxf (an independent writer), and prints what the
# program must read from it, computed by ezdxf in the drawing's coordinates, one entity a line in
# file order, for the entities the program takes:
#     POINT x y | LINE x1 y1 x2 y2 | CIRCLE cx cy r | ARC cx cy r sx sy ex ey (start and end point,
#     counterclockwise from start as seen from +Z) | ELLIPSE cx cy mx my ratio |
#     SPLINE n x0 y0 ... xn yn (the curve at n + 1 equal steps over its valid range)
# The other entities (polylines, block references, a circle in a tilted plane, an elliptical arc,
# a rational spline, a text) are the ones the program must name.
#     /usr/bin/python3 ezdxfdrawing.py out.dxf
import math
import sys

import ezdxf


def out(kind, values):
    print(kind + "".join(" " + repr(float(v)) for v in values))


doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
mirrored = {"extrusion": (0, 0, -1)}

# What is not imported.
msp.add_lwpolyline([(0, 0), (120, 0), (120, 80), (0, 80)], close=True)
msp.add_polyline2d([(5, 5), (15, 5), (15, 12)])
hole = doc.blocks.new(name="HOLE")
hole.add_circle((0, 0), 3)
for x in (20, 40, 60):
    msp.add_blockref("HOLE", (x, 70))
msp.add_circle((10, 10, 0), 2, dxfattribs={"extrusion": (1, 0, 1)})
msp.add_ellipse((90, 40), major_axis=(6, 2, 0), ratio=0.4, start_param=0, end_param=math.pi)
msp.add_rational_spline([(0, 0), (10, 20), (30, -10), (45, 15)], weights=[1, 2, 1, 1])
msp.add_text("PART 7")

point = msp.add_point((150.0003, 20.25))
out("POINT", point.dxf.location.vec2)
line = msp.add_line((10, 10), (110.0003, 10.5))
out("LINE", list(line.dxf.start.vec2) + list(line.dxf.end.vec2))
for centre, radius, attribs in (((30, 40), 5, None), ((40.5, 40), 4, mirrored)):
    circle = msp.add_circle(centre, radius, dxfattribs=attribs)
    out("CIRCLE", list(circle.ocs().to_wcs(circle.dxf.center).vec2) + [radius])
for centre, radius, start, end, attribs in (((80, 60), 7, 350, 10, None), ((60, 20), 10, 30, 120, mirrored)):
    arc = msp.add_arc(centre, radius, start, end, dxfattribs=attribs)
    ends = [arc.start_point, arc.end_point]
    if arc.dxf.extrusion.z < 0:
        ends.reverse()  # clockwise from start to end as seen from +Z
    out("ARC", list(arc.ocs().to_wcs(arc.dxf.center).vec2) + [radius] + list(ends[0].vec2) + list(ends[1].vec2))
ellipse = msp.add_ellipse((70, 30), major_axis=(8, 3, 0), ratio=0.5)
out("ELLIPSE", list(ellipse.dxf.center.vec2) + list(ellipse.dxf.major_axis.vec2) + [ellipse.dxf.ratio])
net = [(100, 50), (110, 65), (125, 40), (140, 70), (150, 45), (165, 55)]
# Clamped (the ends on the net's ends) and uniform, unclamped (defined from the fourth knot on).
for knots in (None, list(range(len(net) + 4))):
    spline = msp.add_open_spline(net, degree=3, knots=knots)
    curve = spline.construction_tool()
    k = list(curve.knots())
    start, end = k[3], k[len(net)]
    samples = [curve.point(start + (end - start) * i / 100) for i in range(101)]
    out("SPLINE", [100] + [c for p in samples for c in (p.x, p.y)])

doc.saveas(sys.argv[1])
