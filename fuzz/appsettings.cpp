// The operator's settings file "TAVRO.INI" as the main window reads and writes it.
#include "entries.h"
#include "support.h"

#include "appsettings.h"
#include "autoinspection.h"
#include "calibrate.h"
#include "cnc.h"
#include "crossaxis.h"
#include "inifile.h"
#include "measureui.h"
#include "services.h"

#include <cmath>
#include <cstring>

namespace tavro::fuzz {

namespace {

// What the reads left in the objects, for comparing two reads.
struct ReadState {
    TAutoInspection document;
    TMeasureUI ui;
    TCNC cnc;
    TCalibrate calibrate;
    TCrossAxis cross;
    TWindowSettings window;

    // Both reads fill the same window, start settings first. The members above are fully
    // constructed before this body runs, so Targets() can already hand out their addresses.
    explicit ReadState(const std::filesystem::path& file) {
        const tavro::TIniFile ini(file);
        ReadStartSettings(ini, document, window);
        ReadSettings(ini, Targets(), window);
    }
    // Points into this object's own members, so the result must not outlive the object. The same
    // set serves the reads in the constructor and the write in AppSettings.
    TAppSettingsTargets Targets() { return {&document, &ui, &cnc, &calibrate, &cross}; }

    // Every read value, as text that tells doubles apart bit for bit.
    std::string Fingerprint() const {
        std::string text;
        // The sign and six decimals are there to be read; the raw bits decide. 1.0 becomes
        // "0:1.000000;4607182418800017408 ", while 0.1 and 0.10000000001 both print 0.100000 and
        // differ only in their bits. Text also lets NaNs with the same bits match, which == on
        // doubles would refuse.
        const auto add = [&text](double value) {
            text += std::to_string(std::signbit(value)) + ':' + std::to_string(value) + ';';
            std::uint64_t bits = 0;
            static_assert(sizeof bits == sizeof value);
            std::memcpy(&bits, &value, sizeof bits);
            text += std::to_string(bits) + ' ';
        };
        // Takes the first count rows of column 0, so count must not exceed the rows the matrix
        // has.
        const auto vector = [&add](const Matrix& m, int count) {
            for (int i = 0; i < count; ++i)
                add(m(i, 0));
        };
        add(document.MeasureFailureMethod);
        add(document.DeleteAllObjects);
        add(ui.VsDist);
        add(cnc.MachineType);
        for (int v : {window.IniLanguage, window.InimmDROdigit, window.IniInDROdigit, window.Top, window.Left,
                      window.Width, window.Height, window.TimerInterval, int(window.bLoadImgeFile)})
            add(v);
        for (bool b : window.bNTSCPAL)
            add(b);
        vector(calibrate.CoeffLinear, 6);
        vector(calibrate.CoeffLinearMatrix, 8);
        vector(calibrate.CoeffNonLinear, 12);
        vector(calibrate.InverCoeffLinearMatrix, 8);
        vector(calibrate.InverCoeffNonLinear, 12);
        add(calibrate.InitialPoint.RealX);
        add(calibrate.InitialPoint.RealY);
        for (const TCalibrateCoeff& set : calibrate.SpeedCalibrate) {
            add(set.CalibrateMethod);
            vector(set.CoeffLinear, 6);
            vector(set.CoeffLinearMatrix, 8);
            vector(set.CoeffNonLinear, 12);
            vector(set.InverCoeffLinearMatrix, 8);
            vector(set.InverCoeffNonLinear, 12);
        }
        for (double v : {double(calibrate.bLenCenter), calibrate.Rc, calibrate.LenCenter.PixelX,
                         calibrate.LenCenter.PixelY, double(calibrate.bMotorized)})
            add(v);
        // Zoom sections count only while motorised zoom is on; when it is off, differences in them
        // do not fail the comparison.
        if (calibrate.bMotorized) {
            add(calibrate.NumOfZoom);
            for (const TZoomSection& section : calibrate.Zoom) {
                add(section.ZoomPulse);
                add(section.Ratio);
            }
        }
        for (bool b : {cross.bCrossAxisShow, cross.bAutoDetective, cross.bVirtual, cross.bScaleShow})
            add(b);
        return text;
    }
};

} // namespace

// Makes the input the settings file, reads it into fresh objects, checks the ranges, writes the
// settings back over the same file and reads that into a second set of objects.
void AppSettings(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = ScratchFile("TAVRO.INI");
    WriteFile(file, Bytes(data, size));
    ReadState first(file);
    const TWindowSettings& w = first.window;
    Check(w.IniLanguage >= 0 && w.IniLanguage <= 2, "the language is one of the three tables");
    Check(w.InimmDROdigit >= 0 && w.InimmDROdigit <= 9 && w.IniInDROdigit >= 0 && w.IniInDROdigit <= 9,
          "the readout decimals are a small count");
    Check(w.TimerInterval > 0 && w.Width > 0 && w.Height > 0, "the timer and the window have a size");
    Check(std::isfinite(first.ui.VsDist), "the distance setting is finite");
    // An implication: with bMotorized off, NumOfZoom may hold anything.
    Check(!first.calibrate.bMotorized || first.calibrate.NumOfZoom == TCalibrate::ZoomSectionCount,
          "motorised zoom is on only with all twelve sections");
    for (const TCalibrateCoeff& set : first.calibrate.SpeedCalibrate)
        Check(set.CalibrateMethod <= TCalibrate::MethodLinear2, "every saved set has a known method");

    // What the close writes, the next start reads the same.
    {
        // Opened on the input file, so the write has to replace whatever odd values stand there.
        // The braces end ini before the second read opens the file.
        tavro::TIniFile ini(file);
        WriteSettings(ini, first.Targets(), first.window);
        MessageBoxRecorder boxes;
        Check(SaveSettingsFile(ini), "the settings file saves");
    }
    ReadState second(file);
    // Holds only if numbers are written with enough digits: a double that comes back one bit off
    // changes the fingerprint.
    Check(first.Fingerprint() == second.Fingerprint(), "a written file reads back the same settings");
}

} // namespace tavro::fuzz
