/*
 * Checks the calibration between image pixels and stage millimetres against models whose
 * coefficients are known. The helpers turn a model into the sightings an operator would collect;
 * ComputeCalibration has to recover the coefficients from them, and mapping to the stage and back
 * has to return the pixel. Other tests write the coefficients directly, to check lengths, sizes,
 * zoom correction and saved sets without a fit. Where a fit runs, a MessageBoxRecorder is created
 * before it, so that its message can be caught and compared.
 */
#include "calibrate.h"

#include "kdmessage.h"
#include "services.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Sets the pixel half of a point; a test that needs stage values fills them in itself.
TImgPoint Pixel(double x, double y) {
    TImgPoint p;
    p.PixelX = x;
    p.PixelY = y;
    return p;
}

TImgPoint Stage(double x, double y, double z = 0) {
    TImgPoint p;
    p.RealX = x;
    p.RealY = y;
    p.RealZ = z;
    return p;
}

using Model = std::function<void(double x, double y, double& X, double& Y)>;

// Sightings of one feature as the operator collects them: the stage positions are those the
// first sighting mirrors onto the model's values, so the fit sees exactly the model.
std::vector<TImgPoint> Sightings(const Model& f, const std::vector<std::pair<double, double>>& pixels) {
    std::vector<TImgPoint> points;
    double X0 = 0, Y0 = 0;
    // The first pixel gives the centre of the mirroring, so the list must not be empty.
    f(pixels[0].first, pixels[0].second, X0, Y0);
    for (const auto& [x, y] : pixels) {
        double X = 0, Y = 0;
        f(x, y, X, Y);
        TImgPoint p = Pixel(x, y);
        // With the first sighting at X0 = 10, a pixel whose model value is 8 is recorded at 2 x 10
        // - 8 = 12. The fit mirrors 12 back to 8 and so meets the model's own value.
        p.RealX = points.empty() ? X : 2 * X0 - X;
        p.RealY = points.empty() ? Y : 2 * Y0 - Y;
        points.push_back(p);
    }
    return points;
}

std::vector<std::pair<double, double>> PixelGrid(int nx, int ny) {
    // Both counts must be at least 2, since the spacing divides by the count less one. The small
    // extra terms skew the grid, so its rows and columns do not run parallel to the axes: 2 x 2
    // gives (40, 30), (43, 450), (600, 28) and (603, 448).
    std::vector<std::pair<double, double>> pixels;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            pixels.emplace_back(40 + 560.0 * i / (nx - 1) + 3 * j, 30 + 420.0 * j / (ny - 1) - 2 * i);
    return pixels;
}

// Three coefficients for X, then three for Y: the factors of x and y, then the offset. Pixel (0,
// 0) maps to (5, 7).
const double kLinear[6] = {0.0101, 0.0002, 5, -0.0003, -0.0099, 7};
void LinearModel(double x, double y, double& X, double& Y) {
    X = kLinear[0] * x + kLinear[1] * y + kLinear[2];
    Y = kLinear[3] * x + kLinear[4] * y + kLinear[5];
}
// The last two coefficients form the denominator that X and Y share. It stays close to 1 over the
// picture: at (600, 400) it is 1 + 0.0012 - 0.0004 = 1.0008.
const double kProjective[8] = {0.01, 0.0003, 150, -0.0002, -0.0098, 80, 2e-6, -1e-6};
void ProjectiveModel(double x, double y, double& X, double& Y) {
    const double* m = kProjective;
    const double w = m[6] * x + m[7] * y + 1;
    X = (m[0] * x + m[1] * y + m[2]) / w;
    Y = (m[3] * x + m[4] * y + m[5]) / w;
}
// Six coefficients for X, then six for Y, in the order x squared, xy, y squared, x, y, constant.
// The bend is slight: at x = 600 the first term adds 0.072 mm to the 6 mm of the linear one.
const double kQuadratic[12] = {2e-7, -1e-7, 3e-7, 0.01, 0.0001, 150, -1e-7, 2e-7, 1e-7, -0.0002, -0.0099, 80};
void QuadraticModel(double x, double y, double& X, double& Y) {
    const double* q = kQuadratic;
    X = q[0] * x * x + q[1] * x * y + q[2] * y * y + q[3] * x + q[4] * y + q[5];
    Y = q[6] * x * x + q[7] * x * y + q[8] * y * y + q[9] * x + q[10] * y + q[11];
}

// Every pixel onto one stage position, and every pixel onto one stage line.
void OnePositionModel(double, double, double& X, double& Y) {
    X = 50, Y = 60;
}
void OneLineModel(double x, double y, double& X, double& Y) {
    X = 0.01 * x + 0.002 * y;
    // Y follows from X alone, so the targets enclose no area and no mapping fitted to them could
    // be inverted.
    Y = 2 * X + 1;
}

// A linear calibration of pixels sx mm wide and sy mm high (negative: Y upward), stage moved by
// (10, 20).
TCalibrate PixelScales(double sx, double sy) {
    TCalibrate c;
    // Both offsets are 0, so the stage point supplies the whole shift: with scales 0.01 and -0.01,
    // pixel (310, 200) maps to (3.1 + 10, -2 + 20) = (13.1, 18).
    const double a[6] = {sx, 0, 0, 0, sy, 0};
    for (int i = 0; i < 6; ++i)
        c.CoeffLinear(i, 0) = a[i];
    c.SetStagePoint(Stage(10, 20));
    return c;
}

// The plain linear scale of 0.01 mm per pixel, Y upward.
TCalibrate SimpleLinear() {
    return PixelScales(0.01, -0.01);
}

TEST(Calibrate, ConstructionValues) {
    const TCalibrate c;
    EXPECT_EQ(c.CalibrateMethod, 0);
    // The starting matrix is a turn by 45 degrees: X = 0.7071 x - 0.7071 y and Y = 0.7071 x +
    // 0.7071 y. The size of the coefficients is checked to 1e-7, the relations between them
    // exactly.
    EXPECT_NEAR(c.CoeffLinear(0, 0), std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(c.CoeffLinear(1, 0), -std::sqrt(0.5), 1e-7);
    EXPECT_EQ(c.CoeffLinear(2, 0), 0);
    EXPECT_EQ(c.CoeffLinear(3, 0), -c.CoeffLinear(1, 0));
    EXPECT_EQ(c.CoeffLinear(4, 0), c.CoeffLinear(0, 0));
    EXPECT_EQ(c.CoeffLinearMatrix.rows, 8);
    EXPECT_EQ(c.InverCoeffNonLinear.rows, 12);
    EXPECT_EQ(c.Rc, 1.0);
    EXPECT_EQ(c.FirstCircleRadius, 1.0);
    EXPECT_EQ(c.SecondCircleRadius, 2.0);
    EXPECT_EQ(c.CurrentZoom.ZoomPulse, 0);
    EXPECT_EQ(c.CurrentZoom.Ratio, 1.0);
    // Index 11 is section 12, the last one. Its ratio of 0 means no rescaling, as the zoom test
    // below shows.
    EXPECT_EQ(c.Zoom[11].Ratio, 0.0);
    EXPECT_EQ(c.SpeedCalibrate[4].CalibrateMethod, 0);
    EXPECT_EQ(c.SpeedCalibrate[4].CoeffNonLinear.rows, 12);
    EXPECT_FALSE(c.bCalibrating || c.bMotorized || c.bLenCenter || c.bRCalibrating ||
                 c.bLenCenterCalibrating);
}

// Each method calibrated from synthetic sightings, anchored, then used with the stage moved away.
TEST(Calibrate, FitsRecoverTheirModelsAndRoundTrip) {
    // One method with the model its points come from, the size of the pixel grid, and the
    // coefficients the fit has to return, count of them.
    struct Case {
        std::uint8_t method;
        Model model;
        int nx, ny;
        const double* coefficients;
        int count;
    };
    // Each point gives one equation for X and one for Y. The linear model has three unknowns for
    // each, so the four points of a 2 x 2 grid are enough for method 3; the quadratic has six for
    // each and gets sixteen points.
    const Case cases[] = {
        {0, LinearModel, 3, 3, kLinear, 6},
        {3, LinearModel, 2, 2, kLinear, 6},
        {1, ProjectiveModel, 3, 3, kProjective, 8},
        {2, QuadraticModel, 4, 4, kQuadratic, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.method));
        // Created anew for each case, so the single message counted below belongs to this fit.
        tavro::MessageBoxRecorder boxes;
        TCalibrate c;
        c.CalibrateMethod = k.method;
        c.bCalibrating = true;
        c.CalibratePoints = Sightings(k.model, PixelGrid(k.nx, k.ny));
        // Copied now, because a successful fit empties the list.
        const TImgPoint first = c.CalibratePoints[0];
        c.ComputeCalibration();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(1001));
        EXPECT_EQ(boxes.Calls()[0].caption, MessageTable().Caption);
        // Success ends the calibrating state, drops the sightings and makes the first sighting's
        // stage position the initial point.
        EXPECT_FALSE(c.bCalibrating);
        EXPECT_TRUE(c.CalibratePoints.empty());
        EXPECT_EQ(c.InitialPoint.RealX, first.RealX);

        // Each model has a matrix of its own; methods 0 and 3 share the linear one.
        const Matrix& fitted = k.method == 1   ? c.CoeffLinearMatrix
                               : k.method == 2 ? c.CoeffNonLinear
                                               : c.CoeffLinear;
        // The tolerance grows with the coefficient: about 1.5e-7 for an offset of 150, and close
        // to 1e-9 for the tiny quadratic and projective terms.
        for (int i = 0; i < k.count; ++i)
            EXPECT_NEAR(fitted(i, 0), k.coefficients[i], 1e-9 * (1 + std::fabs(k.coefficients[i]))) << i;

        // Residual of the separately fitted inverse at the calibration points, with no travel.
        c.StagePoint = c.InitialPoint;
        double residual = 0;
        for (const auto& [x, y] : PixelGrid(k.nx, k.ny)) {
            // Starts well outside the grid, so a mapping that wrote nothing would show up as a
            // large residual.
            TImgPoint p = Pixel(-1, -1);
            k.model(x, y, p.RealX, p.RealY);
            c.PointToImage(p);
            residual = std::max(residual, std::hypot(p.PixelX - x, p.PixelY - y));
        }
        // The inverse of a linear model is linear too, so only rounding is left. A quadratic model
        // has in general no quadratic inverse, which is why the common limit below is as wide as
        // 0.05 pixel.
        if (k.method == 0 || k.method == 3) {
            EXPECT_LT(residual, 1e-9);
        }
        EXPECT_LT(residual, 0.05);

        TImgPoint anchor = Pixel(320, 240);
        c.SetStagePoint(Stage(100, 50, 3));
        // Anchoring ties this pixel to the current stage point, so it must now read (100, 50)
        // whatever offsets the fit found.
        c.PointToStageAsReference(anchor);
        EXPECT_NEAR(anchor.RealX, 100, 1e-9);
        EXPECT_NEAR(anchor.RealY, 50, 1e-9);
        EXPECT_EQ(anchor.PixelX, 320);

        c.SetStagePoint(Stage(137.5, -12.25));
        for (const auto& [x, y] : PixelGrid(k.nx, k.ny)) {
            TImgPoint p = Pixel(x, y);
            p.RealZ = 4;
            c.PointToStage(p);
            EXPECT_EQ(p.PixelX, x);
            // PointToStage fills X and Y only; a height already in the point stays.
            EXPECT_EQ(p.RealZ, 4);
            TImgPoint moved = Pixel(x, y);
            // A stage travel of (1.5, -2) must shift the result by just that much. The stage point
            // is put back afterwards, so the next pixel starts from the same place.
            c.StagePoint.RealX += 1.5;
            c.StagePoint.RealY -= 2;
            c.PointToStage(moved);
            c.StagePoint.RealX -= 1.5;
            c.StagePoint.RealY += 2;
            EXPECT_NEAR(moved.RealX - p.RealX, 1.5, 1e-9);
            EXPECT_NEAR(moved.RealY - p.RealY, -2, 1e-9);

            // The pixel is overwritten first, so the values compared below must come from the
            // inverse. Its tolerance is the residual measured above, because the separately fitted
            // inverse can do no better.
            p.PixelX = p.PixelY = -7;
            c.StagePointToImage(p);
            EXPECT_NEAR(p.PixelX, x, residual + 1e-9);
            EXPECT_NEAR(p.PixelY, y, residual + 1e-9);
        }
    }
}

TEST(Calibrate, ReferenceFollowsTheFirstPointMirrored) {
    TCalibrate c;
    std::vector<TImgPoint> points = {Pixel(0, 0), Pixel(100, 0), Pixel(0, 100)};
    // The later stage positions are mirrored through the first: 2 x 10 - 12 = 8 and 2 x 10 - 11 =
    // 9. Over 100 pixels of x, X then falls from 10 to 8 and Y from 10 to 9, giving -0.02 and
    // -0.01. Over 100 pixels of y, X stays at 10 and Y falls to 8, giving 0 and -0.02.
    points[0].RealX = 10, points[0].RealY = 10;
    points[1].RealX = 12, points[1].RealY = 11;
    points[2].RealX = 10, points[2].RealY = 12;
    c.CalibratePoints = points;
    c.bCalibrating = true;
    tavro::MessageBoxRecorder boxes;
    c.ComputeCalibration();
    // The fit saw (8, 9) and (10, 8) for the later sightings.
    EXPECT_NEAR(c.CoeffLinear(0, 0), -0.02, 1e-12);
    EXPECT_NEAR(c.CoeffLinear(3, 0), -0.01, 1e-12);
    EXPECT_NEAR(c.CoeffLinear(1, 0), 0.0, 1e-12);
    EXPECT_NEAR(c.CoeffLinear(4, 0), -0.02, 1e-12);
    EXPECT_NEAR(c.CoeffLinear(2, 0), 10, 1e-12);
    EXPECT_EQ(c.InitialPoint.RealX, 10);
    EXPECT_EQ(c.InitialPoint.RealY, 10);
}

TEST(Calibrate, UndeterminedFitsAreRefusedAndChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto line = [](int n) {
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(10 + 50 * i, 20 + 30 * i);
        return p;
    };
    // All points of one circle satisfy a single equation in x squared, y squared, x, y and 1.
    // Those terms are then not independent, and nine points still leave the quadratic model
    // undetermined.
    auto circle = [](int n) {
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(320 + 100 * std::cos(i * 1.1), 240 + 100 * std::sin(i * 1.1));
        return p;
    };
    struct Case {
        const char* what;
        std::uint8_t method;
        Model model;
        std::vector<std::pair<double, double>> pixels;
    };
    // A repeated pixel adds no information. The three sightings of the second case hold two
    // different pixels, and the six of the projective repeats hold four, which that method refuses
    // on their own as well.
    const Case cases[] = {
        {"two points", 0, LinearModel, {{0, 0}, {100, 0}}},
        {"a repeated pixel", 0, LinearModel, {{0, 0}, {100, 0}, {100, 0}}},
        {"collinear", 0, LinearModel, line(6)},
        {"projective, four points", 1, ProjectiveModel, PixelGrid(2, 2)},
        {"projective, collinear", 1, ProjectiveModel, line(8)},
        {"projective, repeats",
         1,
         ProjectiveModel,
         {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {0, 0}, {0, 100}}},
        {"quadratic, five points", 2, QuadraticModel, PixelGrid(2, 2)},
        {"quadratic, on one circle", 2, QuadraticModel, circle(9)},
        {"not finite", 0, LinearModel, {{0, 0}, {100, 0}, {0, 100}, {nan, 5}}},
        // Models that would map the image onto a point or a line.
        {"one stage position", 0, OnePositionModel, {{100, 100}, {500, 120}, {300, 400}}},
        {"projective, one stage position", 1, OnePositionModel, PixelGrid(3, 3)},
        {"quadratic, one stage position", 2, OnePositionModel, PixelGrid(3, 3)},
        {"stage targets on a line", 0, OneLineModel, PixelGrid(3, 3)},
        {"projective, stage targets on a line", 1, OneLineModel, PixelGrid(3, 3)},
        {"quadratic, stage targets on a line", 2, OneLineModel, PixelGrid(3, 3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TCalibrate c;
        c.CalibrateMethod = k.method;
        // Marker values that differ from what a new object holds, so a refused fit that reset the
        // matrices or the initial point would be noticed.
        c.CoeffLinear(2, 0) = 0.5;
        c.CoeffLinearMatrix(2, 0) = 0.25;
        c.InverCoeffNonLinear(5, 0) = 0.125;
        c.InitialPoint = Stage(3, 4);
        c.bCalibrating = true;
        c.CalibratePoints = Sightings(k.model, k.pixels);
        // Taken after the markers and before the fit, as the reference for the comparison of the
        // matrices below.
        const TCalibrate before = c;
        tavro::MessageBoxRecorder boxes;
        c.ComputeCalibration();
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(1000));
        EXPECT_TRUE(c.CalibratePoints.empty());
        // A refusal drops the sightings just as a success does, but the calibration stays in
        // progress and the initial point is kept.
        EXPECT_TRUE(c.bCalibrating);
        EXPECT_EQ(c.InitialPoint.RealX, 3);
        EXPECT_EQ(c.InitialPoint.RealY, 4);
        // All five matrices are compared, not just those of the method in use, and exactly,
        // because a refused fit may not write to them at all.
        for (auto [now, was] : {std::pair{&c.CoeffLinear, &before.CoeffLinear},
                                {&c.CoeffLinearMatrix, &before.CoeffLinearMatrix},
                                {&c.InverCoeffLinearMatrix, &before.InverCoeffLinearMatrix},
                                {&c.CoeffNonLinear, &before.CoeffNonLinear},
                                {&c.InverCoeffNonLinear, &before.InverCoeffNonLinear}})
            for (int i = 0; i < now->rows; ++i)
                EXPECT_EQ((*now)(i, 0), (*was)(i, 0));
    }

    // A method number outside 0 to 3 is passed over in silence: no message, and the nine sightings
    // stay in the list.
    TCalibrate unknown;
    unknown.CalibrateMethod = 4;
    unknown.CalibratePoints = Sightings(LinearModel, PixelGrid(3, 3));
    tavro::MessageBoxRecorder boxes;
    unknown.ComputeCalibration();
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(unknown.CalibratePoints.size(), 9u);
}

TEST(Calibrate, MappingsThatCannotBeEvaluatedLeaveThePoint) {
    TCalibrate c;
    c.CalibrateMethod = 1;
    // At x = -100 the denominator is 0.01 x -100 + 1 = 0; in the inverse below it is -0.5 x 2 + 1
    // = 0. Both mappings must leave the point as it was instead of dividing.
    c.CoeffLinearMatrix(6, 0) = 0.01;      // w = 0 at x = -100
    c.InverCoeffLinearMatrix(7, 0) = -0.5; // w' = 0 at v = 2
    TImgPoint p = Pixel(-100, 5);
    p.RealX = 7, p.RealY = 8;
    c.PointToStage(p);
    EXPECT_EQ(p.RealX, 7);
    EXPECT_EQ(p.RealY, 8);
    p.RealY = 2;
    c.PointToImage(p);
    EXPECT_EQ(p.PixelX, -100);
    EXPECT_EQ(p.PixelY, 5);

    TCalibrate flat; // linear with a singular matrix: no inverse, no scale
    // Only the X offset is left, so every pixel lands on one position. A point keeps its pixel,
    // while a length, which has no earlier value to keep, comes back as 0.
    for (int i = 0; i < 6; ++i)
        flat.CoeffLinear(i, 0) = i == 2 ? 1 : 0;
    TImgPoint q = Pixel(11, 12);
    flat.PointToImage(q);
    EXPECT_EQ(q.PixelX, 11);
    EXPECT_EQ(flat.LengthToStage(50), 0);
    EXPECT_EQ(flat.LengthToImage(50), 0);

    TCalibrate huge = SimpleLinear(); // a result beyond double range is never written
    // 1e308 x 1e10 overflows to infinity, so RealX must keep its 0.
    huge.CoeffLinear(0, 0) = 1e308;
    TImgPoint r = Pixel(1e10, 0);
    huge.PointToStage(r);
    EXPECT_EQ(r.RealX, 0);
}

// Pixels 0.0101 mm wide and 0.0099 mm high.
TCalibrate OblongPixels() {
    return PixelScales(0.0101, -0.0099);
}

TEST(Calibrate, LengthsTakeTheLocalScaleAtTheirPosition) {
    // Square pixels, turned: the scale of any direction, as before.
    TCalibrate square = SimpleLinear();
    const double t = 0.3;
    // A turn by 0.3 radian at 0.01 mm per pixel. Turning does not change areas, so the local scale
    // is still 0.01, and 100 pixels make 1 mm.
    const double turned[6] = {0.01 * std::cos(t), -0.01 * std::sin(t), 0,
                              0.01 * std::sin(t), 0.01 * std::cos(t),  0};
    for (int i = 0; i < 6; ++i)
        square.CoeffLinear(i, 0) = turned[i];
    EXPECT_NEAR(square.LengthToStage(100), 1.0, 1e-13);
    EXPECT_NEAR(square.LengthToStage(250, 400, 300), 2.5, 1e-13);

    // Oblong pixels: the same in every direction, the geometric mean of the two scales.
    const TCalibrate oblong = OblongPixels();
    // A length without a direction takes the square root of the area scale: 0.0101 x 0.0099 gives
    // 0.0099995 mm per pixel, so 100 pixels make 0.99995 mm.
    EXPECT_NEAR(oblong.LengthToStage(100, 320, 240), 100 * std::sqrt(0.0101 * 0.0099), 1e-13);

    // A quadratic model: the scale depends on the position, and the way back agrees.
    TCalibrate c;
    c.CalibrateMethod = 2;
    // Only the forward matrix is filled, so the way back has to use the same local scale rather
    // than the inverse matrix.
    for (int i = 0; i < 12; ++i)
        c.CoeffNonLinear(i, 0) = kQuadratic[i];
    c.SetStagePoint(Stage(5, 6));
    // By the square root of the area scale, 100 pixels are about 0.9949 mm at the origin and
    // 0.9943 mm at (600, 400), a difference well above the limit of 1e-4.
    EXPECT_GT(std::fabs(c.LengthToStage(100, 600, 400) - c.LengthToStage(100, 0, 0)), 1e-4);
    // Zero and negative lengths must come back as well, the sign kept.
    for (double L : {0.0, 0.37, 12.5, -3.0})
        EXPECT_NEAR(c.LengthToImage(c.LengthToStage(L, 300, 200), 300, 200), L, 1e-12);
}

// Sizes with a direction map along it: the fault was one axis's scale for every length, so a
// rectangle's height differed between the image and its own corners.
TEST(Calibrate, SizesMapAlongTheirOwnDirection) {
    struct Case {
        const char* what;
        TCalibrate calibration;
        double width, height, circleRadius, ellipseMA, ellipseMB;
    };
    // Expected millimetres: 1000 pixels across at 0.0101 are 10.1, and 500 down at 0.0099 are
    // 4.95. The ellipse follows the same axes with 1.01 and 0.495, while a circle has no direction
    // and takes the geometric mean.
    const Case cases[] = {
        {"oblong pixels", OblongPixels(), 10.1, 4.95, 100 * std::sqrt(0.0101 * 0.0099), 1.01, 0.495},
        {"square pixels, as always", SimpleLinear(), 10.0, 5.0, 1.0, 1.0, 0.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const TCalibrate& c = k.calibration;
        // 1000 x 500 pixels: corner 1 to 2 runs down the image, corner 1 to 4 across it.
        TImgRect rect;
        const double corners[4][2] = {{100, 50}, {100, 550}, {1100, 550}, {1100, 50}};
        for (int i = 0; i < 4; ++i)
            rect.Corners[static_cast<std::size_t>(i)] = Pixel(corners[i][0], corners[i][1]);
        rect.Width = 1000, rect.Height = 500;
        c.RectToStage(rect);
        EXPECT_NEAR(rect.Width, k.width, 1e-12);
        EXPECT_NEAR(rect.Height, k.height, 1e-12);
        // The way back measures between the corners again, so the two sides return to 1000 and 500
        // although their scales differ.
        c.RectToImage(rect);
        EXPECT_NEAR(rect.Width, 1000, 1e-9);
        EXPECT_NEAR(rect.Height, 500, 1e-9);

        TImgCircle circle;
        circle.Center = Pixel(320, 240);
        circle.PixelRadius = 100;
        c.CircleToStage(circle);
        EXPECT_NEAR(circle.Radius, k.circleRadius, 1e-13);
        TImgArc arc;
        arc.Center = Pixel(320, 240);
        arc.PixelRadius = 100;
        c.ArcToStage(arc);
        EXPECT_NEAR(arc.Radius, k.circleRadius, 1e-13);

        // Semi-axes of 100 pixels across and 50 down the image.
        TImgEllipse ellipse;
        ellipse.Center = ellipse.FitCenter = Pixel(320, 240);
        // The first two points end the axis of MA, the last two that of MB. The semi-axes are half
        // the distances between the mapped ends.
        ellipse.AxisPoints = {Pixel(420, 240), Pixel(220, 240), Pixel(320, 190), Pixel(320, 290)};
        ellipse.PixelMA = 100, ellipse.PixelMB = 50;
        c.EllipseToStage(ellipse);
        EXPECT_NEAR(ellipse.MA, k.ellipseMA, 1e-12);
        EXPECT_NEAR(ellipse.MB, k.ellipseMB, 1e-12);
        // For the oblong pixels this is the root of 1.0201 - 0.245025, about 0.8804.
        EXPECT_NEAR(ellipse.FocalDistance, std::sqrt(k.ellipseMA * k.ellipseMA - k.ellipseMB * k.ellipseMB),
                    1e-12);
        // Cleared, so EllipseToImage has to work both out again.
        ellipse.PixelMA = ellipse.PixelMB = 0;
        c.EllipseToImage(ellipse);
        EXPECT_NEAR(ellipse.PixelMA, 100, 1e-9);
        EXPECT_NEAR(ellipse.PixelMB, 50, 1e-9);
    }
}

// Every record maps its points as PointToStage/PointToImage do; a radius by the local scale at
// the centre (its first point), sides and semi-axes from their mapped ends; points that the
// calibration does not map keep their values.
TEST(Calibrate, RecordMappings) {
    using Points = std::vector<TImgPoint*>;
    using Lengths = std::vector<std::pair<double*, double*>>; // (pixel field, stage field)
    // One kind of record: how to map it each way, which points must be mapped and which must be
    // left alone, which pixel length belongs to which stage length, and what must hold once it is
    // on the stage.
    struct Row {
        std::unique_ptr<TImageElement> record;
        std::function<void(const TCalibrate&, TImageElement&)> toStage, toImage;
        std::function<Points(TImageElement&)> mapped, untouched;
        std::function<Lengths(TImageElement&)> lengths;
        std::function<void(TImageElement&)> checkForward;
    };
    // Makes a function that turns the base reference into the concrete record. The null pointer
    // passed in only carries the type and is never followed. The cast is unchecked, so each row
    // has to use the one that matches its record.
    auto as = [](auto* type) {
        return [](TImageElement& e) -> decltype(*type)& { return static_cast<decltype(*type)&>(e); };
    };
    const auto line = as(static_cast<TImgLine*>(nullptr));
    const auto circle = as(static_cast<TImgCircle*>(nullptr));
    const auto arc = as(static_cast<TImgArc*>(nullptr));
    const auto ellipse = as(static_cast<TImgEllipse*>(nullptr));
    const auto rect = as(static_cast<TImgRect*>(nullptr));

    // The functions in the rows refer to the casts above by reference, so the rows must not
    // outlive this test body.
    std::vector<Row> rows;
    rows.push_back({std::make_unique<TImgLine>(),
                    [&](const TCalibrate& c, TImageElement& e) { c.LineToStage(line(e)); },
                    [&](const TCalibrate& c, TImageElement& e) { c.LineToImage(line(e)); },
                    [&](TImageElement& e) {
                        return Points{&line(e).StartPoint, &line(e).EndPoint};
                    },
                    [&](TImageElement& e) { return Points{&line(e).MiddlePoint}; },
                    [](TImageElement&) { return Lengths{}; },
                    [&](TImageElement& e) {
                        TImgLine& l = line(e);
                        // The length is taken between the mapped ends, while the middle point is
                        // listed as untouched and MeanDistance keeps its marker.
                        EXPECT_DOUBLE_EQ(l.Length, std::hypot(l.EndPoint.RealX - l.StartPoint.RealX,
                                                              l.EndPoint.RealY - l.StartPoint.RealY));
                        EXPECT_EQ(l.MeanDistance, 0.5);
                    }});
    rows.push_back({std::make_unique<TImgCircle>(),
                    [&](const TCalibrate& c, TImageElement& e) { c.CircleToStage(circle(e)); },
                    [&](const TCalibrate& c, TImageElement& e) { c.CircleToImage(circle(e)); },
                    [&](TImageElement& e) { return Points{&circle(e).Center}; },
                    [](TImageElement&) { return Points{}; },
                    [&](TImageElement& e) {
                        return Lengths{{&circle(e).PixelRadius, &circle(e).Radius}};
                    },
                    [&](TImageElement& e) {
                        TImgCircle& k = circle(e);
                        EXPECT_EQ(k.Diameter, 2 * k.Radius);
                        // The comparison is exact, so it needs the same shortened value of pi,
                        // multiplied in the same order, as the code under test.
                        EXPECT_EQ(k.Area, 3.1415926 * k.Radius * k.Radius);
                        EXPECT_EQ(k.Deviation, 0.5);
                    }});
    rows.push_back({std::make_unique<TImgArc>(),
                    [&](const TCalibrate& c, TImageElement& e) { c.ArcToStage(arc(e)); },
                    [&](const TCalibrate& c, TImageElement& e) { c.ArcToImage(arc(e)); },
                    [&](TImageElement& e) { return Points{&arc(e).Center}; },
                    [&](TImageElement& e) {
                        return Points{&arc(e).ArcPoints[0], &arc(e).ArcPoints[1], &arc(e).ArcPoints[2]};
                    },
                    [&](TImageElement& e) {
                        return Lengths{{&arc(e).PixelRadius, &arc(e).Radius}};
                    },
                    [&](TImageElement& e) {
                        EXPECT_EQ(arc(e).Diameter, 2 * arc(e).Radius);
                        // Diameter follows the mapped radius; the arc length and the three points
                        // on the arc stay as they were.
                        EXPECT_EQ(arc(e).ArcLength, 0.5);
                    }});
    rows.push_back(
        {std::make_unique<TImgEllipse>(),
         [&](const TCalibrate& c, TImageElement& e) { c.EllipseToStage(ellipse(e)); },
         [&](const TCalibrate& c, TImageElement& e) { c.EllipseToImage(ellipse(e)); },
         [&](TImageElement& e) {
             Points p{&ellipse(e).Center, &ellipse(e).FitCenter};
             for (TImgPoint& a : ellipse(e).AxisPoints)
                 p.push_back(&a);
             return p;
         },
         [](TImageElement&) { return Points{}; }, [](TImageElement&) { return Lengths{}; },
         [&](TImageElement& e) {
             TImgEllipse& k = ellipse(e);
             const auto& a = k.AxisPoints;
             EXPECT_DOUBLE_EQ(k.MA, 0.5 * std::hypot(a[1].RealX - a[0].RealX, a[1].RealY - a[0].RealY));
             EXPECT_DOUBLE_EQ(k.MB, 0.5 * std::hypot(a[3].RealX - a[2].RealX, a[3].RealY - a[2].RealY));
             // Unlike a circle's, an ellipse's area is not worked out again by the mapping, so the
             // marker must survive.
             EXPECT_EQ(k.Area, 0.5);
         }});
    rows.push_back(
        {std::make_unique<TImgRect>(), [&](const TCalibrate& c, TImageElement& e) { c.RectToStage(rect(e)); },
         [&](const TCalibrate& c, TImageElement& e) { c.RectToImage(rect(e)); },
         [&](TImageElement& e) {
             Points p;
             for (TImgPoint& a : rect(e).InputPoints)
                 p.push_back(&a);
             for (TImgPoint& a : rect(e).Corners)
                 p.push_back(&a);
             return p;
         },
         [](TImageElement&) { return Points{}; }, [](TImageElement&) { return Lengths{}; },
         [&](TImageElement& e) {
             const auto& k = rect(e).Corners;
             // The height runs from the first corner to the second and the width from the first to
             // the fourth, both measured on the stage.
             EXPECT_DOUBLE_EQ(rect(e).Height, std::hypot(k[1].RealX - k[0].RealX, k[1].RealY - k[0].RealY));
             EXPECT_DOUBLE_EQ(rect(e).Width, std::hypot(k[3].RealX - k[0].RealX, k[3].RealY - k[0].RealY));
         }});

    TCalibrate c;
    c.CalibrateMethod = 1;
    for (int i = 0; i < 8; ++i)
        c.CoeffLinearMatrix(i, 0) = kProjective[i];
    c.SetStagePoint(Stage(-4, 9));
    // The inverse set of the projective model, so the way back is exact.
    {
        // Catches the message that the fit below puts up.
        tavro::MessageBoxRecorder boxes;
        TCalibrate fit;
        fit.CalibrateMethod = 1;
        fit.CalibratePoints = Sightings(ProjectiveModel, PixelGrid(3, 3));
        fit.ComputeCalibration();
        // Only the inverse and the initial point are taken from the fit; the forward matrix stays
        // the exact model written above.
        c.InverCoeffLinearMatrix = fit.InverCoeffLinearMatrix;
        c.InitialPoint = fit.InitialPoint;
    }

    for (Row& row : rows) {
        TImageElement& e = *row.record;
        SCOPED_TRACE(e.GetName());
        // Spreads the points so that none coincide: the first gets pixel (10, 25), the second (47,
        // 99). A mapping that mixed up two points would then give wrong values.
        double seed = 10;
        for (TImgPoint* p : row.mapped(e)) {
            *p = Pixel(seed, 2 * seed + 5);
            p->RealZ = 1.25;
            seed += 37;
        }
        for (TImgPoint* p : row.untouched(e))
            *p = Pixel(1, 2), p->RealX = 3, p->RealY = 4;
        for (auto [pixel, stage] : row.lengths(e))
            *pixel = seed++;
        // Sets the 0.5 markers that the forward checks look for. The indices rely on the order in
        // which the rows were added: line, circle, arc, ellipse. A new row therefore belongs at
        // the end.
        for (double* extra : {&line(*rows[0].record).MeanDistance, &circle(*rows[1].record).Deviation,
                              &arc(*rows[2].record).ArcLength, &ellipse(*rows[3].record).Area})
            *extra = 0.5;

        // Copies of the points and pixel lengths from before the mapping, the reference for both
        // directions.
        std::vector<TImgPoint> before;
        for (TImgPoint* p : row.mapped(e))
            before.push_back(*p);
        std::vector<double> pixelLengths;
        for (auto [pixel, stage] : row.lengths(e))
            pixelLengths.push_back(*pixel);

        row.toStage(c, e);
        std::size_t i = 0;
        for (TImgPoint* p : row.mapped(e)) {
            TImgPoint expected = before[i++];
            // The expected value comes from mapping a copy of the same point on its own, so the
            // two can be compared exactly.
            c.PointToStage(expected);
            EXPECT_EQ(p->RealX, expected.RealX);
            EXPECT_EQ(p->RealY, expected.RealY);
            EXPECT_EQ(p->PixelX, expected.PixelX);
            EXPECT_EQ(p->RealZ, 1.25);
        }
        i = 0;
        // A radius takes the scale at the first mapped point, which for a circle and an arc is the
        // centre.
        for (auto [pixel, stage] : row.lengths(e))
            EXPECT_EQ(*stage, c.LengthToStage(pixelLengths[i++], before[0].PixelX, before[0].PixelY));
        row.checkForward(e);

        // The pixels are wiped, so the positions compared below must come from the way back.
        for (TImgPoint* p : row.mapped(e))
            p->PixelX = p->PixelY = -1;
        row.toImage(c, e);
        i = 0;
        for (TImgPoint* p : row.mapped(e)) {
            EXPECT_NEAR(p->PixelX, before[i].PixelX, 1e-7);
            EXPECT_NEAR(p->PixelY, before[i].PixelY, 1e-7);
            ++i;
        }
        i = 0;
        for (auto [pixel, stage] : row.lengths(e))
            EXPECT_NEAR(*pixel, pixelLengths[i++], 1e-9);
        for (TImgPoint* p : row.untouched(e)) {
            EXPECT_EQ(p->PixelX, 1);
            EXPECT_EQ(p->RealY, 4);
        }
    }
}

TEST(Calibrate, AnchoringAtTheLensCentre) {
    TCalibrate c = SimpleLinear();
    c.LenCenter = Pixel(300, 250);
    c.PointToStageAsReference(c.LenCenter);
    // The linear part alone puts the centre at (300 x 0.01, 250 x -0.01) = (3, -2.5), which
    // becomes the initial point. The centre itself then reads as the stage point (10, 20), and a
    // pixel 100 further right as 11.
    EXPECT_DOUBLE_EQ(c.InitialPoint.RealX, 3);
    EXPECT_DOUBLE_EQ(c.InitialPoint.RealY, -2.5);
    EXPECT_DOUBLE_EQ(c.LenCenter.RealX, 10);
    EXPECT_DOUBLE_EQ(c.LenCenter.RealY, 20);
    TImgPoint p = Pixel(400, 250);
    c.PointToStage(p);
    EXPECT_DOUBLE_EQ(p.RealX, 11);
    EXPECT_DOUBLE_EQ(p.RealY, 20);
}

TEST(Calibrate, ZoomCorrection) {
    TCalibrate c = SimpleLinear();
    c.LenCenter = Pixel(300, 200);
    c.Rc = 40;
    // Section n sits at 200 x (n - 1) pulses with ratio 40 x n, so section 1 has the calibration
    // ratio Rc.
    for (int i = 0; i < 12; ++i)
        c.Zoom[static_cast<std::size_t>(i)] = {200 * i, 40.0 * (i + 1)};
    c.Zoom[8].ZoomPulse = 400; // sections 3 and 9 share a position
    c.bMotorized = true;
    // Stays on the row of the lens centre, so the zoom correction shows in x alone.
    auto mapX = [&c](double x) {
        TImgPoint p = Pixel(x, 200);
        c.PointToStage(p);
        return p.RealX;
    };
    const double plain = mapX(310);
    EXPECT_DOUBLE_EQ(plain, 13.1) << "no section selected yet: no rescaling";

    // No section sits at 123 pulses, so the ratio is 1 and nothing is rescaled.
    c.SelectZoomSection(123);
    EXPECT_EQ(c.CurrentZoom.Ratio, 1.0);
    EXPECT_DOUBLE_EQ(mapX(310), plain);

    // Section 2 magnifies 80 / 40 = 2 times, so pixel 310, 10 from the centre at 300, counts as
    // 305: 305 x 0.01 + 10 = 13.05.
    c.SelectZoomSection(200);
    EXPECT_EQ(c.CurrentZoom.Ratio, 80);
    EXPECT_DOUBLE_EQ(mapX(310), 13.05) << "10 px off the centre count as 5";
    TImgPoint back = Stage(13.05, 18);
    c.PointToImage(back);
    EXPECT_DOUBLE_EQ(back.PixelX, 310);
    EXPECT_DOUBLE_EQ(back.PixelY, 200);

    // Each of the three running calibrations suspends the correction by itself; the flag is
    // cleared again before the next one is tried.
    for (bool* suspend : {&c.bCalibrating, &c.bRCalibrating, &c.bLenCenterCalibrating}) {
        *suspend = true;
        EXPECT_DOUBLE_EQ(mapX(310), plain);
        *suspend = false;
    }
    c.bMotorized = false;
    EXPECT_DOUBLE_EQ(mapX(310), plain);
    c.bMotorized = true;

    // Sections 3 and 9 both sit at 400 pulses; 360 is the ratio of section 9, where section 3 has
    // 120.
    c.SelectZoomSection(400);
    EXPECT_EQ(c.CurrentZoom.Ratio, 360) << "the later of two sections at one position wins";
    c.SelectZoomSection(0);
    EXPECT_EQ(c.CurrentZoom.Ratio, 40);
    EXPECT_DOUBLE_EQ(mapX(310), plain) << "a section at the calibration scale changes nothing";

    // Index 5 is section 6. Rescaling by a ratio of 0 would divide by zero, so both directions
    // must go without it.
    c.Zoom[5] = {1000, 0};
    c.SelectZoomSection(1000);
    EXPECT_DOUBLE_EQ(mapX(310), plain) << "a section without a ratio does not rescale";
    TImgPoint still = Stage(13.1, 18);
    c.PointToImage(still);
    EXPECT_DOUBLE_EQ(still.PixelX, 310);
}

TEST(Calibrate, ScaleZoomSections) {
    struct Case {
        int first, last;
        double ratio;
        bool applies;
    };
    // Sections count from 1, and both ends are included. A ratio of 0, a reversed range, or an end
    // outside 1 to 12 must leave all twelve as they were, not scale the part that fits.
    const Case cases[] = {{7, 12, 2.0, true}, {1, 12, 4.0, true}, {7, 12, 0.0, false},
                          {8, 7, 2.0, false}, {0, 6, 2.0, false}, {7, 13, 2.0, false}};
    for (const Case& k : cases) {
        TCalibrate c;
        for (auto& z : c.Zoom)
            z.Ratio = 120;
        c.ScaleZoomSections(k.first, k.last, k.ratio);
        for (int s = 1; s <= 12; ++s) {
            const bool scaled = k.applies && s >= k.first && s <= k.last;
            // The ratio divides: 120 becomes 60 for a ratio of 2 and 30 for 4.
            EXPECT_EQ(c.Zoom[static_cast<std::size_t>(s - 1)].Ratio, scaled ? 120 / k.ratio : 120)
                << k.first << ".." << k.last << " section " << s;
        }
    }
}

TEST(Calibrate, SavedCoefficientSets) {
    TCalibrate c = SimpleLinear();
    c.CalibrateMethod = 1;
    for (int i = 0; i < 8; ++i) {
        c.CoeffLinearMatrix(i, 0) = kProjective[i];
        // Not a true inverse, just values that tell the two matrices apart in the saved set.
        c.InverCoeffLinearMatrix(i, 0) = -kProjective[i];
    }
    c.SaveCoefficientSet(1);
    // The two numbers on either side of the sets 0 to 4 must be ignored.
    c.SaveCoefficientSet(-1);
    c.SaveCoefficientSet(5);
    EXPECT_EQ(c.SpeedCalibrate[1].CalibrateMethod, 1);
    EXPECT_EQ(c.SpeedCalibrate[1].InverCoeffLinearMatrix(7, 0), -kProjective[7]);
    EXPECT_EQ(c.SpeedCalibrate[1].CoeffLinear(0, 0), 0) << "matrices of other methods are not saved";

    TImgPoint expected = Pixel(123, 45);
    c.PointToStage(expected);
    // The method and the matrix are wiped, so the mapping below can only match if the restore
    // brought both back.
    c.CalibrateMethod = 0;
    c.CoeffLinearMatrix.Zero();
    c.RestoreCoefficientSet(7);
    c.RestoreCoefficientSet(-2);
    EXPECT_EQ(c.CalibrateMethod, 0);

    c.RestoreCoefficientSet(1);
    EXPECT_EQ(c.CalibrateMethod, 1);
    TImgPoint p = Pixel(123, 45);
    c.PointToStage(p);
    // The coefficients are copied and the stage has not moved, so the result must be identical,
    // not merely close.
    EXPECT_EQ(p.RealX, expected.RealX);
    EXPECT_EQ(p.RealY, expected.RealY);

    // With a known lens centre the restore re-anchors there.
    c.bLenCenter = true;
    c.LenCenter = Pixel(320, 240);
    // The stage has moved since the set was saved, and the lens centre must read as this new
    // position after the restore.
    c.SetStagePoint(Stage(55, 66));
    c.RestoreCoefficientSet(1);
    EXPECT_NEAR(c.LenCenter.RealX, 55, 1e-12);
    EXPECT_NEAR(c.LenCenter.RealY, 66, 1e-12);
}

TEST(Calibrate, LensCentreFromFourPoints) {
    // Where a point appears once the picture is magnified about (cx, cy): (100, 80) about (310,
    // 230) at 1.5 moves to (-5, 5). Its old and new places lie on one line with the centre, so the
    // lines of two such points cross there.
    auto seen = [](double cx, double cy, double scale, double x, double y) {
        return Pixel(cx + (x - cx) * scale, cy + (y - cy) * scale);
    };
    TCalibrate c;
    c.LenCenter = Pixel(1, 2);
    c.LenCenterPoints = {Pixel(0, 0), Pixel(1, 1), Pixel(2, 2)};
    EXPECT_FALSE(c.LensCentreFromPoints());
    c.LenCenterPoints = {seen(310, 230, 1, 100, 80), seen(310, 230, 1, 500, 420),
                         seen(310, 230, 1.5, 100, 80), seen(310, 230, 1.5, 500, 420)};
    // Exactly four points are wanted: five are refused like the three above, and the earlier
    // centre is kept.
    c.LenCenterPoints.push_back(Pixel(0, 0));
    EXPECT_FALSE(c.LensCentreFromPoints());
    EXPECT_EQ(c.LenCenter.PixelX, 1);
    c.LenCenterPoints.pop_back();
    ASSERT_TRUE(c.LensCentreFromPoints());
    EXPECT_NEAR(c.LenCenter.PixelX, 310, 1e-9);
    EXPECT_NEAR(c.LenCenter.PixelY, 230, 1e-9);

    // The first circle lies level with the centre: x comes from the second pair.
    c.LenCenterPoints = {seen(310, 230, 1, 100, 230), seen(310, 230, 1, 500, 420),
                         seen(310, 230, 2, 100, 230), seen(310, 230, 2, 500, 420)};
    // The first line is level at y = 230. The second runs from (500, 420) to (690, 610), so it
    // drops 190 in both directions to reach (310, 230).
    ASSERT_TRUE(c.LensCentreFromPoints());
    EXPECT_NEAR(c.LenCenter.PixelX, 310, 1e-9);
    EXPECT_NEAR(c.LenCenter.PixelY, 230, 1e-9);

    // Both pairs on one ray: parallel lines.
    c.LenCenterPoints = {Pixel(0, 0), Pixel(10, 10), Pixel(20, 20), Pixel(30, 30)};
    EXPECT_FALSE(c.LensCentreFromPoints());
    // Coinciding lines have no single crossing, so the centre found by the previous call stays.
    EXPECT_NEAR(c.LenCenter.PixelX, 310, 1e-9);
}

} // namespace
