# Reads a DXF file with ezdxf, an independent reader, audits it and prints the audit's counts,
# then the model space's entities of the six kinds one a line, as dxflibdump does.
#     /usr/bin/python3 ezdxfcheck.py file.dxf
import sys

import ezdxf


def line(kind, values):
    print(kind + "".join(" " + repr(float(v)) for v in values))


doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("AUDIT %d %d" % (len(auditor.errors), len(auditor.fixes)))
for e in doc.modelspace():
    t = e.dxftype()
    d = e.dxf
    if t == "POINT":
        line(t, d.location)
    elif t == "LINE":
        line(t, list(d.start) + list(d.end))
    elif t == "CIRCLE":
        line(t, list(d.center) + [d.radius])
    elif t == "ARC":
        line(t, list(d.center) + [d.radius, d.start_angle, d.end_angle])
    elif t == "ELLIPSE":
        line(t, list(d.center) + list(d.major_axis) + [d.ratio, d.start_param, d.end_param])
    elif t == "SPLINE":
        knots = list(e.knots)
        controls = [c for p in e.control_points for c in p]
        fits = [c for p in e.fit_points for c in p]
        line(t, [d.degree, len(knots), len(e.control_points), len(e.fit_points)] + knots + controls + fits)
