#include "opticalrulertablemanager.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TOpticalRulerTableManager WithX(std::vector<float> readings, std::vector<float> trueValues) {
    TOpticalRulerTableManager m;
    m.Table.Readings[0] = std::move(readings);
    m.Table.TrueValues[0] = std::move(trueValues);
    m.TablePresent[0] = true;
    return m;
}

float Compensated(const TOpticalRulerTableManager& m, float x, int axis = 0) {
    m.Compensate(x, axis);
    return x;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string name = (fs::temp_directory_path() / "tavro-ocf-XXXXXX").string();
        dir = ::mkdtemp(name.data());
    }
    ~Scratch() { fs::remove_all(dir); }
};

TEST(Compensate, InterpolatesAnchoredAtTheFirstPointAndExtrapolatesTheEndSegments) {
    const auto m = WithX({0, 100, 200}, {0, 100.01f, 199.98f});
    const auto shifted = WithX({10, 110}, {0, 100.002f});
    struct Case {
        const TOpticalRulerTableManager* table;
        float reading;
        float expected;
    } cases[] = {
        {&m, 150, 149.995f},       // inside the second segment
        {&m, 250, 249.965f},       // beyond the table: the last segment goes on
        {&m, -10, -10.001f},       // below the table: the first segment goes on
        {&m, 100, 100.01f},        // on an interior point
        {&m, 0, 0},                // the anchor
        {&shifted, 10, 10},        // the first point stays where it reads
        {&shifted, 110, 110.002f}, // only differences of the true values count
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Compensated(*c.table, c.reading), c.expected, 2e-5) << c.reading;
}

TEST(Compensate, LeavesTheReadingWhereTheTableCannotCorrectIt) {
    const auto single = WithX({5}, {7});
    const auto equal = WithX({100, 100}, {0, 1});
    const auto m = WithX({0, 100, 200}, {0, 100.01f, 199.98f});
    for (float x : {-50.0f, 42.0f, 100.0f, 150.0f}) {
        EXPECT_EQ(Compensated(TOpticalRulerTableManager(), x), x);
        EXPECT_EQ(Compensated(single, x), x);
        EXPECT_EQ(Compensated(equal, x), x);
        EXPECT_EQ(Compensated(m, x, 1), x); // the Y axis has no table
        EXPECT_EQ(Compensated(m, x, 3), x); // no such axis
    }
}

TEST(Compensate, ATableTakenInTheNegativeDirectionCorrectsLikeTheSameTableTakenForwards) {
    auto m = WithX({200, 100, 0}, {199.98f, 100.01f, 0});
    m.SortTables();
    EXPECT_EQ(m.Table.Readings[0], (std::vector<float>{0, 100, 200}));
    EXPECT_EQ(m.Table.TrueValues[0], (std::vector<float>{0, 100.01f, 199.98f}));
    EXPECT_NEAR(Compensated(m, 150), 149.995f, 2e-5);
}

TEST(Compensate, SwitchingOnActivatesOnlyTheAxesWithATable) {
    TOpticalRulerTableManager m;
    m.TablePresent = {true, false, true};
    m.EnableCompensation(true);
    EXPECT_EQ(m.Active, (std::array<bool, 3>{true, false, true}));
    m.EnableCompensation(false);
    EXPECT_EQ(m.Active, (std::array<bool, 3>{false, false, false}));
}

TEST(OcfFile, SavesOneValuePerLineAndLoadsTheSameFloats) {
    Scratch scratch;
    TOpticalRulerTableManager m;
    m.Table.TrueValues[0] = {1e-5f, 100.01f};
    m.Table.Readings[0] = {0, 100};
    m.Table.TrueValues[2] = {-5.00002f, 0.3333f, 250.01f};
    m.Table.Readings[2] = {-5, 1.0f / 3.0f, 250};
    m.TablePresent = {true, false, true};
    const fs::path file = scratch.dir / "XY.ocf";
    ASSERT_TRUE(m.SaveToFile(file));
    EXPECT_EQ(ReadAll(file),
              "1\n2\n9.99999974738e-06\n100.010002136\n0\n100\n"
              "0\n0\n"
              "1\n3\n-5.00002002716\n0.333299994469\n250.009994507\n-5\n0.333333343267\n250\n");

    TOpticalRulerTableManager loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file));
    EXPECT_EQ(loaded.TablePresent, m.TablePresent);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(loaded.Table.TrueValues[axis], m.Table.TrueValues[axis]);
        EXPECT_EQ(loaded.Table.Readings[axis], m.Table.Readings[axis]);
    }
    EXPECT_EQ(loaded.Active, (std::array<bool, 3>{})); // loading never switches compensation on
}

TEST(OcfFile, LoadingSortsTheTablesByReading) {
    std::istringstream in("1\n3\n199.98\n100.01\n0\n200\n100\n0\n0\n0\n0\n0\n");
    TOpticalRulerTableManager m;
    ASSERT_TRUE(m.ReadTables(in));
    EXPECT_EQ(m.Table.Readings[0], (std::vector<float>{0, 100, 200}));
    EXPECT_NEAR(Compensated(m, 150), 149.995f, 2e-5);
}

TEST(OcfFile, AMalformedFileLoadsNothing) {
    Scratch scratch;
    const char* files[] = {
        "1\n-1\n0\n0\n0\n0\n",                     // negative count
        "1\n5\n1\n2\n3\n4\n0\n0\n0\n0\n",          // count beyond the values
        "1\n2\n0\nnan\n0\n100\n0\n0\n0\n0\n",      // not a number
        "1\n2\n0\n1\n0\n100\n0\n0\n1\n",           // cut short in the Z axis
        "2\n2\n0\n1\n0\n100\n0\n0\n0\n0\n",        // a flag other than 0 or 1
        "1\n2\n0\n1\n0\n100\n0\n0\n0\n0\nextra\n", // something after the tables
        "",
    };
    for (const char* text : files) {
        const fs::path file = scratch.dir / "bad.ocf";
        std::ofstream(file, std::ios::binary) << text;
        auto m = WithX({0, 100}, {0, 100.5f});
        m.Active[0] = true;
        const auto before = m.Table;
        EXPECT_FALSE(m.LoadFromFile(file)) << text;
        EXPECT_EQ(m.Table.Readings, before.Readings) << text;
        EXPECT_EQ(m.Table.TrueValues, before.TrueValues) << text;
        EXPECT_EQ(m.TablePresent, (std::array<bool, 3>{true, false, false})) << text;
        EXPECT_EQ(m.Active, (std::array<bool, 3>{true, false, false})) << text;
    }
    TOpticalRulerTableManager m;
    EXPECT_FALSE(m.LoadFromFile(scratch.dir / "missing.ocf"));
}

// Tables that would turn readings into nonsense are refused with the line of the point at fault;
// the faults of form name their line too.
TEST(OcfFile, AnUnsoundTableIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        int line;
    };
    for (const Case& c : {
             Case{"1\n2\n3e38\n-3e38\n0\n10\n0\n0\n0\n0\n", 4},          // corrections of 6e38
             Case{"1\n2\n0\n1e-9\n0\n1e-9\n0\n0\n0\n0\n", 6},            // a segment of 1e-9 mm
             Case{"1\n3\n0\n10\n10\n0\n10\n10\n0\n0\n0\n0\n", 8},     // two points at one reading
             Case{"1\n2\n0\n101.5\n0\n100\n0\n0\n0\n0\n", 4},            // 1.5 mm per 100 mm
             Case{"0\n0\n1\n2\n20\n10.2\n20\n10\n0\n0\n", 6},            // on the Y axis, sorted
             Case{"1\n2\n0\nabc\n0\n100\n0\n0\n0\n0\n", 4},              // not a number
             Case{"1\n2\n0\n100\n0\n100\n0\n0\n0\n0\n\n\nextra\n", 13},   // after the tables
             Case{"7\n", 1},                                                   // no flag
         }) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        auto m = WithX({0, 100}, {0, 100.5f});
        int line = -1;
        EXPECT_FALSE(m.ReadTables(in, &line));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(m.Table.TrueValues[0], (std::vector<float>{0, 100.5f}));
    }
    // Every reading is corrected to a finite value within what a scale can be off.
    std::istringstream sound("1\n3\n0\n100.9\n50.4\n0\n100\n50\n0\n0\n0\n0\n");
    TOpticalRulerTableManager m;
    ASSERT_TRUE(m.ReadTables(sound));
    for (float x : {-1e6f, -5.0f, 25.0f, 75.0f, 1e6f})
        EXPECT_NEAR(Compensated(m, x), x, 0.01 * std::fabs(x) + 0.01) << x;
}

TEST(OcfFile, ASaveThatFailsHalfwayKeepsTheOldFile) {
    Scratch scratch;
    const fs::path file = scratch.dir / "XY.ocf";
    const std::string old = "0\n0\n0\n0\n0\n0\n";
    std::ofstream(file, std::ios::binary) << old;
    auto m = WithX({0, 100}, {0, 100.5f});
    m.Table.Readings[1] = {0, std::numeric_limits<float>::quiet_NaN()};
    m.Table.TrueValues[1] = {0, 1};
    EXPECT_FALSE(m.SaveToFile(file));
    EXPECT_EQ(ReadAll(file), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(m.SaveToFile(scratch.dir / "no-such-folder" / "XY.ocf"));
}

} // namespace
