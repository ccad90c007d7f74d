#pragma once
// Image element records: the results that travel between the image tools, the calibration and the
// elements. Every point carries its camera pixel position and its machine position at once.

#include <array>
#include <cmath>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TImageElement {
public:
    std::string Name;
    bool Marked = false;

    // Text form, one value per line in the stream's number format; records without one write and
    // read nothing. A failed Read leaves the stream failed and the record as it was.
    virtual void Write(std::ostream& out) const;
    virtual void Read(std::istream& in);
    virtual std::string GetName() const;
    // A new record of the same class in its default state.
    virtual std::unique_ptr<TImageElement> Create() const = 0;
    virtual ~TImageElement() = default;

protected:
    explicit TImageElement(std::string name) : Name(std::move(name)) {}
    TImageElement(const TImageElement&) = default;
    TImageElement& operator=(const TImageElement&) = default;
};

class TImgPoint : public TImageElement {
public:
    double PixelX = 0.0;
    double PixelY = 0.0;
    double RealX = 0.0;
    double RealY = 0.0;
    double RealZ = 0.0;

    TImgPoint() : TImageElement("Point") {}
    TImgPoint(const TImgPoint&) = default;
    TImgPoint& operator=(const TImgPoint&) = default;

    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    std::unique_ptr<TImageElement> Create() const override;

    TImgPoint operator+(const TImgPoint& other) const;
    // Whether the real (machine) position is finite.
    bool HasFiniteReal() const { return std::isfinite(RealX) && std::isfinite(RealY); }
    // Division by zero (or NaN) gives the zero point rather than infinities.
    TImgPoint operator/(double divisor) const;
    // Same machine position; pixels and height are not compared.
    bool operator==(const TImgPoint& other) const;
};

class TImgLine : public TImageElement {
public:
    TImgPoint StartPoint;
    TImgPoint EndPoint;
    TImgPoint MiddlePoint;
    double Length = 0.0;
    double MeanDistance = 0.0;
    double MaxDistance = 0.0;
    double MinDistance = 0.0;

    TImgLine() : TImageElement("Line") {}
    TImgLine(const TImgLine&) = default;
    TImgLine& operator=(const TImgLine&) = default;

    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    std::unique_ptr<TImageElement> Create() const override;
};

class TImgCircle : public TImageElement {
public:
    TImgPoint Center;
    double Radius = 0.0;
    double Diameter = 0.0;
    double Area = 0.0;
    double MaxRadius = 0.0;
    double MinRadius = 0.0;
    double Deviation = 0.0;
    double PixelRadius = 0.0;

    TImgCircle() : TImageElement("Circle") {}
    TImgCircle(const TImgCircle&) = default;
    TImgCircle& operator=(const TImgCircle&) = default;

    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    std::unique_ptr<TImageElement> Create() const override;
};

class TImgArc : public TImageElement {
public:
    TImgPoint Center;
    std::array<TImgPoint, 3> ArcPoints;
    double Radius = 0.0;
    double Diameter = 0.0;
    double ArcLength = 0.0;
    double PixelRadius = 0.0;
    double FirstPointAngle = 0.0;  // degrees
    double SecondPointAngle = 0.0; // degrees
    double ArcAngle = 0.0;         // degrees

    TImgArc() : TImageElement("Arc") {}
    TImgArc(const TImgArc&) = default;
    TImgArc& operator=(const TImgArc&) = default;

    std::unique_ptr<TImageElement> Create() const override;
};

class TImgEllipse : public TImageElement {
public:
    TImgPoint Center;
    TImgPoint FitCenter;
    // Ends of the MA axis (+ end first), then of the MB axis (+ end first).
    std::array<TImgPoint, 4> AxisPoints;
    double Area = 0.0;
    double MA = 0.0;
    double MB = 0.0;
    double FocalDistance = 0.0;
    double Angle = 0.0; // radians
    double PixelMA = 0.0;
    double PixelMB = 0.0;
    double PixelFocalDistance = 0.0;

    TImgEllipse() : TImageElement("Ellipse") {}
    TImgEllipse(const TImgEllipse&) = default;
    TImgEllipse& operator=(const TImgEllipse&) = default;

    std::unique_ptr<TImageElement> Create() const override;
};

class TImgPointGroup : public TImageElement {
public:
    std::vector<TImgPoint> Points;

    TImgPointGroup() : TImageElement("PointGroup") {}
    TImgPointGroup(const TImgPointGroup&) = default;
    TImgPointGroup& operator=(const TImgPointGroup&) = default;

    void Write(std::ostream& out) const override;
    // Appends the points read behind those already held; a count of 0 or less reads none.
    void Read(std::istream& in) override;
    std::unique_ptr<TImageElement> Create() const override;
};

class TImgBSpline : public TImageElement {
public:
    std::vector<TImgPoint> InputPoints;
    std::vector<TImgPoint> CurvePoints;
    // The control net and its knots, and the end tangents (zero when not given), as a drawing
    // exchanged with CAD programs carries them.
    std::vector<TImgPoint> ControlPoints;
    std::vector<double> Knots;
    TImgPoint StartTangent;
    TImgPoint EndTangent;

    TImgBSpline() : TImageElement("BSpline") {}
    TImgBSpline(const TImgBSpline&) = default;
    TImgBSpline& operator=(const TImgBSpline&) = default;

    std::unique_ptr<TImageElement> Create() const override;
};

class TImgRegressionLine : public TImageElement {
public:
    TImgLine Line;
    std::vector<TImgPoint> InputPoints;
    double MaxShift = 0.0;
    double MinShift = 0.0;
    double AverageShift = 0.0;

    TImgRegressionLine() : TImageElement("RegressionLine") {}
    TImgRegressionLine(const TImgRegressionLine&) = default;
    TImgRegressionLine& operator=(const TImgRegressionLine&) = default;

    std::unique_ptr<TImageElement> Create() const override;
};

class TImgRect : public TImageElement {
public:
    // Points 1 and 2 on the first side, then one on each of the other three sides in turn.
    std::array<TImgPoint, 5> InputPoints;
    // Corner n where side n meets side n + 1 (corner 4: fourth and first).
    std::array<TImgPoint, 4> Corners;
    // Same unit as the points: pixels or millimetres, converted with them by the calibration.
    double Height = 0.0;
    double Width = 0.0;

    TImgRect() : TImageElement("Rectangle") {}
    TImgRect(const TImgRect&) = default;
    TImgRect& operator=(const TImgRect&) = default;

    std::unique_ptr<TImageElement> Create() const override;
};
