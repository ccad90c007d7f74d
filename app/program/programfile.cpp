// The part program file. One visit of a step's fields serves the writer and the reader, so the
// two cannot drift apart: the writer puts "Key values" on a line per field, the reader takes the
// next line, wants that key and reads exactly those values from it.

#include "programfile.h"

#include "autoinspection.h"
#include "element.h"
#include "files.h"
#include "textio.h"
#include "units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>
#include <type_traits>

namespace {

constexpr std::streamsize kExactDigits = std::numeric_limits<double>::max_digits10;

// The values of one line, each read by the tree's checked reader. One stream serves every line:
// a stream made per line would cost more than the line's values.
class TLineValues {
public:
    TLineValues(std::istringstream& in, const std::string& text) : in_(in) {
        in_.clear();
        in_.str(text);
    }
    template <class T> bool Read(T& value) {
        if constexpr (std::is_same_v<T, double>) {
            return tavro::ReadNumber(in_, value);
        } else {
            std::int64_t wide = 0;
            if (!tavro::ReadNumber(in_, wide) || wide < std::numeric_limits<T>::min() ||
                wide > std::numeric_limits<T>::max())
                return false;
            value = static_cast<T>(wide);
            return true;
        }
    }
    // Nothing but blanks may follow the values.
    bool AtEnd() {
        in_ >> std::ws;
        return in_.eof();
    }

private:
    std::istringstream& in_;
};

// A line's first word and where its values begin, as a stream's >> would split it.
std::string_view KeyOf(std::string_view raw, std::size_t& valuesAt) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t from = 0;
    while (from < raw.size() && blank(raw[from]))
        ++from;
    std::size_t to = from;
    while (to < raw.size() && !blank(raw[to]))
        ++to;
    valuesAt = to;
    return raw.substr(from, to - from);
}

class TWriter {
public:
    explicit TWriter(std::ostream& out) : out_(out) {}

    template <class... T> void Line(const char* key, const T&... values) {
        out_ << key;
        (Value(values), ...);
        out_ << '\n';
    }
    void Text(const char* key, const std::string& text) {
        // A line break would end the field early and shift every later one.
        if (text.find_first_of("\r\n") != std::string::npos) ok_ = false;
        out_ << key << ' ' << text << '\n';
    }
    void Product(const char* key, std::shared_ptr<TElement>& element) {
        Line(key, element ? 1 : 0);
        if (element) element->Write(out_);
    }
    template <class Item, class Each> void List(const char* key, std::vector<Item>& items, Each each) {
        Line(key, static_cast<std::int64_t>(items.size()));
        for (Item& item : items)
            each(item);
    }
    // A value the reader would refuse is not written either.
    void Check(bool accepted) {
        if (!accepted) ok_ = false;
    }
    bool Ok() const { return ok_ && static_cast<bool>(out_); }

private:
    template <class T> void Value(const T& value) {
        out_ << ' ';
        if constexpr (std::is_floating_point_v<T>) {
            std::string text;
            if (!tavro::FormatNumber(out_, value, text)) ok_ = false;
            out_ << text;
        } else {
            out_ << static_cast<std::int64_t>(value);
        }
    }
    std::ostream& out_;
    bool ok_ = true;
};

class TReader {
public:
    TReader(std::istream& in, std::string_view text) : in_(in), text_(text) {
        values_.imbue(std::locale::classic());
    }

    template <class... T> void Line(const char* key, T&... values) {
        const std::string rest = Next(key);
        if (!ok_) return;
        TLineValues line(values_, rest);
        if (!(line.Read(values) && ...) || !line.AtEnd()) Fail();
    }
    // A value out of what the program and the machine give it: refused on its line.
    void Check(bool accepted) {
        if (ok_ && !accepted) Fail();
    }
    void Text(const char* key, std::string& text) {
        if (!ok_) return;
        std::string raw;
        if (!tavro::ReadTextLine(in_, raw)) return Missing();
        ++line_;
        const std::string k(key);
        if (raw.compare(0, k.size(), k) != 0 || (raw.size() > k.size() && raw[k.size()] != ' ') ||
            raw.size() < k.size())
            return Fail();
        text = raw.size() > k.size() ? raw.substr(k.size() + 1) : std::string();
    }
    void Product(const char* key, std::shared_ptr<TElement>& element) {
        int present = 0;
        Line(key, present);
        if (!ok_) return;
        if (present != 0 && present != 1) return Fail();
        element.reset();
        if (!present) return;
        // The element's own text form begins with its type name.
        const std::streamoff start = Tell();
        std::string name;
        if (!tavro::ReadWord(in_, name)) return Fail(start);
        std::shared_ptr<TElement> made = TAutoInspection::MakeElement(name);
        if (!made) return Fail(start);
        in_.seekg(start);
        made->Read(in_);
        if (!in_) {
            in_.clear();
            return Fail(Tell());
        }
        // The rest of its last line must be empty.
        std::string rest;
        if (!tavro::ReadTextLine(in_, rest) || rest.find_first_not_of(" \t") != std::string::npos)
            return Fail(Tell());
        line_ = LineOf(Tell());
        element = std::move(made);
    }
    template <class Item, class Each> void List(const char* key, std::vector<Item>& items, Each each) {
        std::int64_t count = 0;
        Line(key, count);
        // Each item takes a line of at least a few characters: no count larger than the text.
        if (!ok_ || count < 0 || count > std::numeric_limits<int>::max() ||
            !tavro::CountFits(in_, static_cast<int>(count), 4))
            return Fail();
        // The list grows as its items are read: a count alone allocates nothing.
        std::vector<Item> read;
        for (std::int64_t i = 0; i < count; ++i) {
            Item item;
            each(item);
            if (!ok_) return;
            read.push_back(std::move(item));
        }
        items = std::move(read);
    }
    bool Ok() const { return ok_; }
    int FaultLine() const { return faultLine_; }
    // Only blank lines may follow the last field.
    void ExpectEnd() {
        if (!ok_) return;
        std::string raw;
        while (tavro::ReadTextLine(in_, raw)) {
            ++line_;
            if (raw.find_first_not_of(" \t") != std::string::npos) return Fail();
        }
    }

private:
    // The next line's values after its key; a line without that key fails.
    std::string Next(const char* key) {
        if (!ok_) return {};
        std::string raw;
        if (!tavro::ReadTextLine(in_, raw)) {
            Missing();
            return {};
        }
        ++line_;
        std::size_t from = 0;
        if (KeyOf(raw, from) != key) {
            Fail();
            return {};
        }
        return raw.substr(from);
    }
    std::streamoff Tell() {
        if (!in_) return static_cast<std::streamoff>(text_.size());
        const std::streampos at = in_.tellg();
        return at < 0 ? static_cast<std::streamoff>(text_.size()) : static_cast<std::streamoff>(at);
    }
    // Line ends before pos, counted on from the last position asked for: the reader only moves
    // forward, so the whole file is counted once.
    int LineOf(std::streamoff pos) {
        const std::size_t end =
            std::min(text_.size(), static_cast<std::size_t>(std::max<std::streamoff>(pos, 0)));
        if (end < countedTo_) countedTo_ = countedLines_ = 0;
        countedLines_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(countedTo_),
                                                     text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
        countedTo_ = end;
        return countedLines_;
    }
    // The fault lies on the line just read.
    void Fail() {
        if (ok_) faultLine_ = std::max(line_, 1);
        ok_ = false;
    }
    // The text ended where a field was due: on the line after the last one.
    void Missing() {
        if (ok_) faultLine_ = line_ + 1;
        ok_ = false;
    }
    // The fault lies on the line that holds the character at pos.
    void Fail(std::streamoff pos) {
        if (ok_) faultLine_ = LineOf(pos) + 1;
        ok_ = false;
    }

    std::istream& in_;
    std::string_view text_;
    std::istringstream values_;
    bool ok_ = true;
    int line_ = 0;
    int faultLine_ = 0;
    std::size_t countedTo_ = 0;
    int countedLines_ = 0;
};

// The rest of a stream at its own size where it tells it: a text grown by doubling would hold up
// to three times the file while it grows.
std::string WholeText(std::istream& in) {
    const std::streamoff left = tavro::CharsLeft(in);
    if (left < 0) return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text(static_cast<std::size_t>(left), '\0');
    in.read(text.data(), left);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// ---- What the fields may hold: the ranges the program and the machine give them ----

// The kinds a step is ever written with.
bool KnownKind(int kind) {
    return (kind >= 1 && kind <= 68) || (kind >= 1001 && kind <= 1023);
}
bool OnMachine(double value) {
    return std::abs(value) <= kMachineReach;
}
// How far (mm) a step's element may lie off the stage positions it was measured from: wider than
// the view of any zoom, so only a copy that cannot be the step's own is refused.
constexpr double kStationReach = 25.0;
// Whether a box (mm) lies within the machine's reach and, for a step measured at stage positions,
// within the station reach and the margin given of the box of those positions.
bool BoxInReach(const TRealRect& box, const std::vector<TStepEvent>& gesture, double margin = 0) {
    const double lowX = std::min(box.Left, box.Right), highX = std::max(box.Left, box.Right);
    const double lowY = std::min(box.Top, box.Bottom), highY = std::max(box.Top, box.Bottom);
    // Comparisons that a NaN fails.
    if (!(OnMachine(lowX) && OnMachine(highX) && OnMachine(lowY) && OnMachine(highY))) return false;
    if (gesture.empty()) return true;
    double left = gesture.front().StageX, right = left, bottom = gesture.front().StageY, top = bottom;
    for (const TStepEvent& event : gesture) {
        left = std::min(left, event.StageX), right = std::max(right, event.StageX);
        bottom = std::min(bottom, event.StageY), top = std::max(top, event.StageY);
    }
    const double reach = kStationReach + margin;
    return lowX <= right + reach && highX >= left - reach && lowY <= top + reach && highY >= bottom - reach;
}
// A position in the part's element list; one short of the top, so that position + 1 is one too.
bool ElementPosition(std::int64_t index) {
    return index >= 0 && index < std::numeric_limits<std::int32_t>::max();
}
// The light's levels, a byte each.
bool LampLevel(std::int32_t level) {
    return level >= 0 && level <= 255;
}
// The element a step produced: none, or its last one, which leaves room for the others before it.
bool ProducedIndex(const TAutoMethodInspection& step) {
    if (step.ElementIndex == -1) return true;
    return ElementPosition(step.ElementIndex) &&
           step.ElementIndex >= TAutoInspection::ElementsProduced(step, false) - 1;
}

// ---- The fields, in file order ----

template <class V> void VisitPoint(V& v, const char* key, TImgPoint& p) {
    std::uint8_t marked = p.Marked ? 1 : 0;
    v.Line(key, p.PixelX, p.PixelY, p.RealX, p.RealY, p.RealZ, marked);
    p.Marked = marked != 0;
}

template <class V> void VisitRect(V& v, const char* key, TIntRect& r) {
    v.Line(key, r.X1, r.Y1, r.X2, r.Y2);
}

template <class V> void VisitSpc(V& v, TSpcStatistic& spc, bool spcStep) {
    v.Text("SpcItem", spc.ItemName);
    v.Text("SpcQuantity", spc.QuantityName);
    v.Line("SpcDefinition", spc.SubgroupSize, spc.ElementNumber, spc.Nominal, spc.UpperTolerance,
           spc.LowerTolerance, spc.UpperLimit, spc.LowerLimit);
    // What an SPC file could not hold would make every later SPC file unreadable.
    v.Check(spc.DefinitionAccepted() && SpcValueAccepted(spc.UpperTolerance) &&
            SpcValueAccepted(spc.LowerTolerance));
    // An SPC step posts the value of an element of the part: its number is its position + 1.
    v.Check(spc.ElementNumber >= (spcStep ? 1 : 0) &&
            spc.ElementNumber < std::numeric_limits<std::int32_t>::max());
}

// unit: millimetres per unit of the step's element copies.
template <class V> void VisitStep(V& v, TAutoMethodInspection& s, double unit) {
    v.Line("Kind", s.Kind);
    v.Check(KnownKind(s.Kind));
    v.Line("SubMode", s.SubMode);
    v.Check(s.SubMode <= 2);
    VisitRect(v, "ToolRect", s.ToolRect);
    v.Line("Stage", s.StageX, s.StageY, s.StageZ);
    v.Check(OnMachine(s.StageX) && OnMachine(s.StageY) && OnMachine(s.StageZ));
    v.Line("Scale", s.Scale);
    VisitPoint(v, "ImagePoint1", s.ImagePoint1);
    VisitPoint(v, "ImagePoint2", s.ImagePoint2);
    VisitRect(v, "EdgeSearchRect", s.EdgeSearchRect);
    VisitRect(v, "EdgeLine", s.EdgeLine);
    v.Line("FrameAngle", s.FrameAngle);
    v.List("PointTable", s.PointTable, [&](TObjectPointTable& pick) {
        v.Line("Pick", pick.ElementIndex, pick.PointIndex);
        v.Check(ElementPosition(pick.ElementIndex) && pick.PointIndex >= -1);
    });
    v.Line("Ref", s.RefX, s.RefY);
    VisitPoint(v, "LineStart", s.ImageLine.StartPoint);
    VisitPoint(v, "LineEnd", s.ImageLine.EndPoint);
    VisitPoint(v, "LineMiddle", s.ImageLine.MiddlePoint);
    v.Line("LineValues", s.ImageLine.Length, s.ImageLine.MeanDistance, s.ImageLine.MaxDistance,
           s.ImageLine.MinDistance);
    v.Line("Pick", s.PickX, s.PickY);
    v.Line("DetectPixel", s.DetectPixel);
    VisitSpc(v, s.Spc, s.Kind == 1015);
    v.Line("SpcIndex", s.SpcIndex, s.SpcDefined);
    v.Check(s.SpcIndex >= -1);
    v.Line("Pan", s.PanTranslated, s.PanRotated, s.PanRotatedTranslated);
    v.Line("AxisAngle", s.AxisAngle);
    v.Line("FrameNumber", s.FrameNumber);
    // The next frame's number is this one's + 1.
    v.Check(s.FrameNumber >= -1 && s.FrameNumber < std::numeric_limits<std::int32_t>::max());
    v.Line("Lamps", s.LampLevels[0], s.LampLevels[1], s.LampLevels[2], s.LampLevels[3], s.LampLevels[4],
           s.LampSegments);
    v.Check(std::all_of(std::begin(s.LampLevels), std::end(s.LampLevels), LampLevel));
    v.Line("FromPointSets", s.FromPointSets);
    v.Line("CoordinateSetup", s.CoordinateSetup.X, s.CoordinateSetup.Y, s.CoordinateSetup.Angle);
    VisitRect(v, "Window", s.Window.Corners);
    v.Line("WindowValues", s.Window.Value1, s.Window.Value2, s.Window.Count, s.Window.Flag, s.Window.Option);
    v.Line("ZoomSection", s.ZoomSection.ZoomPulse, s.ZoomSection.Ratio);
    // The zoom axis counts its pulses from its home at 0.
    v.Check(s.ZoomSection.ZoomPulse >= 0 && s.ZoomSection.Ratio >= 0);
    v.Line("PartFrame", s.PartFrame);
    for (TImgPoint& point : s.ImagePoints1)
        VisitPoint(v, "ToolPoint", point);
    v.Line("ToolValues", s.ToolValues[0], s.ToolValues[1], s.ToolValues[2], s.ToolFlag);
    v.Line("ElementCounter", s.ElementCounter);
    v.Line("ElementIndex", s.ElementIndex);
    v.Check(ProducedIndex(s));
    v.Line("AngleMode", s.AngleMode);
    v.Line("Selection", s.Selection.Index, s.Selection.Flag, s.SelectionTaken);
    VisitPoint(v, "SelectionPoint", s.Selection.PickPoint);
    VisitPoint(v, "MatchPoint1", s.MatchPoint1);
    VisitPoint(v, "MatchPoint2", s.MatchPoint2);
    v.Line("MatchValues", s.MatchValues[0], s.MatchValues[1]);
    for (TImgPoint& corner : s.MatchCorners)
        VisitPoint(v, "MatchCorner", corner);
    VisitPoint(v, "MatchPoint3", s.MatchPoint3);
    VisitPoint(v, "MatchPoint4", s.MatchPoint4);
    v.Line("Tool", s.ToolCode, s.StageMode, s.Threshold, s.InvertBinary, s.Locked);
    // A measure mode, and a grey level or -1 for the automatic threshold.
    v.Check(s.StageMode >= 0 && s.StageMode <= std::numeric_limits<std::int16_t>::max() &&
            s.Threshold >= -1 && s.Threshold <= 255);
    v.Line("PointsNeeded", s.PointsNeeded);
    v.Check(s.PointsNeeded >= 0);
    v.Line("GestureOrdinal", s.GestureOrdinal);
    v.Check(s.GestureOrdinal >= 0);
    v.List("Gesture", s.Gesture, [&](TStepEvent& e) {
        v.Line("Event", e.Kind, e.Button, e.Shift, e.PixelX, e.PixelY, e.RealX, e.RealY, e.StageX, e.StageY,
               e.StageZ);
        v.Check(e.Kind <= TStepEvent::Release && e.Button <= 2 && OnMachine(e.RealX) && OnMachine(e.RealY) &&
                OnMachine(e.StageX) && OnMachine(e.StageY) && OnMachine(e.StageZ));
    });
    v.Product("FirstProduct", s.FirstProduct);
    if (s.FirstProduct) v.Check(ProductInReach(*s.FirstProduct, unit, s.Gesture));
    v.Product("SecondProduct", s.SecondProduct);
    if (s.SecondProduct) v.Check(ProductInReach(*s.SecondProduct, unit, s.Gesture));
    s.FirstProductSet = s.FirstProduct ? 1 : 0;
    s.SecondProductSet = s.SecondProduct ? 1 : 0;
}

} // namespace

bool ProductInReach(const TElement& product, double unit, const std::vector<TStepEvent>& gesture) {
    // The whole of it (a circle by its radius) lies within the machine. The box of a copy is made
    // again from the copy's own values: a box in memory or in a file is not trusted.
    std::shared_ptr<TElement> copy = TAutoInspection::CopyElement(product);
    if (!copy) return false;
    copy->UpdateRealBox();
    TRealRect box = copy->RealBox;
    box.Left *= unit, box.Right *= unit, box.Top *= unit, box.Bottom *= unit;
    if (!BoxInReach(box, {})) return false;
    // Each of its own points (the ends, the edge points) lies where the step measured it; a centre
    // lies up to the element's size further.
    const std::string name = product.GetName();
    const bool centred = name == "Circle" || name == "Arc" || name == "Ellipse";
    const double size = std::max(box.Right - box.Left, box.Top - box.Bottom);
    constexpr long long kPointsLooked = 1 << 20;
    long long k = 0;
    for (const TPoint2D* last = nullptr; k < kPointsLooked; ++k) {
        // A point element is its own point for every number.
        const TPoint2D* point = TAutoInspection::ElementPoint(product, k);
        if (!point || point == last) break;
        last = point;
        const double x = point->GlobalX * unit, y = point->GlobalY * unit;
        if (!BoxInReach({x, y, x, y}, gesture, centred && k == 0 ? size : 0.0)) return false;
    }
    // An element without points of its own, by its box.
    return k > 0 || BoxInReach(box, gesture);
}

std::filesystem::path ProgramFolder() {
    const std::filesystem::path folder = tavro::MachineFolder() / "programs";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool WriteProgram(std::ostream& out, const TProgramFile& program) {
    out.imbue(std::locale::classic());
    out.precision(kExactDigits);
    out << kProgramFileHeader << ' ' << kProgramFileVersion << '\n';
    TWriter writer(out);
    writer.Line("Version", kProgramFileVersion);
    writer.Line("Unit", program.InchUnits ? 1 : 0);
    // The one visit of the fields takes them writable; the caller's steps stay untouched.
    std::vector<TAutoMethodInspection> steps = program.Steps;
    const double unit = program.InchUnits ? InchToMillimetre : 1.0;
    writer.List("Steps", steps, [&](TAutoMethodInspection& step) { VisitStep(writer, step, unit); });
    return writer.Ok();
}

bool ReadProgram(std::istream& in, TProgramFile& program, int& faultLine) {
    // Line and position bookkeeping read the text itself; a stream is read into memory first.
    std::istringstream source(WholeText(in));
    source.imbue(std::locale::classic());
    TReader reader(source, source.view());
    std::string header;
    reader.Text(kProgramFileHeader, header);
    int version = 0;
    std::istringstream headerStream;
    headerStream.imbue(std::locale::classic());
    TLineValues headerValues(headerStream, header);
    if (reader.Ok() &&
        (!headerValues.Read(version) || !headerValues.AtEnd() || version != kProgramFileVersion)) {
        faultLine = 1;
        return false;
    }
    TProgramFile read;
    int fileVersion = 0;
    reader.Line("Version", fileVersion);
    if (reader.Ok() && fileVersion != kProgramFileVersion) {
        faultLine = 2;
        return false;
    }
    std::uint8_t inch = 0;
    reader.Line("Unit", inch);
    if (reader.Ok() && inch > 1) {
        faultLine = 3;
        return false;
    }
    read.InchUnits = inch != 0;
    const double unit = read.InchUnits ? InchToMillimetre : 1.0;
    reader.List("Steps", read.Steps, [&](TAutoMethodInspection& step) { VisitStep(reader, step, unit); });
    reader.ExpectEnd();
    if (!reader.Ok()) {
        faultLine = reader.FaultLine();
        return false;
    }
    program = std::move(read);
    faultLine = 0;
    return true;
}

bool SaveProgramFile(const std::filesystem::path& file, const TProgramFile& program, std::string& error) {
    tavro::AtomicFile out(file);
    if (!WriteProgram(out.Stream(), program)) {
        error = "a value of the program cannot be written";
        return false;
    }
    return out.Commit(&error);
}

bool LoadProgramFile(const std::filesystem::path& file, TProgramFile& program, int& faultLine) {
    std::string text;
    if (!tavro::ReadFileContent(file, text)) {
        faultLine = 0;
        return false;
    }
    std::istringstream in(std::move(text));
    TProgramFile read;
    if (!ReadProgram(in, read, faultLine)) return false;
    InMachineMillimetres(read);
    program = std::move(read);
    return true;
}

void InMachineMillimetres(TProgramFile& program) {
    if (!program.InchUnits) return;
    // Earlier programs kept their elements and their frames' shifts in the part's unit and said so.
    for (TAutoMethodInspection& step : program.Steps) {
        step.CoordinateSetup = step.CoordinateSetup.Scaled(TUnitScale::ToMillimetre());
        for (const std::shared_ptr<TElement>& product : {step.FirstProduct, step.SecondProduct})
            if (product) {
                product->SwitchUnit(false);
                product->UpdateRealBox();
            }
    }
    program.InchUnits = false;
}
