// The calibration file: exact text, methods, damaged files and safe saving.

#include "calibrate.h"
#include "kdmessage.h"
#include "services.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// CalibrateMethod is left at its default, which the first test expects to be written as 0, so the
// tests that need another method set it themselves.
TCalibrate Linear() {
    TCalibrate c;
    const double a[6] = {0.01, 0, 0, 0, -0.01, 0};
    for (int i = 0; i < 6; ++i)
        c.CoeffLinear(i, 0) = a[i];
    c.InitialPoint.RealX = 10;
    c.InitialPoint.RealY = 20;
    return c;
}

// EXPECT is used because ASSERT cannot return from a function with a result; after a failed write
// the test is marked failed and the text so far is still returned.
std::string Written(const TCalibrate& c) {
    std::ostringstream out;
    EXPECT_TRUE(c.WriteCalibration(out));
    return out.str();
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string.
std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(CalibrationFile, WritesEachMethodsRecord) {
    TCalibrate c = Linear();
    EXPECT_EQ(Written(c), "0\n0.01\n0\n0\n0\n-0.01\n0\n10\n20\n");
    c.CalibrateMethod = TCalibrate::MethodLinearMatrix;
    c.CoeffLinearMatrix(0, 0) = 1.0 / 3.0;
    c.InverCoeffLinearMatrix(7, 0) = 123456789.0;
    const std::string matrix = Written(c);
    // One line for the method, eight for each of the two coefficient sets and two for the initial
    // point: 1 + 8 + 8 + 2 = 19.
    EXPECT_EQ(Lines(matrix), 19);
    // The newlines on both sides make the match cover a whole line, so a value with more than six
    // significant digits, such as 0.3333333, would fail.
    EXPECT_NE(matrix.find("\n0.333333\n"), std::string::npos);
    EXPECT_NE(matrix.find("\n1.23457e+08\n"), std::string::npos);
    c.CalibrateMethod = TCalibrate::MethodNonLinear;
    EXPECT_EQ(Lines(Written(c)), 27);
    c.CalibrateMethod = TCalibrate::MethodLinear2;
    // This method has no record, yet Written also expects the write to report success.
    EXPECT_EQ(Written(c), "");
    std::ostringstream failed;
    // The method is still MethodLinear2, so a stream that has already failed must give false even
    // when there is nothing to write.
    failed.setstate(std::ios::failbit);
    EXPECT_FALSE(c.WriteCalibration(failed));
}

TEST(CalibrationFile, ReadSwitchesMethodKeepsSixDigitsAndTakesCrlf) {
    TCalibrate source = Linear();
    source.CalibrateMethod = TCalibrate::MethodLinearMatrix;
    for (int i = 0; i < 8; ++i) {
        // Only element 0 has more than six significant digits and gets rounded; values such as 1.5
        // and -7.25 come back exactly.
        source.CoeffLinearMatrix(i, 0) = i == 0 ? 0.0123456789 : i + 0.5;
        source.InverCoeffLinearMatrix(i, 0) = -i - 0.25;
    }
    std::string text = Written(source);
    std::string crlf;
    for (char ch : text)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const std::string& file : {text, crlf}) {
        // Starting from the linear method proves that the read itself switches the model.
        TCalibrate c = Linear();
        std::istringstream in(file);
        ASSERT_TRUE(c.ReadCalibration(in));
        EXPECT_EQ(c.CalibrateMethod, TCalibrate::MethodLinearMatrix);
        EXPECT_EQ(c.CoeffLinearMatrix(0, 0), 0.0123457);
        EXPECT_EQ(c.InverCoeffLinearMatrix(7, 0), -7.25);
        EXPECT_EQ(c.InitialPoint.RealY, 20);
        // The mapping follows the file's model.
        TImgPoint a, b;
        a.PixelX = b.PixelX = 100;
        c.PointToStage(a);
        source.PointToStage(b);
        // Rounding moves the first coefficient by about 2.1e-8, which at pixel 100 is about
        // 2.1e-6, inside the tolerance.
        EXPECT_NEAR(a.RealX, b.RealX, 1e-5);
    }
}

TEST(CalibrationFile, DamagedInputChangesNothing) {
    const TCalibrate before = Linear();
    // The last text is the closest to valid: method 0 needs six coefficients and two coordinates,
    // and it holds seven values, so only RealY is lacking.
    for (const std::string text : {"1\n0.5\n0.25\n0.125\n", "0\n0.5\nnan\n0\n0\n0\n0\n1\n2\n", "",
                                   "2\n1\n2\n", "0\n1\n2\n3\n4\n5\n6\n7\n"}) {
        SCOPED_TRACE(text);
        TCalibrate c = before;
        std::istringstream in(text);
        EXPECT_FALSE(c.ReadCalibration(in));
        EXPECT_EQ(c.CalibrateMethod, before.CalibrateMethod);
        EXPECT_EQ(Written(c), Written(before));
    }
    // An unknown method is read alone and changes nothing.
    TCalibrate c = before;
    std::istringstream unknown("7\n1\n2\n");
    EXPECT_TRUE(c.ReadCalibration(unknown));
    EXPECT_EQ(Written(c), Written(before));
}

TEST(CalibrationFile, FilesReportFaultsByNameAndSaveSafely) {
    QTemporaryDir dir;
    const std::string name = dir.filePath("a.clf").toStdString();
    // The recorder must exist before the first failing call, since the checks below count its
    // messages from the start.
    tavro::MessageBoxRecorder boxes;
    TCalibrate c = Linear();
    ASSERT_TRUE(c.SaveCalibrationFile(name));
    EXPECT_EQ(ReadAll(name), "0\n0.01\n0\n0\n0\n-0.01\n0\n10\n20\n");

    // A value that cannot be written (not finite) fails the save: the old file stays.
    TCalibrate bad = c;
    bad.CoeffLinear(3, 0) = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(bad.SaveCalibrationFile(name));
    EXPECT_EQ(ReadAll(name), "0\n0.01\n0\n0\n0\n-0.01\n0\n10\n20\n");

    const std::string cut = dir.filePath("cut.clf").toStdString();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(cut) << "0\n0.5\n0.25\n0.125\n";
    const std::string missing = dir.filePath("missing.clf").toStdString();
    TCalibrate other;
    const std::string otherText = Written(other);
    EXPECT_FALSE(other.LoadCalibrationFile(cut));
    EXPECT_FALSE(other.LoadCalibrationFile(missing));
    EXPECT_EQ(Written(other), otherText);
    // One failed save and two failed loads, in that order; the successful save adds no message.
    // ASSERT stops the test before the indexing below could run past the end.
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.Calls()[0].text, name + "\n" + MessageTable().Text(3));
    EXPECT_EQ(boxes.Calls()[1].text, cut + "\n" + MessageTable().Text(3));
    EXPECT_EQ(boxes.Calls()[2].text, missing + "\n" + MessageTable().Text(3));
    EXPECT_TRUE(other.LoadCalibrationFile(name));
    EXPECT_EQ(Written(other), Written(c));
}
