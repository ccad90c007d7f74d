/*
 * Checks how the window's settings move between an INI file and the objects that use them. A run
 * over one file reads it into a set of targets when it is built; closing opens the file again,
 * writes the targets into it, saves it and hands back the text. The round-trip table compares both
 * ends, memory after the start and text after the close, and then starts once more from the saved
 * file. The file on disk is the only state that passes between runs, so a test must put it in
 * place before it builds a run.
 */
#include "appsettings.h"

#include "autoinspection.h"
#include "calibrate.h"
#include "cnc.h"
#include "crossaxis.h"
#include "filechoice.h"
#include "inifile.h"
#include "measureui.h"
#include "readonlyfolder.h"
#include "services.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "startuptest.h"

#include <fstream>
#include <functional>
#include <locale>
#include <sstream>

namespace {

// Owns every object the settings are read into, so each run starts from freshly constructed ones
// and two runs in one test share nothing in memory.
struct Targets {
    TAutoInspection document;
    TMeasureUI measureUI;
    TCNC cnc;
    TCalibrate calibrate;
    TCrossAxis crossAxis;
    TWindowSettings window;

    // The result points at this object's own members, so it may be used only while this object
    // lives. The window settings are not among them and are passed separately.
    TAppSettingsTargets Pointers() { return {&document, &measureUI, &cnc, &calibrate, &crossAxis}; }
};

// Binary mode keeps "\n" as a single byte on every platform, which the byte-for-byte checks need.
// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller reads it.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The window's creation and close over one settings file: read at start, an optional change
// during the run, written and saved at close.
struct SettingsRun {
    std::filesystem::path file;
    Targets targets;

    explicit SettingsRun(std::filesystem::path f) : file(std::move(f)) {
        const tavro::TIniFile ini(file);
        ReadStartSettings(ini, targets.document, targets.window);
        ReadSettings(ini, targets.Pointers(), targets.window);
    }
    // Opens the file afresh instead of keeping the object from the start, so what gets saved is
    // the current content of the disk plus whatever WriteSettings changes. The save is checked
    // with EXPECT because ASSERT can't be used in a function that returns a value.
    std::string Close() {
        tavro::TIniFile ini(file);
        WriteSettings(ini, targets.Pointers(), targets.window);
        EXPECT_TRUE(SaveSettingsFile(ini));
        return ReadText(file);
    }
};

class AppSettings : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so its own empty folder. Cases looped over inside
    // one test share that folder and must reset the file themselves.
    QTemporaryDir folder;
    std::filesystem::path File() const { return std::filesystem::path(folder.path().toStdString()) / "TAVRO.INI"; }
};

TEST_F(AppSettings, WithoutAFileTheWindowStartsAtItsDefaults) {
    // Nothing has written the file yet, so this run opens a path that doesn't exist. It is never
    // closed, so nothing is saved either.
    SettingsRun run(File());
    const TWindowSettings& w = run.targets.window;
    EXPECT_EQ(w.Left, 4);
    EXPECT_EQ(w.Top, 4);
    EXPECT_EQ(w.Width, 1020);
    EXPECT_EQ(w.Height, 740);
    EXPECT_EQ(w.IniLanguage, 0);
    EXPECT_EQ(w.InimmDROdigit, 3);
    EXPECT_EQ(w.IniInDROdigit, 4);
    EXPECT_EQ(w.TimerInterval, 150);
    const TCrossAxis& cross = run.targets.crossAxis;
    EXPECT_FALSE(cross.bCrossAxisShow);
    EXPECT_FALSE(cross.bAutoDetective);
    EXPECT_FALSE(cross.bVirtual);
    EXPECT_FALSE(cross.bScaleShow);
    EXPECT_EQ(run.targets.measureUI.VsDist, 20.0);
    EXPECT_FALSE(run.targets.calibrate.bLenCenter);
}

// A comma as the decimal separator wherever the process's locale is asked.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(AppSettings, RoundTripsKeepWhatTheFileAndTheRunSay) {
    // One row of the table. A null function skips its step. The last one also gets the targets, so
    // it can check what closing changed in memory as well as in the text.
    struct Case {
        const char* name;
        std::string file; // the file at start
        std::function<void(Targets&)> read;   // checks after the start
        std::function<void(Targets&)> change; // during the run
        std::function<void(const std::string&, Targets&)> closed; // the file after closing
    };
    // Claims eleven sections but gives pulses only for 0 and 1, so a ZoomPulse2 in the closed file
    // could only have come from the program.
    const std::string zoom11 = "[ZoomCalibration]\nbLenCenter=1\nLenCenterU=300\nLenCenterV=200\nRc=0.5\n"
                               "bMotorized=1\nNumOfZoom=11\nZoomPulse0=2.9\nZoomPulse1=-2.9\nRatio0=1.5\n";
    const Case cases[] = {
        {"eleven zoom sections switch motorised zoom off and the file keeps 11", zoom11,
         [](Targets& t) {
             EXPECT_FALSE(t.calibrate.bMotorized);
             EXPECT_EQ(t.calibrate.NumOfZoom, 11);
             // Pulses are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2, where rounding down
             // would give -3.
             EXPECT_EQ(t.calibrate.Zoom[0].ZoomPulse, 2);
             EXPECT_EQ(t.calibrate.Zoom[1].ZoomPulse, -2);
             EXPECT_EQ(t.calibrate.Zoom[0].Ratio, 1.5);
             EXPECT_EQ(t.measureUI.Measure.GetLensCentre(), std::make_pair(300, 200));
         },
         nullptr,
         [](const std::string& text, Targets&) {
             EXPECT_NE(text.find("NumOfZoom=11\n"), std::string::npos);
             // Memory holds 2 by now, so the 2.9 still in the file shows that the zoom pairs were
             // not written back while motorised zoom is off.
             EXPECT_NE(text.find("ZoomPulse0=2.9\n"), std::string::npos);
             EXPECT_EQ(text.find("ZoomPulse2"), std::string::npos);
         }},
        {"motorised zoom on writes NumOfZoom and twelve pairs", "",
         nullptr,
         [](Targets& t) {
             t.calibrate.bLenCenter = true;
             t.calibrate.bMotorized = true;
             t.calibrate.NumOfZoom = 5;
             t.calibrate.Rc = 0.25;
             // Index 11 is the last of the twelve pairs, well past the count of 5 set above. Its
             // presence in the file shows that the number of pairs written doesn't follow
             // NumOfZoom.
             t.calibrate.Zoom[11] = {2000, 11.5};
         },
         [](const std::string& text, Targets& t) {
             EXPECT_NE(text.find("NumOfZoom=5\n"), std::string::npos);
             EXPECT_NE(text.find("Rc=0.25\n"), std::string::npos);
             EXPECT_NE(text.find("bMotorized=1\n"), std::string::npos);
             EXPECT_NE(text.find("ZoomPulse11=2000\nRatio11=11.5\n"), std::string::npos);
             EXPECT_NE(text.find("ZoomPulse0=0\nRatio0=0\n"), std::string::npos);
             // Closing leaves 12 in memory although the file received 5, so the count has to be
             // written before it is raised.
             EXPECT_EQ(t.calibrate.NumOfZoom, 12);
         }},
        {"a saved method of 1.7 reads as 1, an unknown one as linear",
         "[SpeedCalibrate2]\nCalibrateMethod=1.7\nCoeffLinearMatrix3=0.125\n[SpeedCalibrate4]\nCalibrateMethod=9\n",
         [](Targets& t) {
             EXPECT_EQ(t.calibrate.SpeedCalibrate[2].CalibrateMethod, 1);
             // The key's number is the row: CoeffLinearMatrix3 lands in row 3, column 0.
             EXPECT_EQ(t.calibrate.SpeedCalibrate[2].CoeffLinearMatrix(3, 0), 0.125);
             EXPECT_EQ(t.calibrate.SpeedCalibrate[4].CalibrateMethod, 0);
         },
         nullptr,
         [](const std::string& text, Targets&) {
             // The close stores the value as it was read, so the 1.7 in the file is replaced by 1.
             EXPECT_NE(text.find("[SpeedCalibrate2]\nCalibrateMethod=1\n"), std::string::npos);
         }},
        {"the reference point comes back from its own keys", "",
         nullptr,
         [](Targets& t) {
             // The closing check sees only the text; the comparison after the next start, at the
             // end of the loop, proves that 10 and 20 are read back.
             t.calibrate.InitialPoint.RealX = 10;
             t.calibrate.InitialPoint.RealY = 20;
         },
         [](const std::string& text, Targets&) {
             EXPECT_NE(text.find("InitialPointX=10\nInitialPointY=20\n"), std::string::npos);
         }},
        {"keys the window never writes stay as the operator set them",
         "[MainForm]\nTimerInterval=40\nMachinetype=3\nbLoadImgeFile=1\n",
         [](Targets& t) {
             EXPECT_EQ(t.window.TimerInterval, 40);
             EXPECT_EQ(t.cnc.MachineType, 3);
             EXPECT_TRUE(t.window.bLoadImgeFile);
         },
         [](Targets& t) {
             // Moves all three away from the file's values. If closing wrote them, 40, 3 and 1
             // would turn into 150, 0 and 0.
             t.window.TimerInterval = 150;
             t.cnc.MachineType = 0;
             t.window.bLoadImgeFile = false;
         },
         [](const std::string& text, Targets&) {
             EXPECT_NE(text.find("TimerInterval=40\nMachinetype=3\nbLoadImgeFile=1\n"), std::string::npos);
         }},
        {"a lens centre switched off at close leaves the file's 1",
         "[ZoomCalibration]\nbLenCenter=1\nLenCenterU=12.5\n",
         [](Targets& t) { EXPECT_EQ(t.calibrate.LenCenter.PixelX, 12.5); },
         [](Targets& t) { t.calibrate.bLenCenter = false; },
         [](const std::string& text, Targets&) {
             // Switching off is not written: memory says false at the close, yet the file keeps 1
             // and the centre's 12.5 for the next start.
             EXPECT_NE(text.find("bLenCenter=1\nLenCenterU=12.5\n"), std::string::npos);
         }},
        {"a comma-decimal locale still writes a point", "",
         nullptr,
         [](Targets& t) {
             t.measureUI.VsDist = 0.5;
             // The new locale takes ownership of the facet. It is global from here until the
             // closing check, so the whole of Close runs under it.
             std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
         },
         [](const std::string& text, Targets&) {
             // Restored before anything is checked, so the next start and the remaining cases run
             // under the classic locale again.
             std::locale::global(std::locale::classic());
             EXPECT_NE(text.find("VsDist=0.5\n"), std::string::npos);
         }},
        {"lines the program does not know stay byte for byte",
         "; operator's note\n[MainForm]\nTop=7\nOwnKey = kept as is \n[Other]\nx=1,5\n",
         [](Targets& t) { EXPECT_EQ(t.window.Top, 7); },
         nullptr,
         [](const std::string& text, Targets&) {
             // Searching backwards from position 0 can match only at the very start, so this means
             // "begins with". It stops before Top, a key the program does know.
             EXPECT_EQ(text.rfind("; operator's note\n[MainForm]\n", 0), 0u);
             EXPECT_NE(text.find("OwnKey = kept as is \n"), std::string::npos);
             EXPECT_NE(text.find("[Other]\nx=1,5\n"), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its file in the shared folder; without this, a case with no
        // starting file would read it.
        std::filesystem::remove(File());
        // An empty string means no file at all, not a file of length zero.
        if (!c.file.empty()) WriteText(File(), c.file);
        SettingsRun run(File());
        if (c.read) c.read(run.targets);
        if (c.change) c.change(run.targets);
        const std::string text = run.Close();
        if (c.closed) c.closed(text, run.targets);
        // The next start reads what the close wrote.
        SettingsRun next(File());
        // Compared for every case, though the values differ from a fresh object's mainly where a
        // case sets them, such as 10 and 20 for the reference point or 0.5 for VsDist.
        EXPECT_EQ(next.targets.calibrate.InitialPoint.RealX, run.targets.calibrate.InitialPoint.RealX);
        EXPECT_EQ(next.targets.calibrate.InitialPoint.RealY, run.targets.calibrate.InitialPoint.RealY);
        EXPECT_EQ(next.targets.measureUI.VsDist, run.targets.measureUI.VsDist);
    }
}

TEST_F(AppSettings, ASettingsFileThatCannotBeSavedIsToldOnceByName) {
    WriteText(File(), "[MainForm]\nTop=9\n");
    // Locked only after the file is written, since the test needs an existing file that can't be
    // replaced.
    ReadOnlyFolder locked(File().parent_path());
    if (!locked.Set()) GTEST_SKIP() << "the file system cannot lock the folder";
    SettingsRun run(File());
    run.targets.window.Top = 100;
    // Has to exist before the save, so that the message lands in its list instead of being shown.
    tavro::MessageBoxRecorder boxes;
    tavro::TIniFile ini(run.file);
    WriteSettings(ini, run.targets.Pointers(), run.targets.window);
    EXPECT_FALSE(SaveSettingsFile(ini));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find(File().string()), std::string::npos);
    // The 100 set in memory never reached the disk, and the failed save left the old content
    // whole.
    EXPECT_EQ(ReadText(File()), "[MainForm]\nTop=9\n");
}

// The file dialogs' folders go into the file while it is kept there, one key per kind of file,
// and only a folder that reads back as it was chosen: a line break would write a line of its own.
TEST_F(AppSettings, EachKindOfFileKeepsTheFolderLastChosenForItWhereItReadsBack) {
    // Where the two columns differ, the chosen folder must be refused and the one already in the
    // file stays.
    const struct {
        const char* folder;
        const char* kept; // what the next start reads back
    } cases[] = {
        {"/lab/parts", "/lab/parts"},    {"/lab/零件 2024", "/lab/零件 2024"},
        {"/lab/a=b;c", "/lab/a=b;c"},    {"/lab/parts\n[MainForm]\nTop=0", "/lab/earlier"},
        {"/lab/parts ", "/lab/earlier"}, {"/lab/parts\r", "/lab/earlier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        WriteText(File(), "[FileFolders]\nkdp=/lab/earlier\n");
        {
            // This scope ends before the file is read again, so the check below sees only what was
            // saved to disk.
            tavro::TIniFile ini(File());
            const TFileFoldersKept kept(ini);
            const std::string filter = "Project File(*.kdp)|*.kdp|All Files(*.*)|*.*";
            tavro::FileChoiceRecorder files;
            // The answer is a whole path; only its folder part is expected under the key.
            files.Answer(std::string(c.folder) + "/plate.kdp");
            ASSERT_TRUE(tavro::ChooseFile(tavro::FileChoiceKind::Save, filter));
            ASSERT_TRUE(SaveSettingsFile(ini));
        }
        const tavro::TIniFile next(File());
        EXPECT_EQ(ReadFileFolder(next, "*.kdp"), c.kept);
        EXPECT_TRUE(next.ForeignLines().empty());
        // The folder with line breaks carries "[MainForm]" and "Top=0"; written as it is, it would
        // show up here as a real key.
        EXPECT_FALSE(next.ValueExists("MainForm", "Top"));
    }
    // Another kind has a key of its own; a pattern that is no extension keeps its text as the key.
    tavro::TIniFile ini(File());
    WriteFileFolder(ini, "*.dxf", "/lab/drawings");
    WriteFileFolder(ini, "plate*", "/lab/plates");
    EXPECT_EQ(ini.ReadString(kFileFoldersSection, "dxf", ""), "/lab/drawings");
    // The file still holds the last case's content, whose folder was refused, so the kdp entry is
    // the earlier one and the two writes above left it alone.
    EXPECT_EQ(ReadFileFolder(ini, "*.kdp"), "/lab/earlier");
    EXPECT_EQ(ReadFileFolder(ini, "plate*"), "/lab/plates");
}

} // namespace
