#pragma once
// How wide a text prints, so that the reports can give their columns the room their texts need.
// Widths are those of DejaVu Sans, the widest of the fonts an office program here draws a report
// in (a desktop without the office program's own fonts shows it in their place), with a Chinese
// character one em wide; in pixels at 96 dpi.

#include <string_view>

namespace tavro::office {

//
// wideEm: how wide a Chinese character counts, in ems of the font: 1 where the text is measured in
// pixels; more where the measure is the width of a digit of a narrower font (a spreadsheet's
// column width), against whose digits the Chinese font's characters stand wider.
double TextWidthPx(std::string_view utf8, double points, double wideEm = 1.0);
// The widest piece a line cannot be broken inside: a word, or a single Chinese character.
double LongestWordPx(std::string_view utf8, double points, double wideEm = 1.0);
// The lines the text takes when broken at blanks and between Chinese characters to fit widthPx
// (a word wider than that is broken between its letters); a line feed begins a line.
int WrappedLines(std::string_view utf8, double points, double widthPx, double wideEm = 1.0);
// The width of a digit, in pixels.
double DigitWidthPx(double points);
// The height of one such line, in points: Chinese fonts take more than the letters' own.
double LineHeightPt(double points);

} // namespace tavro::office
