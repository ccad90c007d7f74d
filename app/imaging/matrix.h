#pragma once
// Dense matrix of doubles behind every least-squares fit and coordinate transform. Fields are
// public and unchecked: callers fill right-hand sides and read results through the row table.

class Matrix {
public:
    Matrix(int rows, int cols);
    Matrix(const Matrix& other);
    ~Matrix();
    Matrix& operator=(const Matrix& other);

    Matrix operator*(const Matrix& right) const;
    // Gauss-Jordan inversion with row additions (never exchanges); a singular matrix gives a
    // finite matrix that is not an inverse, with no flag.
    Matrix Inverse() const;
    void Zero();
    void Identity();
    Matrix Transpose() const;
    // Determinant of the leading 2x2 or 3x3 block; 0 for any other n.
    double Determinant(int n) const;

    double& operator()(int r, int c) { return rowPtr[r][c]; }
    double operator()(int r, int c) const { return rowPtr[r][c]; }

    double* data;
    double** rowPtr;
    int rows;
    int cols;

private:
    void BuildRowTable();
};
