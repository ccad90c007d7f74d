#include "files.h"
#include "textio.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tavro {
namespace {

TEST(TextIo, NumbersAreCheckedAndTargetsKeptOnFailure) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5}, {"-2e-05", true, -2e-05}, {"+3", true, 3},     {"12", true, 12},
        {"nan", false, 7},  {"inf", false, 7},        {"-inf", false, 7},  {"1.5x", false, 7},
        {"1,5", false, 7},  {"", false, 7},           {"1e999", false, 7}, {"abc", false, 7},
        {"+-5", false, 7},  {"++5", false, 7},        {"+", false, 7},     {"-+5", false, 7},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        double v = 7;
        EXPECT_EQ(ReadNumber(in, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(static_cast<bool>(in), c.ok) << c.text;
    }
}

// A folder opens as a file stream but its read fails: no word, a bad stream, no exception.
TEST(TextIo, AFolderReadsNoWord) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("textio-folder-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ifstream in(folder, std::ios::binary);
    std::string word = "kept";
    if (in) {
        EXPECT_FALSE(ReadWord(in, word));
        EXPECT_TRUE(in.bad());
    }
    EXPECT_EQ(word, "kept");
    std::filesystem::remove_all(folder);
}

TEST(TextIo, IntegersAndFlags) {
    std::istringstream in("42 -7 0 3 1.5");
    int a = 0, b = 0;
    bool f0 = true, f3 = false;
    EXPECT_TRUE(ReadNumber(in, a));
    EXPECT_TRUE(ReadNumber(in, b));
    EXPECT_TRUE(ReadFlag(in, f0));
    EXPECT_TRUE(ReadFlag(in, f3));
    EXPECT_EQ(a, 42);
    EXPECT_EQ(b, -7);
    EXPECT_FALSE(f0);
    EXPECT_TRUE(f3);
    int c = 9;
    EXPECT_FALSE(ReadNumber(in, c));
    EXPECT_EQ(c, 9);

    // A sign after a sign is malformed for every integer width, and the target keeps its value.
    for (const char* text : {"+-5", "++5", "-+5", "+"}) {
        std::istringstream word(text);
        int i = 9;
        std::int64_t wide = 9;
        EXPECT_FALSE(ReadNumber(word, i)) << text;
        std::istringstream again(text);
        EXPECT_FALSE(ReadNumber(again, wide)) << text;
        EXPECT_EQ(i, 9);
        EXPECT_EQ(wide, 9);
    }
    std::istringstream plus("+5");
    EXPECT_TRUE(ReadNumber(plus, c));
    EXPECT_EQ(c, 5);
}

TEST(TextIo, CountsNeverExceedTheDataLeft) {
    {
        std::istringstream in("3\n1\n2\n3\n");
        int n = -1;
        EXPECT_TRUE(ReadCount(in, n, 2));
        EXPECT_EQ(n, 3);
    }
    {
        std::istringstream in("4\n1\n2\n3\n");
        int n = -1;
        EXPECT_FALSE(ReadCount(in, n, 2));
        EXPECT_EQ(n, -1);
    }
    {
        // Items that exactly fill the data left (three of two characters, the file ending with
        // the last item) fit.
        std::istringstream in("3\n1\n2\n3");
        int n = -1;
        EXPECT_TRUE(ReadCount(in, n, 2));
        EXPECT_EQ(n, 3);
    }
    {
        std::istringstream in("2000000000\n1\n");
        int n = -1;
        EXPECT_FALSE(ReadCount(in, n, 10));
    }
    {
        std::istringstream in("-1\n");
        int n = 5;
        EXPECT_FALSE(ReadCount(in, n, 1));
        EXPECT_EQ(n, 5);
    }
}

TEST(TextIo, WritesHonourPrecisionInTheClassicLocale) {
    std::ostringstream out;
    out.precision(12);
    WriteLine(out, 1.0 / 3);
    WriteLine(out, 150.0);
    WriteLine(out, 1e-7);
    WriteLine(out, 5);
    WriteLine(out, true);
    WriteLine(out, std::string("Point2D"));
    EXPECT_EQ(out.str(), "0.333333333333\n150\n1e-07\n5\n1\nPoint2D\n");
    EXPECT_TRUE(out.good());
    WriteLine(out, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(out.fail());
}

// Numbers are written without a stream per value; the text is exactly the stream's, for values
// across the whole range, every notation and precision, and twelve digits read back to the text.
TEST(TextIo, WrittenNumbersAreTheStreamsTextAndReadBack) {
    std::mt19937_64 random(81);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_real_distribution<double> ordinary(-1000, 1000);
    const std::ios::fmtflags notations[] = {std::ios::fmtflags(0), std::ios::fixed, std::ios::scientific,
                                            std::ios::showpoint, std::ios::uppercase | std::ios::scientific};
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern reaches every exponent; ordinary values are what files mostly hold.
        double value = i % 2 ? ordinary(random) : std::bit_cast<double>(bits(random));
        if (!std::isfinite(value)) value = i;
        const std::ios::fmtflags notation = notations[i % std::size(notations)];
        const int precision = i % 3 == 0 ? 12 : i % 18;
        std::ostringstream expected, written;
        expected.imbue(std::locale::classic());
        for (std::ostringstream* out : {&expected, &written}) {
            out->setf(notation, std::ios::floatfield | std::ios::showpoint | std::ios::uppercase);
            out->precision(precision);
        }
        expected << value << '\n';
        WriteLine(written, value);
        ASSERT_EQ(written.str(), expected.str()) << precision;
        if (notation == std::ios::fmtflags(0) && precision == 12) {
            std::istringstream in(written.str());
            double back = 0;
            ASSERT_TRUE(ReadNumber(in, back));
            std::ostringstream again;
            again.precision(12);
            WriteLine(again, back);
            EXPECT_EQ(again.str(), written.str());
            EXPECT_LE(std::fabs(back - value), std::fabs(value) * 1e-11);
        }
    }
}

TEST(TextIo, CrlfLinesReadAsLf) {
    std::istringstream in("abc\r\ndef\n");
    std::string a, b;
    EXPECT_TRUE(ReadTextLine(in, a));
    EXPECT_TRUE(ReadTextLine(in, b));
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "def");
}

TEST(AtomicFile, ReplacesOnlyOnSuccess) {
    const auto dir = std::filesystem::temp_directory_path() / ("tavro-atomic-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto target = dir / "a.txt";
    ASSERT_TRUE(WriteFileAtomically(target, "old\n"));
    {
        AtomicFile f(target);
        f.Stream() << "half";
        f.Stream().setstate(std::ios::badbit); // a failed write
        std::string why;
        EXPECT_FALSE(f.Commit(&why));
        EXPECT_FALSE(why.empty());
    }
    {
        AtomicFile f(target);
        f.Stream() << "abandoned";
    }
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    ASSERT_TRUE(WriteFileAtomically(target, "new\n"));
    std::ifstream in2(target);
    std::string content2((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_EQ(content2, "new\n");
    std::filesystem::remove_all(dir);
}

// Every byte (NULs, CR, a file larger than any first guess), an empty file; nothing for a file
// that is not there, and no content, but opened, for a folder.
TEST(ReadFileContent, ReadsTheWholeFileOrTellsItCannotOpenIt) {
    const auto dir = std::filesystem::temp_directory_path() / ("tavro-read-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string large(100000, 'x');
    for (std::size_t i = 0; i < large.size(); i += 7)
        large[i] = static_cast<char>(i % 256);
    for (const std::string& bytes : {large, std::string("1\r\n\0Line", 8), std::string()}) {
        ASSERT_TRUE(WriteFileAtomically(dir / "f", bytes));
        std::string content = "stale";
        EXPECT_TRUE(ReadFileContent(dir / "f", content));
        EXPECT_EQ(content, bytes);
    }
    std::string content = "stale";
    EXPECT_FALSE(ReadFileContent(dir / "missing", content));
    EXPECT_TRUE(content.empty());
    EXPECT_TRUE(ReadFileContent(dir, content));
    EXPECT_TRUE(content.empty());
    std::filesystem::remove_all(dir);
}

// A file read through windows of any size reads as its whole text does: the same numbers, the
// position and the characters left told anywhere, seeks back across windows; a folder or a
// missing file is refused.
TEST(FileWindowBuf, ReadsAsTheWholeTextThroughAnyWindow) {
    const auto dir = std::filesystem::temp_directory_path() / ("tavro-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(i * 37) + (i % 7 ? " " : "\r\n");
    ASSERT_TRUE(WriteFileAtomically(dir / "f", text));
    for (const std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1} << 20}) {
        SCOPED_TRACE(window);
        FileWindowBuf buffer(window);
        ASSERT_TRUE(buffer.Open(dir / "f"));
        std::istream in(&buffer);
        std::istringstream whole(text);
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(CharsLeft(in), CharsLeft(whole));
            int read = -1, expected = -2;
            ASSERT_TRUE(ReadNumber(in, read));
            ASSERT_TRUE(ReadNumber(whole, expected));
            ASSERT_EQ(read, expected);
            ASSERT_EQ(in.tellg(), whole.tellg());
        }
        int past = 0;
        EXPECT_FALSE(ReadNumber(in, past));
        for (const std::streamoff at :
             {std::streamoff{5}, std::streamoff{0}, static_cast<std::streamoff>(text.size() / 2)}) {
            in.clear();
            whole.clear();
            in.seekg(at);
            whole.seekg(at);
            std::string word, expected;
            in >> word;
            whole >> expected;
            EXPECT_EQ(word, expected);
        }
    }
    FileWindowBuf folder, missing;
    EXPECT_FALSE(folder.Open(dir));
    EXPECT_FALSE(missing.Open(dir / "missing"));
    std::filesystem::remove_all(dir);
}

// What is written is the file's text, past its first line or from its start, in one write or
// in many, larger than a piece it compares at once: alike only when every byte and the end agree.
TEST(FileComparingBuf, IsAlikeOnlyWhenEveryByteAndTheEndAgree) {
    const auto dir = std::filesystem::temp_directory_path() / ("tavro-compare-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string body;
    for (int i = 0; i < 3000; ++i)
        body += std::to_string(i * 37) + "\n";
    ASSERT_TRUE(WriteFileAtomically(dir / "f", "0 unit line\n" + body));
    struct Case {
        const char* name;
        std::string written;
        bool same, whole;
    };
    std::string changed = body;
    changed[changed.size() / 2] ^= 1;
    const Case cases[] = {{"the same", body, true, true},
                          {"a byte changed", changed, false, false},
                          {"the file longer", body.substr(0, body.size() - 3), true, false},
                          {"the file shorter", body + "7\n", false, false},
                          {"nothing written", "", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool inOne : {true, false}) {
            FileComparingBuf compared;
            ASSERT_TRUE(compared.Open(dir / "f"));
            ASSERT_EQ(SkipLine(compared.File()), 12u);
            std::ostream out(&compared);
            if (inOne)
                out << c.written;
            else
                for (const char ch : c.written)
                    out.put(ch);
            EXPECT_EQ(compared.Same(), c.same);
            EXPECT_EQ(static_cast<bool>(out), c.same);
            EXPECT_EQ(compared.SameWhole(), c.whole);
        }
    }
    FileComparingBuf missing;
    EXPECT_FALSE(missing.Open(dir / "missing"));
    EXPECT_FALSE(missing.SameWhole());
    std::filesystem::remove_all(dir);
}

// Whatever lies beside the target, and however it is named, is not the save's to remove.
TEST(AtomicFile, ASaveTouchesNoFileButItsOwn) {
    const auto dir = std::filesystem::temp_directory_path() / ("tavro-stale-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto target = dir / "a.txt";
    const auto touch = [&](const std::string& name) { std::ofstream(dir / name) << "x"; };
    for (const char* name : {"a.txt.tmp123456", "a.txt.tmp7", "a.txt.tmpx", "b.txt.tmp123456"})
        touch(name);
    std::filesystem::create_symlink(dir / "a.txt.tmpx", dir / "a.txt.tmp999");
    // A save of the same file still running in this or another process.
    AtomicFile running(target);
    running.Stream() << "later";

    ASSERT_TRUE(WriteFileAtomically(target, "new\n"));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"a.txt", "a.txt.tmp123456", "a.txt.tmp7", "a.txt.tmpx",
                                           "b.txt.tmp123456", "a.txt.tmp999"}));
    EXPECT_TRUE(running.Commit());
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "later");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tavro

// Names from a settings file reach report files and windows: control characters go, bytes that
// are no UTF-8 (a name saved in another code page) become U+FFFD, everything else stays.
TEST(TextIo, PrintableTextKeepsWhatAReportCanCarry) {
    const std::pair<std::string, std::string> cases[] = {
        {"Lin Wei", "Lin Wei"},
        {"A\x01"
         "B\x7f"
         "C\tD\r\n",
         "ABCD"},
        {"\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e",
         "\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e"},                 // three CJK characters
        {"M\xfcller", "M\xef\xbf\xbdller"},                       // Latin-1
        {"\xc3\x28", "\xef\xbf\xbd("},                            // a broken pair
        {"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"},                 // cut short
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                 // overlong '/'
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // a surrogate
        {"x\xc2\x85y", "xy"},                                     // C1 control
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                 // four bytes
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(tavro::PrintableText(text), shown) << text;
}
