/*
 * Gives the shared rules of the element base class the smallest thing to act on. The drawing
 * methods first check the canvas, then set the pen, then stroke at the pixel position; Draw alone
 * also asks whether the mark lies in the image. The pixel and global positions are separate
 * fields, so after changing one a test must call the matching conversion to bring the other and
 * its box up to date. Local coordinates, rotation, indexing and tolerance evaluation do nothing
 * here.
 */
#pragma once
// A small element for tests of the element contract: one point drawn as a short stroke, with one
// tolerance record and the shared label, tree and result-table rules. It counts its live
// instances.

#include "element.h"

#include <memory>
#include <string>

class TTestMark : public TElement {
public:
    int PixelX = 0;
    int PixelY = 0;
    double GlobalX = 0.0;
    double GlobalY = 0.0;
    TStandardValue_Tolerance Record;

    // Marks alive now, so a test can tell that an owner deleted what it held.
    static inline int Alive = 0;

    TTestMark() {
        Color = clRed;
        ++Alive;
    }
    // Written by hand because a generated copy constructor would not raise Alive, and the count
    // would fall below the truth once copies are destroyed.
    TTestMark(const TTestMark& other)
        : TElement(other), PixelX(other.PixelX), PixelY(other.PixelY), GlobalX(other.GlobalX),
          GlobalY(other.GlobalY), Record(other.Record) {
        ++Alive;
    }
    // Assignment neither creates nor ends an instance, so the count needs no change.
    TTestMark& operator=(const TTestMark&) = default;
    ~TTestMark() override { --Alive; }

    void Draw(TCanvas* canvas) override {
        if (!CheckCanvas(canvas)) return;
        ApplyPen(canvas);
        if (IsInImage()) Stroke(canvas);
    }
    // The second canvas is optional; a null one ends the call after the first stroke.
    void DrawDual(TCanvas* first, TCanvas* second) override {
        if (!CheckCanvas(first)) return;
        ApplyPen(first);
        Stroke(first);
        if (!second) return;
        ApplyPen(second, clBlack, PenWidth);
        Stroke(second);
    }
    void DrawColored(TCanvas* canvas, TColor color, int width) override {
        if (!CheckCanvas(canvas)) return;
        ApplyPen(canvas, color, width);
        Stroke(canvas);
    }
    std::unique_ptr<TElement> Create() const override { return std::make_unique<TTestMark>(); }
    std::string GetName() const override { return "TestMark"; }
    // One pick completes the mark. Only the pixel position is stored, so the global one stays old
    // until PixelToGlobal runs, and the caller's pick counter returns to 0.
    bool InputPoint(int pixelX, int pixelY, TGeometricSet*, TCalibrate*) override {
        PixelX = pixelX;
        PixelY = pixelY;
        PointsTaken = 0;
        return true;
    }
    void PixelToGlobal(TGrid*) override {
        GlobalX = PixelX * PixelSize;
        // Pixel Y grows downwards and global Y upwards, hence the sign: at a PixelSize of 0.25,
        // pixel (40, 80) becomes (10, -20).
        GlobalY = -PixelY * PixelSize;
        UpdateRealBox();
    }
    void GlobalToPixelRaw(TGrid*) override {
        // Guards the divisions below; with a PixelSize near zero the old pixels and box stay.
        if (PixelSize < Epsilon) return;
        // The cast cuts towards zero: 0.99 / 0.25 = 3.96 gives 3, and -0.99 gives -3.
        PixelX = static_cast<int>(GlobalX / PixelSize);
        PixelY = static_cast<int>(-GlobalY / PixelSize);
        UpdatePixelBox();
    }
    // The real box is not refreshed here, so UpdateRealBox has to follow if it is needed.
    void ToInch() override { GlobalX = MillimetresToInches(GlobalX), GlobalY = MillimetresToInches(GlobalY); }
    void ToMillimetre() override {
        GlobalX = InchesToMillimetres(GlobalX), GlobalY = InchesToMillimetres(GlobalY);
    }
    void DrawNumber(TCanvas* canvas, int index) override { DrawNumberAt(canvas, PixelX, PixelY, index); }
    void AddTreeNode(TCanvas* canvas, TTreeView*, TTreeView* second, std::vector<TTreeNode*>& nodes,
                     int index) override {
        IndexPoints();
        DrawNumber(canvas, index);
        AddElementNode(second, nodes, index, "Mark ", 1);
    }
    void FillResultGrid(TGrid* grid, TStringGrid* table, TControl* caption, int index,
                        const OutputQuantityFlags& flags) override {
        GlobalToLocal(grid);
        SetResultRows(table, flags, 0, 3);
        SetResultCaption(caption, index, "Mark ");
        SetResultRow(table, 1, " X ", GlobalX, Record);
    }
    void GlobalToLocal(TGrid*) override {}
    void ForEachRecord(const TRecordVisitor&) override {}
    void EvaluateTolerances(const std::vector<std::unique_ptr<TElement>>&) override {}
    bool HitTest(const TPoint2D&, TPoint2D&) const override { return false; }
    void UpdateRealBox() override { RealBox = {GlobalX, GlobalY, GlobalX, GlobalY}; }
    void UpdatePixelBox() override { PixelBox = {PixelX, PixelY, PixelX, PixelY}; }
    void GlobalToPixel(TGrid* grid) override { GlobalToPixelRaw(grid); }
    void IndexPoints() override {}
    void LocalToGlobal(TGrid*) override {}
    void Translate(double dx, double dy) override { GlobalX += dx, GlobalY += dy; }
    void Rotate(double) override {}
    void RotateToGlobal(TGrid* grid, double angle) override {
        Rotate(angle);
        LocalToGlobal(grid);
    }

private:
    void Stroke(TCanvas* canvas) {
        // Where LineTo leaves out its end pixel, as in Windows GDI, this covers nine pixels
        // centred on the mark.
        canvas->MoveTo(PixelX - 4, PixelY);
        canvas->LineTo(PixelX + 5, PixelY);
    }
};
