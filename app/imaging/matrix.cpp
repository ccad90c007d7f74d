/*
 * Keeps a matrix as one block of doubles in row order plus a table of pointers to the start of
 * each row, and computes products, inverses and small determinants through that table. The object
 * owns both allocations. Whenever the block or its shape changes, BuildRowTable must run before
 * elements are reached by row. Operand sizes are not compared, so callers have to pass shapes that
 * fit.
 */
#include "matrix.h"

#include <cmath>
#include <cstring>

namespace {
// An absolute limit, not scaled to the matrix: a 1x1 matrix holding 1e-9 counts as singular.
constexpr double kEpsilon = 1e-8;

// row j += f * row i, over every column
void AddRow(Matrix& m, int j, int i, double f) {
    for (int c = 0; c < m.cols; ++c)
        m.rowPtr[j][c] = m.rowPtr[i][c] * f + m.rowPtr[j][c];
}
} // namespace

Matrix::Matrix(int r, int c) : rows(r), cols(c) {
    const long n = static_cast<long>(rows) * cols;
    // The parentheses zero the block, which operator* relies on when it accumulates into a fresh
    // result.
    data = new double[n > 0 ? n : 1]();
    rowPtr = new double*[rows > 0 ? rows : 1];
    BuildRowTable();
}

Matrix::Matrix(const Matrix& other) : rows(other.rows), cols(other.cols) {
    const long n = static_cast<long>(rows) * cols;
    data = new double[n > 0 ? n : 1]();
    rowPtr = new double*[rows > 0 ? rows : 1];
    // The pointers must lead into this object's own block, so they are rebuilt, not copied.
    BuildRowTable();
    if (n > 0) std::memcpy(data, other.data, sizeof(double) * n);
}

Matrix::~Matrix() {
    delete[] data;
    delete[] rowPtr;
}

void Matrix::BuildRowTable() {
    for (int r = 0; r < rows; ++r)
        rowPtr[r] = data + static_cast<long>(r) * cols;
}

Matrix& Matrix::operator=(const Matrix& other) {
    if (this == &other) return *this;
    if (rows != other.rows || cols != other.cols) {
        delete[] data;
        cols = other.cols;
        if (rows != other.rows) {
            delete[] rowPtr;
            rows = other.rows;
            rowPtr = new double*[rows > 0 ? rows : 1];
        }
        const long n = static_cast<long>(rows) * cols;
        data = new double[n > 0 ? n : 1]();
        // rowPtr may have been kept, but its entries still point into the deleted block.
        BuildRowTable();
    }
    const long n = static_cast<long>(rows) * cols;
    if (n > 0) std::memcpy(data, other.data, sizeof(double) * n);
    return *this;
}

Matrix Matrix::operator*(const Matrix& right) const {
    Matrix result(rows, right.cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < right.cols; ++c)
            for (int k = 0; k < cols; ++k)
                result.rowPtr[r][c] += rowPtr[r][k] * right.rowPtr[k][c];
    return result;
}

Matrix Matrix::Inverse() const {
    Matrix a(*this);
    Matrix b(rows, cols);
    b.Zero();
    b.Identity();
    const int n = rows;

    for (int i = 0; i < n; ++i) {
        if (std::fabs(a(i, i)) < kEpsilon) {
            double best = 0.0;
            int chosen = -1;
            for (int k = i + 1; k < n; ++k)
                if (std::fabs(a(k, i)) > best) {
                    best = std::fabs(a(k, i));
                    chosen = k;
                }
            if (chosen < 0) return b;
            // The same addition goes to a and b to keep them in step. For [[0, 1], [2, 0]] row 0
            // becomes [2, 1] in a and [1, 1] in b, and the result is [[0, 0.5], [1, 0]].
            AddRow(a, i, chosen, 1.0);
            AddRow(b, i, chosen, 1.0);
        }
        for (int j = i + 1; j < n; ++j) {
            if (std::fabs(a(i, i)) >= kEpsilon && std::fabs(a(j, i)) >= kEpsilon) {
                const double f = -a(j, i) / a(i, i);
                AddRow(a, j, i, f);
                AddRow(b, j, i, f);
            }
        }
    }
    // The downward pass cleared row k left of its pivot, so adding it to row i leaves the columns
    // handled earlier alone.
    for (int i = 0; i < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            // A pivot that cancelled to exactly zero is skipped here; the scaling below then
            // refuses it, so the failed result stays finite.
            if (std::fabs(a(i, k)) >= kEpsilon && a(k, k) != 0.0) {
                const double f = -a(i, k) / a(k, k);
                AddRow(a, i, k, f);
                AddRow(b, i, k, f);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const double pivot = a(i, i);
        // Negated so that a NaN pivot is refused as well; the rows above are already scaled by
        // then.
        if (!(std::fabs(pivot) > kEpsilon)) return b;
        for (int c = 0; c < cols; ++c)
            b(i, c) /= pivot;
    }
    return b;
}

void Matrix::Zero() {
    const long n = static_cast<long>(rows) * cols;
    for (long i = 0; i < n; ++i)
        data[i] = 0.0;
}

void Matrix::Identity() {
    for (int i = 0; i < rows && i < cols; ++i)
        rowPtr[i][i] = 1.0;
}

Matrix Matrix::Transpose() const {
    Matrix t(cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.rowPtr[c][r] = rowPtr[r][c];
    return t;
}

double Matrix::Determinant(int n) const {
    const Matrix& m = *this;
    // The matrix must have at least n rows and columns.
    if (n == 2) return m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    if (n == 3)
        return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
               m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
               m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    return 0.0;
}
