// Writes the seed corpus of every fuzzing entry into <folder>/<entry>/: inputs the project's own
// writers produce, plus hand-made edge cases. Run once when a reader or a writer changes; the
// output is checked in under fuzz/corpus.
//     fuzz_seeds fuzz/corpus

#include "entries.h"

#include "depth.h"
#include "geometricset.h"
#include "grid.h"
#include "imagerecords.h"
#include "kzimage.h"
#include "outputflags.h"
#include "parallelline.h"
#include "projectfile.h"
#include "tolerance.h"
#include "twolinecrosspoint.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path root;

void Seed(const std::string& entry, const std::string& name, const std::string& bytes) {
    const fs::path folder = root / entry;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Crlf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TImgPoint At(double x, double y) {
    TImgPoint point;
    point.RealX = x;
    point.RealY = y;
    return point;
}

// One element of every type the project file holds, as the measuring set makes them.
void AddOneOfEach(TGeometricSet& set) {
    TImgPoint point = At(10.125, -3.5);
    set.AddImageElement(point);
    auto& p = dynamic_cast<TPoint2D&>(*set.Elements.back());
    p.XTolerance.NominalSet = p.XTolerance.UpperSet = p.XTolerance.LowerSet = true;
    p.XTolerance.Nominal = 10.1;
    p.XTolerance.UpperTol = 0.05;
    p.XTolerance.LowerTol = 0.02;

    TImgLine line;
    line.StartPoint = At(1.0 / 3, 2);
    line.EndPoint = At(40, 2.5);
    set.AddImageElement(line);
    auto& l = dynamic_cast<TLine&>(*set.Elements.back());
    l.Tolerances[TLine::ParallelismRecord].HasDatum = true;
    l.Tolerances[TLine::ParallelismRecord].DatumIndex = 0;

    TImgCircle circle;
    circle.Center = At(-4, 7.5);
    circle.Radius = 2.5;
    circle.Diameter = 5;
    set.AddImageElement(circle);

    TImgRect rect;
    const double xs[] = {0, 5, -1, 3, 9}, ys[] = {10, 10, 6, 0, 4};
    for (int i = 0; i < 5; ++i)
        rect.InputPoints[i] = At(xs[i], ys[i]);
    const double cx[] = {-1, -1, 9, 9}, cy[] = {10, 0, 0, 10};
    for (int k = 0; k < 4; ++k)
        rect.Corners[k] = At(cx[k], cy[k]);
    rect.Width = rect.Height = 10;
    set.AddImageElement(rect);

    TImgRegressionLine regression;
    regression.Line.StartPoint = At(0, 1);
    regression.Line.EndPoint = At(6, 4);
    regression.InputPoints = {At(0, 1), At(2, 2.1), At(4, 2.9), At(6, 4)};
    set.AddImageElement(regression);

    TImgArc arc;
    arc.Center = At(0, 0);
    arc.ArcPoints = {At(3, 0), At(0, 3), At(-3, 0)};
    arc.Radius = 3;
    arc.Diameter = 6;
    arc.SecondPointAngle = arc.ArcAngle = 180;
    set.AddImageElement(arc);

    TImgPointGroup group;
    group.Points = {At(1, 1), At(2, 4), At(1e-7, 123456.789)};
    set.AddImageElement(group);

    TImgBSpline spline;
    spline.InputPoints = {At(0, 0), At(5, 2), At(10, -1), At(15, 3)};
    spline.CurvePoints = spline.InputPoints;
    set.AddImageElement(spline);

    auto cross = std::make_unique<TTwoLineCrossPoint>();
    const TLine first = TLine::Between(0, 0, 10, 10), second = TLine::Between(0, 10, 10, 0);
    if (cross->Intersect(first, second)) cross->Update(first, second);
    cross->AngleMode = 3;
    cross->ComputeAngle();
    set.Elements.push_back(std::move(cross));

    auto pair = std::make_unique<TParallelLine>(TLine::Between(0, 0, 10, 0), TLine::Between(2, 3, 8, 3.2));
    pair->GlobalToPixel(&set.Grid);
    set.Elements.push_back(std::move(pair));

    auto depth = std::make_unique<TDepth>();
    depth->StartPoint.GlobalX = depth->StartPoint.GlobalY = 2;
    depth->EndPoint.GlobalX = depth->EndPoint.GlobalY = 3;
    depth->UpdateLengthAndDeltas();
    depth->FirstHeight = 1.25;
    depth->SecondHeight = -0.75;
    depth->UpdateDepth();
    set.Elements.push_back(std::move(depth));

    TImgEllipse ellipse;
    ellipse.Center = ellipse.FitCenter = At(10, 5);
    ellipse.MA = 2;
    ellipse.MB = 1;
    set.AddImageElement(ellipse);
}

std::string ProjectText(bool inch, const TResourceVector& elements) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    WriteProject(out, inch, elements);
    return out.str();
}

void ProjectSeeds() {
    TGeometricSet set;
    AddOneOfEach(set);
    std::vector<std::string> texts;
    for (const auto& element : set.Elements)
        texts.push_back(tavro::fuzz::TextFormOf(*element));
    const std::string all = ProjectText(false, set.Elements);
    for (const char* entry : {"project_mm", "project_inch"}) {
        Seed(entry, "all_types_mm", all);
        Seed(entry, "all_types_inch", "1" + all.substr(1));
        Seed(entry, "all_types_crlf", Crlf(all));
        Seed(entry, "empty_part", "0\n");
        Seed(entry, "empty_file", "");
        Seed(entry, "unit_word", "mm\n");
        Seed(entry, "unknown_word", "0\nBanana\n");
        // Found by fuzzing: a fault on the unit flag's own line, after the flag was taken.
        Seed(entry, "unit_then_word_on_line_1", std::string("1\t\0" "1\xd9\0", 6));
        Seed(entry, "unit_cr_word_on_line_1", "0\raBa\n");
        Seed(entry, "sign_after_sign", "0\nPoint2D\n+-5\n");
        Seed(entry, "cut_mid_entry", all.substr(0, all.size() / 3));
        Seed(entry, "huge_count", "0\n" + texts[6].substr(0, texts[6].find('\n') + 1) + "2000000000\n");
        for (std::size_t i = 0; i < texts.size(); ++i)
            Seed(entry, "type_" + std::to_string(i), "0\n" + texts[i]);
    }
}

template <class Image> void FillPattern(Image& image, int w, int h) {
    image.Resize(w, h);
    for (std::size_t i = 0; i < image.BlockSize(); ++i)
        image.bits[i] = static_cast<unsigned char>(i * 29 + 3);
}

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

template <class Image> void BitmapSeeds(const std::string& entry) {
    const fs::path scratch = fs::temp_directory_path() / "tavro_fuzz_seed.bmp";
    std::string small;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{3, 2}, {4, 4}, {5, 1}, {1, 7}, {13, 3}}) {
        Image image;
        FillPattern(image, w, h);
        image.SaveBmp(scratch);
        const std::string bytes = FileBytes(scratch);
        if (small.empty()) small = bytes;
        Seed(entry, "saved_" + std::to_string(w) + "x" + std::to_string(h), bytes);
    }
    fs::remove(scratch);
    auto patched = [&](std::size_t at, std::uint32_t value, int n) {
        std::string bytes = small;
        for (int i = 0; i < n; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    Seed(entry, "top_down", patched(22, static_cast<std::uint32_t>(-2), 4));
    Seed(entry, "huge_width", patched(18, 0x7fffffff, 4));
    Seed(entry, "zero_height", patched(22, 0, 4));
    Seed(entry, "bit_count_8", patched(28, 8, 2));
    Seed(entry, "bit_count_24", patched(28, 24, 2));
    Seed(entry, "compressed", patched(30, 1, 4));
    Seed(entry, "few_colours", patched(46, 2, 4));
    Seed(entry, "offset_past_end", patched(10, 0xffff, 4));
    Seed(entry, "truncated", small.substr(0, small.size() - 3));
    Seed(entry, "headers_only", small.substr(0, 54));
    Seed(entry, "not_bm", "XY" + small.substr(2));
}

void OutputFlagSeeds() {
    OutputQuantityFlags flags;
    for (int i = 0; i < OutputQuantityFlags::Count; ++i)
        flags.Flags[static_cast<std::size_t>(i)] = i % 2 == 0;
    std::ostringstream out;
    WriteOutputQuantityFlags(out, flags);
    const std::string text = out.str();
    Seed("uisys", "written", text);
    Seed("uisys", "written_crlf", Crlf(text));
    Seed("uisys", "empty", "");
    Seed("uisys", "damaged_at_10", text.substr(0, 18) + "x\n" + text.substr(20));
    Seed("uisys", "short", "1\n0\n1\n");
    Seed("uisys", "extra_lines", text + "1\n1\n0\n");
    Seed("uisys", "twos", "2\n1\n0\n");
}

void TextFormSeeds() {
    // The classes in the entry's order, each from one of the set's elements or a default object.
    TGeometricSet set;
    AddOneOfEach(set);
    const std::vector<std::string> classes = tavro::fuzz::TextFormClasses();
    std::vector<std::string> texts(classes.size());
    const char* elementOrder[] = {"TPoint2D",        "TLine",           "TCircle", "TRectangle",
                                  "TRegressionLine", "TArc",            "TPoint2DCollect", "TBSpline",
                                  "TTwoLineCrossPoint", "TParallelLine", "TDepth",  "TEllipse"};
    for (std::size_t k = 0; k < set.Elements.size() && k < std::size(elementOrder); ++k) {
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (classes[i] == elementOrder[k]) texts[i] = tavro::fuzz::TextFormOf(*set.Elements[k]);
    }
    TPointAngle angle;
    angle.GlobalX = 1.5;
    angle.Angle = 0.25;
    TRotLocalOrigin origin;
    origin.Angle = 0.5;
    TStandardValue_Tolerance record;
    record.NominalSet = record.UpperSet = true;
    record.Nominal = 2;
    record.UpperTol = 0.01;
    TImgPoint point = At(1, 2);
    TImgLine line;
    line.StartPoint = At(0, 0);
    line.EndPoint = At(3, 4);
    TImgCircle circle;
    circle.Center = At(1, 1);
    circle.Radius = 2;
    TImgPointGroup group;
    group.Points = {At(1, 1), At(2, 2)};
    const std::pair<const char*, std::string> others[] = {
        {"TPointAngle", tavro::fuzz::TextFormOf(angle)},   {"TRotLocalOrigin", tavro::fuzz::TextFormOf(origin)},
        {"TStandardValue_Tolerance", tavro::fuzz::TextFormOf(record)}, {"TImgPoint", tavro::fuzz::TextFormOf(point)},
        {"TImgLine", tavro::fuzz::TextFormOf(line)},       {"TImgCircle", tavro::fuzz::TextFormOf(circle)},
        {"TImgPointGroup", tavro::fuzz::TextFormOf(group)}};
    for (const auto& [name, text] : others)
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (classes[i] == name) texts[i] = text;

    for (std::size_t i = 0; i < classes.size(); ++i) {
        const std::string selector(1, static_cast<char>(i));
        Seed("textforms", classes[i], selector + texts[i]);
        Seed("textforms", classes[i] + "_cut", selector + texts[i].substr(0, texts[i].size() / 2));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    tavro::fuzz::Initialise();
    root = argv[1];
    ProjectSeeds();
    BitmapSeeds<KzImageBW8>("bitmap8");
    BitmapSeeds<KzImageC24>("bitmap24");
    OutputFlagSeeds();
    TextFormSeeds();
    return 0;
}
