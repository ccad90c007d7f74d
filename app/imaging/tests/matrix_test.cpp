/*
 * Checks a matrix class that keeps its elements row by row in one block, with a table of row
 * pointers into it. Make builds the inputs and ExpectMatrix checks shape, row table and elements
 * together, so each result is also tested for a consistent table. Several expected inverses are
 * what a failed or thresholded elimination leaves behind, not true inverses.
 */
#include "matrix.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// values is read row by row and must hold at least rows * cols numbers.
Matrix Make(int rows, int cols, std::vector<double> values) {
    Matrix m(rows, cols);
    for (int i = 0; i < rows * cols; ++i)
        m.data[i] = values[i];
    return m;
}

// A failed ASSERT leaves only this helper, and the calling test goes on. With a tolerance of 0 the
// elements must match exactly.
void ExpectMatrix(const Matrix& m, int rows, int cols, std::vector<double> values, double tol = 1e-12) {
    ASSERT_EQ(m.rows, rows);
    ASSERT_EQ(m.cols, cols);
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(m.rowPtr[r], m.data + r * cols);
        for (int c = 0; c < cols; ++c)
            EXPECT_NEAR(m(r, c), values[r * cols + c], tol) << r << "," << c;
    }
}

TEST(Matrix, ConstructionIsZeroFilled) {
    Matrix m(3, 2);
    ExpectMatrix(m, 3, 2, {0, 0, 0, 0, 0, 0}, 0);
}

TEST(Matrix, InverseCases) {
    struct Case {
        const char* what;
        int n;
        std::vector<double> in, out;
    };
    // In the singular case, subtracting twice row 0 empties row 1, and the half-finished result
    // {1, 0, -2, 1} is returned. In the last case the true inverse has about -1e-9 off the
    // diagonal, which the 1e-12 tolerance would reject, so the entries really must be skipped.
    const Case cases[] = {
        {"1x1", 1, {5}, {0.2}},
        {"zero pivot repaired by adding a row", 2, {0, 1, 1, 0}, {0, 1, 1, 0}},
        {"singular: fails in the forward sweep", 2, {1, 2, 2, 4}, {1, 0, -2, 1}},
        {"zero column: fails at column 0", 2, {0, 0, 0, 1}, {1, 0, 0, 1}},
        {"entries below the threshold are never eliminated", 2, {1, 1e-9, 1e-9, 1}, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectMatrix(Make(c.n, c.n, c.in).Inverse(), c.n, c.n, c.out);
    }
}

TEST(Matrix, RegularInverseTimesMatrixIsIdentity) {
    const Matrix m = Make(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2});
    ExpectMatrix(m * m.Inverse(), 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST(Matrix, FailedInversionStaysFinite) {
    // The small pivot and the row added to it cancel exactly: the division by the zero pivot
    // is skipped instead of producing infinities.
    const Matrix m = Make(3, 3, {1, 1, 0, 0, 1e-9, 1, 0, -1e-9, 1});
    const Matrix inv = m.Inverse();
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(std::isfinite(inv.data[i])) << i;
}

TEST(Matrix, ProductTransposeDeterminant) {
    const Matrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix b = Make(3, 1, {1, 0.5, -1});
    ExpectMatrix(a * b, 2, 1, {1 + 1 - 3, 4 + 2.5 - 6});
    ExpectMatrix(a.Transpose(), 3, 2, {1, 4, 2, 5, 3, 6});

    const Matrix m3 = Make(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2});
    EXPECT_DOUBLE_EQ(m3.Determinant(3), 6);
    // The leading 2 x 2 block gives 2 * 3 - 0 * 1 = 6, the same number as the full matrix. Orders
    // 4 and 1 yield 0.
    EXPECT_DOUBLE_EQ(m3.Determinant(2), 6);
    EXPECT_EQ(m3.Determinant(4), 0.0);
    EXPECT_EQ(m3.Determinant(1), 0.0);
}

TEST(Matrix, AssignmentResizesAndCopiesDeep) {
    Matrix a(2, 1);
    a = Make(3, 1, {1, 2, 3});
    ExpectMatrix(a, 3, 1, {1, 2, 3}, 0);

    Matrix b(2, 1);
    double** table = b.rowPtr;
    b = Make(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(b.rowPtr, table); // same row count: the row table is kept and rebuilt
    ExpectMatrix(b, 2, 3, {1, 2, 3, 4, 5, 6}, 0);

    Matrix c(b);
    c(0, 0) = 99;
    EXPECT_EQ(b(0, 0), 1);
    // Self-assignment must not lose the elements.
    b = b;
    ExpectMatrix(b, 2, 3, {1, 2, 3, 4, 5, 6}, 0);

    Matrix id(3, 3);
    id(0, 1) = 7;
    // Identity writes the diagonal only, so the 7 stays; a true identity needs a zeroed matrix
    // first.
    id.Identity();
    ExpectMatrix(id, 3, 3, {1, 7, 0, 0, 1, 0, 0, 0, 1}, 0);
    id.Zero();
    ExpectMatrix(id, 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0);
}

} // namespace
