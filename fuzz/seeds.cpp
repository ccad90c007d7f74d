// Writes the seed corpus of every fuzzing entry into <folder>/<entry>/: inputs the project's own
// writers produce, plus hand-made edge cases. Run once when a reader or a writer changes; the
// output is checked in under fuzz/corpus.
//     fuzz_seeds fuzz/corpus

#include "entries.h"
#include "oneofeach.h"

#include "dxfdocument.h"
#include "dxftemplates.h"

#include "geometricset.h"
#include "grid.h"
#include "imagerecords.h"
#include "inifile.h"
#include "kzimage.h"
#include "opticalrulertablemanager.h"
#include "outputflags.h"
#include "passwordstore.h"
#include "programfile.h"
#include "projectfile.h"
#include "sampleprogram.h"
#include "spcfile.h"
#include "tolerance.h"
#include "uisetupfile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Set once in main, before the first seed is written; Seed builds each path from it, so nothing
// may seed earlier.
fs::path root;

// Binary mode keeps each byte as given, so an LF stays an LF on Windows and the CRLF seeds gain no
// second CR. A second run, or a second call with the same entry and name, replaces the file; files
// whose names are no longer used stay in the folder.
void Seed(const std::string& entry, const std::string& name, const std::string& bytes) {
    const fs::path folder = root / entry;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts a CR before each LF without looking at what stands there, so the text must have bare LF
// line ends: "0\n" becomes "0\r\n", but "0\r\n" would become "0\r\r\n".
std::string Crlf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Sets only the two real coordinates; the point's other members keep what the default constructor
// gives them.
TImgPoint At(double x, double y) {
    TImgPoint point;
    point.RealX = x;
    point.RealY = y;
    return point;
}

// The part with one element of every kind; the seeds are worthless without it.
void AddSamplePart(TGeometricSet& set) {
    if (AddOneOfEachKind(set)) return;
    std::fprintf(stderr, "the sample part could not be built\n");
    std::exit(1);
}

// The classic locale keeps a decimal point and no digit grouping, whatever the global locale is
// when the seeds are made.
std::string ProjectText(bool inch, const TResourceVector& elements) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    WriteProject(out, inch, elements);
    return out.str();
}

void ProjectSeeds() {
    TGeometricSet set;
    AddSamplePart(set);
    std::vector<std::string> texts;
    for (const auto& element : set.Elements)
        texts.push_back(tavro::fuzz::TextFormOf(*element));
    // Written with the inch flag off, so the text begins with the "0" that the next seeds exchange
    // for a "1".
    const std::string all = ProjectText(false, set.Elements);
    // Both entries get the same files, so each also reads a part whose flag names the other unit.
    for (const char* entry : {"project_mm", "project_inch"}) {
        Seed(entry, "all_types_mm", all);
        // Only the flag character changes; the coordinates keep their millimetre figures and are
        // merely declared to be inches.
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
        // The first line of the seventh element, the point collection, followed by a count of two
        // thousand million with no data behind it. This relies on the order in which
        // AddOneOfEachKind fills the set: with another kind in seventh place the number would no
        // longer stand where a count is read.
        Seed(entry, "huge_count", "0\n" + texts[6].substr(0, texts[6].find('\n') + 1) + "2000000000\n");
        // Each element alone under a millimetre flag. The number in the name is its place in the
        // set, so a change of order there renames the meaning of these files.
        for (std::size_t i = 0; i < texts.size(); ++i)
            Seed(entry, "type_" + std::to_string(i), "0\n" + texts[i]);
    }
}

// Byte i is i * 29 + 3 modulo 256: 3, 32, 61 and so on, with byte 9 wrapping from 264 to 8. As 29
// is odd, the values repeat only after 256 bytes, so a shifted or swapped row shows.
template <class Image> void FillPattern(Image& image, int w, int h) {
    image.Resize(w, h);
    for (std::size_t i = 0; i < image.BlockSize(); ++i)
        image.bits[i] = static_cast<unsigned char>(i * 29 + 3);
}

// Reads in binary mode so that the seed equals the file byte for byte; a file that cannot be
// opened gives an empty string.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

template <class Image> void BitmapSeeds(const std::string& entry) {
    // Both image classes use this one path, which works because they run one after the other and
    // each size is read back before the next overwrites it.
    const fs::path scratch = fs::temp_directory_path() / "tavro_fuzz_seed.bmp";
    std::string small;
    // A bitmap row is padded to a multiple of four bytes. At 8 bits, width 3 needs one byte of
    // padding, 5 needs three and 4 none; at 24 bits, width 5 takes 15 bytes and one of padding.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{3, 2}, {4, 4}, {5, 1}, {1, 7}, {13, 3}}) {
        Image image;
        FillPattern(image, w, h);
        image.SaveBmp(scratch);
        const std::string bytes = FileBytes(scratch);
        // Keeps the first picture, 3 by 2, as the base of all the damaged files below.
        if (small.empty()) small = bytes;
        Seed(entry, "saved_" + std::to_string(w) + "x" + std::to_string(h), bytes);
    }
    fs::remove(scratch);
    // Returns a copy of the small picture with the low n bytes of value stored at offset at,
    // lowest byte first as the bitmap format has it. For -2 in four bytes that is fe ff ff ff. The
    // base itself is not changed, so each seed carries a single fault.
    auto patched = [&](std::size_t at, std::uint32_t value, int n) {
        std::string bytes = small;
        for (int i = 0; i < n; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // Offset 22 holds the height, and a negative one means that the rows run from the top down.
    // The size must stay 2 to match the pixel data that follows.
    Seed(entry, "top_down", patched(22, static_cast<std::uint32_t>(-2), 4));
    Seed(entry, "huge_width", patched(18, 0x7fffffff, 4));
    Seed(entry, "zero_height", patched(22, 0, 4));
    // Offset 28 holds the bits per pixel. Both depths are written for both image classes, so at
    // least one of the two contradicts the pixels in the file.
    Seed(entry, "bit_count_8", patched(28, 8, 2));
    Seed(entry, "bit_count_24", patched(28, 24, 2));
    Seed(entry, "compressed", patched(30, 1, 4));
    // Offset 46 holds the number of palette colours in use, here two, while the rest of the file
    // stays as saved.
    Seed(entry, "few_colours", patched(46, 2, 4));
    Seed(entry, "offset_past_end", patched(10, 0xffff, 4));
    Seed(entry, "truncated", small.substr(0, small.size() - 3));
    // The 14 bytes of the file header and the 40 of the info header, with neither palette nor
    // pixels after them.
    Seed(entry, "headers_only", small.substr(0, 54));
    Seed(entry, "not_bm", "XY" + small.substr(2));
}

// A file of one 0 or 1 a line, as written, and damaged in the ways its reader must survive.
void FlagLineSeeds(const std::string& entry, const std::string& text) {
    Seed(entry, "written", text);
    Seed(entry, "written_crlf", Crlf(text));
    Seed(entry, "empty", "");
    // Each line is one digit and an LF, so nine lines fill bytes 0 to 17 and the tenth is bytes 18
    // and 19. Only that line is replaced. The text needs at least ten lines with LF ends, as
    // substr throws when its start lies past the end.
    Seed(entry, "damaged_at_10", text.substr(0, 18) + "x\n" + text.substr(20));
    Seed(entry, "short", "1\n0\n1\n");
    Seed(entry, "extra_lines", text + "1\n1\n0\n");
    Seed(entry, "twos", "2\n1\n0\n");
}

void OutputFlagSeeds() {
    OutputQuantityFlags flags;
    // Even positions are on and odd ones off, so neighbouring lines differ and a reader that slips
    // by one line gives other flags.
    for (int i = 0; i < OutputQuantityFlags::Count; ++i)
        flags.Flags[static_cast<std::size_t>(i)] = i % 2 == 0;
    std::ostringstream out;
    WriteOutputQuantityFlags(out, flags);
    FlagLineSeeds("uisys", out.str());
}

void TextFormSeeds() {
    // The classes in the entry's order, each from one of the set's elements or a default object.
    TGeometricSet set;
    AddSamplePart(set);
    const std::vector<std::string> classes = tavro::fuzz::TextFormClasses();
    std::vector<std::string> texts(classes.size());
    // Names the class of each element by its place in the set, so it must follow the order in
    // which AddOneOfEachKind adds them. A mismatch is not noticed here: the text would simply be
    // filed under the wrong class.
    const char* elementOrder[] = {"TPoint2D",        "TLine",           "TCircle", "TRectangle",
                                  "TRegressionLine", "TArc",            "TPoint2DCollect", "TBSpline",
                                  "TTwoLineCrossPoint", "TParallelLine", "TDepth",  "TEllipse"};
    // Stops at the shorter of the set and the name list. Each text goes to the index its class has
    // in TextFormClasses, which need not be the order of the set.
    for (std::size_t k = 0; k < set.Elements.size() && k < std::size(elementOrder); ++k) {
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (classes[i] == elementOrder[k]) texts[i] = tavro::fuzz::TextFormOf(*set.Elements[k]);
    }
    // From here on come the classes that are not taken from the set's elements; members not set
    // below keep their defaults.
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

    // A class that neither list filled still has an empty text here, and its seed is then the
    // selector byte alone.
    for (std::size_t i = 0; i < classes.size(); ++i) {
        // The entry takes the first byte modulo the number of classes, so byte i selects class i.
        // It stays whole in the cut seed too, which therefore reaches the same class with half its
        // text.
        const std::string selector(1, static_cast<char>(i));
        Seed("textforms", classes[i], selector + texts[i]);
        Seed("textforms", classes[i] + "_cut", selector + texts[i].substr(0, texts[i].size() / 2));
    }
}

// A file as the project's writer wrote it, in LF and CRLF form, and the empty file.
void SeedWritten(const std::string& entry, const std::string& written) {
    Seed(entry, "written", written);
    Seed(entry, "written_crlf", Crlf(written));
    Seed(entry, "empty", "");
}

void SpcSeeds() {
    const fs::path scratch = fs::temp_directory_path() / "tavro_fuzz_seed.spf";
    std::vector<TSpcStatistic> items;
    const double values[] = {10.01, 9.98, 10.07, 10.0, 10.03, 9.99, 10.02, 10.0, 9.97, 10.04, 1e-7, 123456.789};
    for (int size : {2, 3, 6}) {
        TSpcStatistic item;
        item.ItemName = "Item " + std::to_string(size);
        item.QuantityName = size == 6 ? "" : "Diameter";
        item.SubgroupSize = size;
        item.ElementNumber = size;
        item.Nominal = 10;
        item.UpperLimit = 10.05;
        item.LowerLimit = 9.95;
        // One value short of two full subgroups: size 2 gets 3 values, size 3 gets 5 and size 6
        // gets 11, so each item ends in an unfinished subgroup. The array has 12 values, so a size
        // above 6 needs a longer one.
        for (int i = 0; i < size * 2 - 1; ++i)
            item.AddValue(values[i]);
        items.push_back(item);
    }
    SaveSpfFile(scratch, items);
    const std::string all = FileBytes(scratch);
    // The same scratch file is written again, so the text of all three items has to be read before
    // this point.
    SaveSpfFile(scratch, {items[1]});
    const std::string one = FileBytes(scratch);
    // An item kept in inch: the units follow the last item.
    items[1].InchUnits = true;
    SaveSpfFile(scratch, items);
    const std::string units = FileBytes(scratch);
    fs::remove(scratch);
    Seed("spcfile", "three_items", all);
    Seed("spcfile", "three_items_crlf", Crlf(all));
    Seed("spcfile", "one_item", one);
    Seed("spcfile", "units", units);
    Seed("spcfile", "no_items", "0\n");
    Seed("spcfile", "empty", "");
    Seed("spcfile", "cut_mid_item", all.substr(0, all.size() / 2));
    // The first character is the item count. It now says two while the data of only one item
    // follows.
    Seed("spcfile", "count_too_high", "2" + one.substr(1));
    Seed("spcfile", "count_negative", "-1\n");
    Seed("spcfile", "count_huge", "2049\n");
    // 2000000000 divided by the subgroup size of 3 and rounded down is 666666666, so these figures
    // agree with each other while the text ends almost at once after them.
    Seed("spcfile", "values_huge", "1\nD1\nQ1\n3\n2\n10\n0.05\n-0.05\n10.05\n9.95\n2000000000\n1\n666666666\n1\n");
    Seed("spcfile", "size_7", "1\nD1\nQ1\n7\n2\n10\n0.05\n-0.05\n10.05\n9.95\n0\n0\n0\n");
    Seed("spcfile", "value_nan", "1\nD1\nQ1\n2\n2\n10\n0.05\n-0.05\n10.05\n9.95\n2\n0\n1\nnan\n10\n");
    Seed("spcfile", "out_above_total", "1\nD1\nQ1\n2\n2\n10\n0.05\n-0.05\n10.05\n9.95\n2\n3\n1\n10\n10\n");
}

void IniSeeds() {
    const fs::path scratch = fs::temp_directory_path() / "tavro_fuzz_seed.ini";
    // Starts from no file, so that keys left by an interrupted run cannot end up in the seed.
    fs::remove(scratch);
    {
        // The inner block ends the object's life before the file is read and removed; UpdateFile
        // has put the keys on disk by then.
        tavro::TIniFile ini(scratch);
        ini.WriteString("Machine", "Name", "  Bench 2 ");
        ini.WriteInteger("Machine", "Axes", 3);
        ini.WriteFloat("Machine", "Resolution", 0.0005);
        ini.WriteBool("Machine", "Inch", false);
        // The lowest 32-bit integer. It is written as a difference because 2147483648 by itself
        // does not fit an int.
        ini.WriteInteger("Camera", "Exposure", -2147483647 - 1);
        ini.WriteFloat("Camera", "Gain", 1e-5);
        ini.UpdateFile();
    }
    const std::string written = FileBytes(scratch);
    fs::remove(scratch);
    SeedWritten("inifile", written);
    Seed("inifile", "comments", "; note\n# other\n[Fuzz]\n;Value=1\nValue = 0x1F \n");
    Seed("inifile", "case_and_blanks", "[ fuzz ]\n  VALUE  =  12  \n[FUZZ]\nvalue=13\n");
    // C and D lie one beyond the largest and the smallest 32-bit integer; the others break off,
    // double a sign, use a decimal comma or put a sign next to a hexadecimal prefix.
    Seed("inifile", "malformed_numbers",
         "[Fuzz]\nValue=1.5e\nA=0x\nB=--1\nC=2147483648\nD=-2147483649\nE=nan\nF=inf\nG=1,5\nH=+0x10\nI=0x-5\n");
    Seed("inifile", "no_line_end", "[Fuzz]\nValue=7");
    Seed("inifile", "broken_headers", "[\n[]\n]x[\n[a]b]\n=5\n==\nkey\n[Fuzz\nValue=1\n");
    Seed("inifile", "control_bytes", std::string("[Fuzz]\nValue=1\r\r\n\0=\0\n\x1a\n", 20));
    Seed("inifile", "own_section", "[TavroFuzz]\nWritten=x\n");
}

void ScaleTableSeeds() {
    const fs::path scratch = fs::temp_directory_path() / "tavro_fuzz_seed.ocf";
    TOpticalRulerTableManager manager;
    // The first table is entered in rising order, the second in falling order, and the third is
    // marked absent, so one file covers all three cases.
    manager.Table.TrueValues[0] = {0, 10.002f, 20.001f, 30};
    manager.Table.Readings[0] = {0, 10, 20, 30.0005f};
    manager.Table.TrueValues[1] = {100, 50};
    manager.Table.Readings[1] = {100.01f, 49.99f};
    manager.TablePresent = {true, true, false};
    manager.SaveToFile(scratch);
    const std::string written = FileBytes(scratch);
    fs::remove(scratch);
    SeedWritten("scaletable", written);
    Seed("scaletable", "no_tables", "0\n0\n0\n0\n0\n0\n");
    Seed("scaletable", "cut", written.substr(0, written.size() / 2));
    // Announces a million entries in a file that ends after a few numbers, so the count alone
    // cannot be trusted for the size of the table.
    Seed("scaletable", "count_beyond_data", "1\n1000000\n1\n2\n0\n0\n0\n0\n");
    Seed("scaletable", "flag_2", "2\n0\n0\n0\n0\n0\n");
    Seed("scaletable", "trailing_word", "0\n0\n0\n0\n0\n0\nx\n");
    // Three entries whose second run of numbers holds 5 twice and then -1: equal keys and a
    // falling step in one table.
    Seed("scaletable", "unsorted_equal", "1\n3\n1\n2\n3\n5\n5\n-1\n0\n0\n0\n0\n");
    // 3.4e38 is just below the largest float, while 1e-45 and 1e-40 lie below the smallest normal
    // one and are held, if at all, as subnormals. The last number is a negative zero.
    Seed("scaletable", "float_extremes", "1\n3\n3.4e38\n-3.4e38\n1e-45\n1e-40\n0\n-0\n0\n0\n0\n0\n");
}

// Uses the built-in templates, so the seeds do not depend on template files in some folder. The
// unit is a DXF $INSUNITS code: 1 for inches, 4 for millimetres, 6 for metres.
std::string DxfText(const TGeometricSet& set, bool local, std::int8_t unit) {
    TDxfObj document;
    document.UnitCode = unit;
    document.AddElements(set.Elements, local);
    std::ostringstream out;
    document.SaveToStream(out, BuiltInDxfTemplates());
    return out.str();
}

// The body must consist of whole pairs of group code and value, each line ended by an LF;
// otherwise the closing "0" would join its last line. Without a header argument the drawing is in
// millimetres.
std::string DxfFileWith(const std::string& body, const std::string& header = "9\n$INSUNITS\n70\n4\n") {
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + body +
           "0\nENDSEC\n0\nEOF\n";
}

void DxfSeeds() {
    TGeometricSet set;
    AddSamplePart(set);
    Seed("dxf", "part_mm", DxfText(set, false, 4));
    // Changes the set only after part_mm has been written; the next text is then made with the
    // local flag on.
    set.SetPartOrigin(3, -2, 0.5);
    Seed("dxf", "part_turned", DxfText(set, true, 4));
    TGeometricSet inch;
    // Set before the elements are added, so that they are built in a set that is already in
    // inches.
    inch.InchUnits = true;
    AddSamplePart(inch);
    const std::string inchText = DxfText(inch, false, 1);
    Seed("dxf", "part_inch", inchText);
    Seed("dxf", "part_inch_crlf", Crlf(inchText));
    Seed("dxf", "part_cut", inchText.substr(0, inchText.size() * 2 / 3));

    // A sound line from (1, 0) to (2, 0). It stands before and after most of the odd entities
    // below, so a reader that loses its place in one of them also loses or changes the line behind
    // it.
    const std::string line = "0\nLINE\n5\n2b\n8\n0\n10\n1\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n";
    Seed("dxf", "layer_with_blank", DxfFileWith(line + "0\nLINE\n5\n2c\n8\nMy Layer\n10\n3\n20\n0\n" + line));
    Seed("dxf", "text_named_line", DxfFileWith(line + "0\nTEXT\n5\n2c\n1\nLINE\n10\n0\n20\n0\n" + line));
    Seed("dxf", "xdata_with_blanks", DxfFileWith(line + "1001\nMY APP\n1000\n some words \n" + line));
    // Ten hexadecimal digits make 40 bits, more than a 32-bit handle can hold.
    Seed("dxf", "long_handle", DxfFileWith("0\nPOINT\n5\n12345abcde\n10\n1\n20\n2\n30\n0\n" + line));
    Seed("dxf", "nan", DxfFileWith(line + "0\nCIRCLE\n5\n2c\n10\nnan\n40\n1\n" + line));
    Seed("dxf", "no_entities", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n0\nEOF\n");
    // The arc runs from 350 to 10 degrees, so it crosses zero and its end angle is below its
    // start. Metres and a length factor of 2 both bear on the scale.
    Seed("dxf", "metres_scaled",
         DxfFileWith("0\nARC\n5\n2b\n10\n1\n20\n2\n30\n0\n40\n0.5\n50\n350\n51\n10\n" + line,
                     "9\n$INSUNITS\n70\n6\n9\n$DIMLFAC\n40\n2\n"));
    // Degree 3 with four fit points (codes 11, 21 and 31) and no knots or control points at all.
    Seed("dxf", "spline_fit_only",
         DxfFileWith("0\nSPLINE\n5\n2b\n70\n8\n71\n3\n74\n4\n11\n0\n21\n0\n31\n0\n11\n1\n21\n1\n31\n0\n"
                     "11\n2\n21\n0\n31\n0\n11\n3\n21\n2\n31\n0\n"));
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots, which is what the file first
    // states and gives, with a weight after each point. The second code 72 at the end then claims
    // a thousand million knots.
    Seed("dxf", "spline_weighted",
         DxfFileWith("0\nSPLINE\n5\n2b\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
                     "40\n1\n10\n0\n20\n0\n30\n0\n41\n1\n10\n1\n20\n1\n30\n0\n41\n2\n10\n2\n20\n1\n30\n0\n"
                     "41\n1\n10\n3\n20\n0\n30\n0\n41\n1\n72\n1000000000\n"));
    // The major axis reaches to (0, 3), and the ratio of 2 makes the other axis 6 long, so the one
    // called major is the shorter.
    Seed("dxf", "ellipse_ratio_above_one",
         DxfFileWith("0\nELLIPSE\n5\n2b\n10\n0\n20\n0\n30\n0\n11\n0\n21\n3\n31\n0\n40\n2\n41\n0\n42\n6.28\n"));
}

void UISettingSeeds() {
    TUITicks ticks{};
    // Every third tick, starting with the first, is off: 0, 1, 1, 0, 1, 1.
    for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = i % 3 != 0;
    std::ostringstream out;
    WriteUISettings(out, ticks);
    const std::string text = out.str();
    FlagLineSeeds("uicfg", text);
    // Bytes 18 and 19 are again the tenth line: a number this time, but neither 0 nor 1.
    Seed("uicfg", "tenth_value_2", text.substr(0, 18) + "2\n" + text.substr(20));
    Seed("uicfg", "blanks", " 1\t\n\n 0  \n");
}

void PasswordSeeds() {
    tavro::TPasswordStore store;
    store.SetEntry(1, tavro::TPasswordEntry::Make("fuzz-one", tavro::TPasswordEntry::MinIterations));
    store.SetEntry(2, tavro::TPasswordEntry::Make("fuzz-two", tavro::TPasswordEntry::MinIterations));
    const std::string written = store.Text();
    SeedWritten("passwords", written);
    Seed("passwords", "shipped", std::string(tavro::ShippedPasswordEntries()));
    Seed("passwords", "cut", written.substr(0, written.size() / 2));
    Seed("passwords", "one_level", written.substr(0, written.find('\n') + 1));
    // Cut just after the first line end, so one and two together are the whole text and the
    // swapped seed only changes their order.
    const std::string one = written.substr(0, written.find('\n') + 1), two = written.substr(one.size());
    Seed("passwords", "swapped", two + one);
    std::string huge = written;
    // Raises the iteration count of the first entry only. The search text repeats the value of
    // MinIterations; if that is no longer 1000, find returns npos and replace throws.
    huge.replace(huge.find("$1000$"), 6, "$999999999$");
    Seed("passwords", "huge_count", huge);
    Seed("passwords", "bad_base64", "Level1=pbkdf2-sha256$1000$====$!!!!\nLevel2=pbkdf2-sha256$1000$$\n");
}

} // namespace

// A program of every step kind, one of a single step, an empty one, the file with CRLF line ends,
// one cut short and one whose count exceeds what follows.
void ProgramSeeds() {
    TGeometricSet set;
    const TProgramFile program = sampleprogram::Program(set);
    std::ostringstream all;
    WriteProgram(all, program);
    Seed("programfile", "every_kind.tpp", all.str());
    TProgramFile one;
    // Takes the twelfth step, so the sample program must keep at least twelve.
    one.Steps.push_back(program.Steps[11]);
    std::ostringstream single;
    WriteProgram(single, one);
    Seed("programfile", "one_step.tpp", single.str());
    std::ostringstream empty;
    WriteProgram(empty, TProgramFile());
    Seed("programfile", "empty.tpp", empty.str());
    Seed("programfile", "crlf.tpp", Crlf(single.str()));
    Seed("programfile", "cut.tpp", single.str().substr(0, single.str().size() / 2));
    std::string counted = single.str();
    // The writer puts the step count after the word "Steps", so a one-step program holds "Steps
    // 1". Both texts are seven characters long, and the file now promises nine steps while one
    // follows. If the writer's wording changes, find fails and replace throws.
    counted.replace(counted.find("Steps 1"), 7, "Steps 9");
    Seed("programfile", "count.tpp", counted);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Has to come before the seeds, as Initialise sets up the Qt application and the private
    // machine folder for the whole process.
    tavro::fuzz::Initialise();
    root = argv[1];
    ProjectSeeds();
    BitmapSeeds<KzImageBW8>("bitmap8");
    BitmapSeeds<KzImageC24>("bitmap24");
    OutputFlagSeeds();
    TextFormSeeds();
    SpcSeeds();
    IniSeeds();
    ScaleTableSeeds();
    DxfSeeds();
    UISettingSeeds();
    PasswordSeeds();
    ProgramSeeds();
    return 0;
}
