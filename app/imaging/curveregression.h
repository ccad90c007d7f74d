#pragma once
// Least-squares polynomial fit y = c0 + c1 x + ... + cn x^n over the power sums of the points,
// with the library's own small dense matrix. The edge measurement fits a parabola to each
// gradient peak with it.

#include <vector>

// Dense row-major matrix of doubles; element (r, c) is rowPtr[r][c]. Sizes are never compared.
class KzMatrix {
public:
    KzMatrix(int rows, int cols);
    KzMatrix(const KzMatrix& other);
    KzMatrix& operator=(const KzMatrix& other);
    ~KzMatrix() = default;

    KzMatrix operator*(const KzMatrix& right) const;
    // Gauss-Jordan without pivot search. A zero pivot leaves a meaningless but finite result.
    KzMatrix Inverse() const;
    void Zero();
    // 1 on the diagonal of the leading square; other elements untouched.
    void Identity();

    double& operator()(int r, int c) { return rowPtr[r][c]; }
    double operator()(int r, int c) const { return rowPtr[r][c]; }

    int rows;
    int cols;
    std::vector<double> data;
    std::vector<double*> rowPtr;

private:
    void BuildRowTable();
};

class KzCurveRegression {
public:
    // Orders below 1 become 1.
    explicit KzCurveRegression(int n);

    // Fits count points (xs[i], ys[i]) and writes order + 1 coefficients, c0 first. The arrays
    // are the caller's and are not kept beyond the call.
    void Fit(const double* yValues, const double* xValues, int pointCount, double* out);

    int order;
    std::vector<double> sums;
    int count = 0;
    const double* ys = nullptr;
    const double* xs = nullptr;
    KzMatrix normal;
    KzMatrix rhs;
    KzMatrix coefficients;
};
