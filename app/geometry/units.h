#pragma once
// Millimetres and inches. An inch is exactly 25.4 mm, and every switch of units (the elements and
// their tolerances, the drawing, the readouts, the overlay's labels, the files) goes through this
// one rule. A value goes to inches by one division by 25.4, never by a product with a rounded
// reciprocal: the division is rounded once, so 25.4 mm is exactly 1 inch, 12.7 mm exactly 0.5
// inch, and a switch there and back gives the value back or, at worst, its neighbouring double.

// Millimetres per inch.
inline constexpr double InchToMillimetre = 25.4;

constexpr double MillimetresToInches(double millimetres) {
    return millimetres / InchToMillimetre;
}

constexpr double InchesToMillimetres(double inches) {
    return inches * InchToMillimetre;
}

// One direction of a unit switch, for the code that scales many values alike: a length takes it
// once, an area (Squared) twice.
class TUnitScale {
public:
    static constexpr TUnitScale ToInch() { return TUnitScale(true, 1); }
    static constexpr TUnitScale ToMillimetre() { return TUnitScale(false, 1); }
    static constexpr TUnitScale Switch(bool toInch) { return TUnitScale(toInch, 1); }

    constexpr TUnitScale Squared() const { return TUnitScale(toInch_, 2 * power_); }

    constexpr double operator()(double value) const {
        for (int i = 0; i < power_; ++i)
            value = toInch_ ? MillimetresToInches(value) : InchesToMillimetres(value);
        return value;
    }

private:
    constexpr TUnitScale(bool toInch, int power) : toInch_(toInch), power_(power) {}
    bool toInch_;
    int power_;
};
