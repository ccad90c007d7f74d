// Reads a DXF file with dxflib, an independent reader, and prints its entities of the six kinds
// one a line: the kind, then its values (see dxfcheck.h for the layout).
//     dxflibdump file.dxf

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <cstdio>
#include <vector>

namespace {

class Dump : public DL_CreationAdapter {
public:
    void addPoint(const DL_PointData& d) override { Line("POINT", {d.x, d.y, d.z}); }
    void addLine(const DL_LineData& d) override { Line("LINE", {d.x1, d.y1, d.z1, d.x2, d.y2, d.z2}); }
    void addCircle(const DL_CircleData& d) override { Line("CIRCLE", {d.cx, d.cy, d.cz, d.radius}); }
    void addArc(const DL_ArcData& d) override {
        Line("ARC", {d.cx, d.cy, d.cz, d.radius, d.angle1, d.angle2});
    }
    void addEllipse(const DL_EllipseData& d) override {
        Line("ELLIPSE", {d.cx, d.cy, d.cz, d.mx, d.my, d.mz, d.ratio, d.angle1, d.angle2});
    }
    void addSpline(const DL_SplineData& d) override {
        Flush();
        spline_ = {static_cast<double>(d.degree)};
        open_ = true;
    }
    void addKnot(const DL_KnotData& d) override { knots_.push_back(d.k); }
    void addControlPoint(const DL_ControlPointData& d) override { controls_.insert(controls_.end(), {d.x, d.y, d.z}); }
    void addFitPoint(const DL_FitPointData& d) override { fits_.insert(fits_.end(), {d.x, d.y, d.z}); }
    // A spline's lists arrive after it; it is printed when the next entity or the end comes.
    void Flush() {
        if (!open_) return;
        open_ = false;
        std::vector<double> values = spline_;
        values.push_back(static_cast<double>(knots_.size()));
        values.push_back(static_cast<double>(controls_.size() / 3));
        values.push_back(static_cast<double>(fits_.size() / 3));
        for (const auto* list : {&knots_, &controls_, &fits_})
            values.insert(values.end(), list->begin(), list->end());
        knots_.clear();
        controls_.clear();
        fits_.clear();
        Print("SPLINE", values);
    }

private:
    void Line(const char* kind, const std::vector<double>& values) {
        Flush();
        Print(kind, values);
    }
    static void Print(const char* kind, const std::vector<double>& values) {
        std::printf("%s", kind);
        for (const double v : values)
            std::printf(" %.17g", v);
        std::printf("\n");
    }
    bool open_ = false;
    std::vector<double> spline_, knots_, controls_, fits_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Dump dump;
    DL_Dxf dxf;
    if (!dxf.in(argv[1], &dump)) return 1;
    dump.Flush();
    return 0;
}
