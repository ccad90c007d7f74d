// The entries of the machine's device files and replies: the calibration file, the joystick's
// calibration and frames, the motion board's parameter file, the Galil controller's replies and
// the start-up routines that read the machine configuration.

#include "entries.h"
#include "support.h"

#include "calibrate.h"
#include "cnc.h"
#include "countercard.h"
#include "countercards.h"
#include "deviceio.h"
#include "dmc32control.h"
#include "files.h"
#include "galilmotioncard.h"
#include "inifile.h"
#include "joystick.h"
#include "kestin.h"
#include "lampmanager.h"
#include "machine.h"
#include "motionboard.h"
#include "motioncard.h"
#include "pause.h"
#include "registers.h"
#include "serialport.h"
#include "services.h"
#include "triggermanager.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavro::fuzz {
namespace {

namespace fs = std::filesystem;

// ---- calibration file

// Every value a calibration holds, exactly: what a refused file must leave as it was.
std::string CalibrationState(const TCalibrate& c) {
    std::ostringstream out;
    out.precision(17);
    out << int{c.CalibrateMethod} << ' ' << c.InitialPoint.RealX << ' ' << c.InitialPoint.RealY;
    for (const Matrix* m : {&c.CoeffLinear, &c.CoeffLinearMatrix, &c.InverCoeffLinearMatrix, &c.CoeffNonLinear,
                            &c.InverCoeffNonLinear})
        for (int i = 0; i < m->rows; ++i)
            out << ' ' << (*m)(i, 0);
    return out.str();
}

// A calibration of its own in every method, so a load that changes anything shows.
TCalibrate CalibrationRig() {
    TCalibrate c;
    int k = 0;
    for (Matrix* m : {&c.CoeffLinear, &c.CoeffLinearMatrix, &c.InverCoeffLinearMatrix, &c.CoeffNonLinear,
                      &c.InverCoeffNonLinear})
        for (int i = 0; i < m->rows; ++i)
            (*m)(i, 0) = 0.25 + 0.5 * ++k;
    c.CalibrateMethod = TCalibrate::MethodLinearMatrix;
    c.InitialPoint.RealX = 12.5;
    c.InitialPoint.RealY = -3.75;
    return c;
}

std::string CalibrationText(const TCalibrate& c) {
    std::ostringstream out;
    Check(c.WriteCalibration(out), "a calibration can be written");
    return out.str();
}

// ---- Galil replies

// The reply queries of the card: each names the command lines it sends (learnt once from the
// card itself) and what it promises of any reply.
struct GalilQuery {
    const char* name;
    void (*run)(TGalilMotionCard& card);
    // A reply that is no integer is reported once for each axis asked; the position reads keep
    // the last good position and only flag the failure.
    std::size_t mostReports = 0;
};

void CheckFinite(double value, const char* what) {
    Check(std::isfinite(value), what);
}

const std::vector<GalilQuery>& GalilQueries() {
    static const std::vector<GalilQuery> queries{
        {"stopped X", [](TGalilMotionCard& c) { c.IsAxisStopped(1); }, 1},
        {"stopped W", [](TGalilMotionCard& c) { c.IsAxisStopped(8); }, 1},
        {"all stopped", [](TGalilMotionCard& c) { c.IsAllStopped(); }, 4},
        {"position", [](TGalilMotionCard& c) { CheckFinite(c.GetPosition(1), "a position read is finite"); }},
        {"logical position", [](TGalilMotionCard& c) { c.ReadLogicalPosition(2); }},
        {"touch probe",
         [](TGalilMotionCard& c) {
             std::uint8_t pressed = 7;
             const bool read = c.ReadTouchProbe(&pressed);
             Check(read ? pressed == 1 : pressed == 0 || pressed == 7, "the probe reads pressed, free or nothing");
         }},
        {"latched position",
         [](TGalilMotionCard& c) {
             float x = 0, y = 0, z = 0;
             c.ReadLatchedPosition(&x, &y, &z);
             for (float v : {x, y, z})
                 CheckFinite(v, "a latched position is finite");
         }},
    };
    return queries;
}

// An integer and nothing else: blanks, one sign at most, digits, within 32 bits.
bool IsStrictInteger(const std::string& text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    if (i == text.size()) return false;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), std::int64_t{1} << 33);
    }
    const std::int64_t v = minus ? -magnitude : magnitude;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

struct GalilRig {
    GalilRig() {
        tavro::SetPauseHandler([](int) {});
        // The commands of each query, from a controller that answers for itself.
        for (const GalilQuery& query : GalilQueries()) {
            auto card = Open();
            tavro::vendor::dmc32::ClearRecords();
            query.run(*card);
            commands.push_back(tavro::vendor::dmc32::Commands());
        }
    }
    static std::unique_ptr<TGalilMotionCard> Open() {
        tavro::vendor::dmc32::Reset();
        tavro::vendor::dmc32::SetReadyPolls(0);
        auto card = std::make_unique<TGalilMotionCard>();
        card->ConfigFolder = ScratchFolder();
        Check(InstallGalilConfiguration(card->ConfigFolder) && card->Open(), "the simulated controller opens");
        return card;
    }
    std::vector<std::vector<std::string>> commands;
};

// ---- Kestin parameter file

// The simulated board the library finds and opens, on a machine of its own.
struct KestinRig {
    KestinRig() {
        board = std::make_shared<tavro::sim::MotionBoard>(machine, 0);
        id = tavro::sim::InstallMotionBoard(board);
    }
    ~KestinRig() {
        OrvaneMotDevClose(0);
        tavro::deviceio::Unregister(id);
    }
    KestinRig(const KestinRig&) = delete;
    KestinRig& operator=(const KestinRig&) = delete;
    std::shared_ptr<tavro::sim::ManualClock> clock = std::make_shared<tavro::sim::ManualClock>();
    tavro::sim::Machine machine{{}, clock};
    std::shared_ptr<tavro::sim::MotionBoard> board;
    tavro::deviceio::DeviceId id = 0;
};

// Opens board 0 on the parameter file as it stands, as a program starting afresh does (the
// library's tables as they are at start); its status.
KestinStatus OpenBoard() {
    tavro::kestin::ResetTablesForTests();
    std::uint16_t mask = 0;
    Check(OrvaneMotDevAvailable(&mask) == 0 && (mask & 1), "the simulated board is found");
    const KestinStatus status = OrvaneMotDevOpen(0);
    return status;
}

// ---- start-up

// Every serial port the configuration can name leads nowhere: the routines meet missing ports,
// never a device of the machine the fuzzer runs on.
void NoSerialPorts() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int n = 1; n <= 256; ++n)
        tavro::serial::SetDevicePath("COM" + std::to_string(n), "/nonexistent/tavro-fuzz-port");
    RegisterCounterCardMakers();
    SetExitHandler([](int) {});
}

} // namespace

void CalibrationFile(const std::uint8_t* data, std::size_t size) {
    const fs::path file = ScratchFile("calibration.clf");
    WriteFile(file, Bytes(data, size));
    TCalibrate calibration = CalibrationRig();
    const std::string before = CalibrationState(calibration);
    MessageBoxRecorder boxes;
    if (!calibration.LoadCalibrationFile(file.string())) {
        Check(CalibrationState(calibration) == before, "a refused calibration file changes nothing");
        Check(boxes.Calls().size() == 1, "a refused calibration file is reported once");
        return;
    }
    Check(boxes.Calls().empty(), "a good calibration file tells the operator nothing");
    const std::string written = CalibrationText(calibration);
    std::istringstream in(written);
    TCalibrate again = CalibrationRig();
    Check(again.ReadCalibration(in), "a written calibration reads again");
    Check(CalibrationText(again) == written, "write, read and write give the same calibration file");
}

void JoystickCalibration(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = ScratchFolder();
    WriteFile(folder / "JoyStick.sys", Bytes(data, size));
    TSorvikJoyStick joystick;
    joystick.LoadCalibration(folder);
    const double raws[] = {0, 1, 127, 127.5, 128, 254, 255, -1e9, 1e9, -32768, 32767};
    for (const TJoyAxisCalibration& axis : joystick.AxisCalibration)
        for (double raw : raws) {
            const float d = axis.Deflection(raw);
            Check(std::isfinite(d) && d >= -1 && d <= 1, "every deflection is finite and within -1..1");
            Check(axis.Usable() || d == 0, "an unusable axis never deflects");
        }
    // What the main program takes drives the stage only within the serial box's readings.
    if (CalibrationMisfit(joystick.AxisCalibration, 2).empty())
        for (const TJoyAxisCalibration& axis : joystick.AxisCalibration)
            Check(axis.Usable() && axis.Centre - axis.LowerSpan >= 0 && axis.Centre + axis.UpperSpan <= 255,
                  "a calibration the main program takes lies within the box's readings");
}

void JoystickFrames(const std::uint8_t* data, std::size_t size) {
    TxyzVector samples{{1, 2}, {3, 4}, {5, 6}};
    int count = -7;
    const bool found = ParseJoystickFrames(data, size, samples, count);
    Check(count == static_cast<int>(size / 4) - 1, "the count is the frames the queue held, less one");
    Check(samples.X.size() == samples.Y.size() && samples.Y.size() == samples.Z.size(),
          "every frame gives a reading of each axis");
    if (!found) return;
    Check(!samples.X.empty(), "frames found give readings");
    // Each frame takes four bytes and is confirmed by the header of the next.
    Check(samples.X.size() * 4 < size, "no more frames than the bytes hold");
    Check(static_cast<int>(samples.X.size()) <= count + 3, "no more frames than the count allows");
    for (const std::vector<int>* axis : {&samples.X, &samples.Y, &samples.Z})
        for (int v : *axis)
            Check(v >= 0 && v <= 255, "a reading is a byte of the frame");
}

void KestinParameters(const std::uint8_t* data, std::size_t size) {
    auto rig = std::make_unique<KestinRig>();
    const fs::path file = tavro::MachineFolder() / "Bandor.sys";
    WriteFile(file, Bytes(data, size));
    const KestinStatus status = OpenBoard();
    tavro::deviceio::ClearRequestLog();
    // A value the board cannot take is named by its own status; the board itself is never lost.
    Check(status == tavro::kestin::kOk ||
              (status >= tavro::kestin::kMultiplierHigh && status <= tavro::kestin::kTooFar),
          "any parameter file opens the board or names the value it cannot take");
    if (status != 0) return;
    Check(OrvaneMotSavePara(0) == 0, "the parameters of an opened board can be saved");
    const std::string saved = ReadWholeFile(file);
    // A board just powered on, as the program finds it at its next start.
    rig = std::make_unique<KestinRig>();
    Check(OpenBoard() == 0, "saved parameters open the board");
    Check(OrvaneMotSavePara(0) == 0 && ReadWholeFile(file) == saved,
          "open, save, open and save give the same parameter file");
    // What the board was asked is of no interest here; kept, it would grow with every input.
    tavro::deviceio::ClearRequestLog();
}

void GalilReplies(const std::uint8_t* data, std::size_t size) {
    static GalilRig rig;
    if (size == 0) return;
    const std::size_t pick = data[0] % GalilQueries().size();
    // The replies, one a line, in the order the controller gives them.
    std::vector<std::string> replies;
    std::string reply;
    for (std::size_t i = 1; i < size && replies.size() < 16; ++i) {
        if (data[i] == '\n') {
            replies.push_back(reply);
            reply.clear();
        } else {
            reply += static_cast<char>(data[i]);
        }
    }
    replies.push_back(reply);
    for (const std::string& text : replies) {
        std::int32_t expected = 0;
        const std::string line = text.substr(0, text.find('\r'));
        const bool strict = IsStrictInteger(line, expected);
        const auto value = TGalilMotionCard::StrictInteger(line);
        Check(value.has_value() == strict, "a reply is an integer exactly when it is blanks, a sign and digits");
        Check(!value || (*value == expected && TGalilMotionCard::LeadingInteger(line) == expected),
              "an integer reply reads the same strictly and laxly");
    }
    auto card = GalilRig::Open();
    for (const std::string& command : rig.commands[pick])
        tavro::vendor::dmc32::ScriptReplies(command, replies);
    MessageBoxRecorder boxes;
    GalilQueries()[pick].run(*card);
    const std::size_t mostReports = GalilQueries()[pick].mostReports;
    Check(mostReports == 0 || !card->StatusFailed || !boxes.Calls().empty(), "a failed reply is reported");
    Check(boxes.Calls().size() <= mostReports, "a failed reply is reported once an axis");
    card.reset();
    tavro::vendor::dmc32::Reset();
}

void StartUp(const std::uint8_t* data, std::size_t size) {
    NoSerialPorts();
    const fs::path folder = ScratchFolder();
    const fs::path file = folder / "TAVROPAR.ini";
    WriteFile(file, Bytes(data, size));
    MessageBoxRecorder boxes;
    const tavro::TIniFile config(file);

    const TCounterCardStart counter = CreateCounterCard(config, folder);
    Check(counter.Card || !boxes.Calls().empty(), "a configuration without a scale reader is reported");
    if (counter.Card) {
        const float resolution = counter.Card->DisplayResolution;
        Check(std::isfinite(resolution) && resolution > 0, "the scale reader's resolution is a positive number");
    }

    TCNC cnc;
    const std::unique_ptr<TMotionCard> card = CreateMotionCard(config, cnc);
    Check(cnc.Motorized == 0 || cnc.Motorized == 1, "the machine is manual or motorised");
    Check(card.get() == cnc.MotionCard, "the controller holds the card made");
    Check(!card || cnc.MotionCardType <= 2, "a card is made only for a type that names one");
    if (card) {
        for (int a = 0; a < 3; ++a)
            Check(std::isfinite(cnc.Pitch[a]) && cnc.Pitch[a] > 0, "every pitch is a positive number");
        for (int a = 0; a < 4; ++a)
            Check(std::isfinite(card->SoftLimitForwardHL[a]) && std::isfinite(card->SoftLimitReverseHL[a]),
                  "every soft limit is finite");
    }
    cnc.CounterCard = counter.Card.get();

    {
        const std::size_t shown = boxes.Calls().size();
        const TPedalStart pedal = StartPedal(config, cnc.Motorized != 0, nullptr, counter.Card.get());
        Check(!pedal.Foot || pedal.Manager, "a pedal port has its thread");
        Check(!pedal.Foot || boxes.Calls().size() == shown + 1, "a pedal port that is missing is reported");
    }
    {
        TJoyStick joystick;
        const std::size_t shown = boxes.Calls().size();
        StartJoystick(config, cnc, joystick, folder);
        Check(cnc.JoystickPresent == 0 || cnc.JoystickPresent == 1, "the joystick is there or not");
        Check(joystick.Type != 2 || !cnc.Motorized || (cnc.JoystickPresent == 0 && boxes.Calls().size() == shown + 1),
              "a joystick box that does not open is reported");
    }
    {
        TLampManager lamps;
        const std::size_t shown = boxes.Calls().size();
        StartLamps(config, lamps, cnc);
        cnc.Lamps = nullptr;
        const std::size_t configured = std::size_t{config.ReadBool("KERNEL", "QLEnable1", false)} +
                                       std::size_t{config.ReadBool("KERNEL", "QLEnable2", false)};
        // No port of the fuzzing process leads to a controller.
        Check(std::size_t{lamps.LedEnabled1} + std::size_t{lamps.LedEnabled2} == configured && boxes.Calls().size() == shown + configured,
              "a lamp controller that does not open is reported");
    }
    cnc.MotionCard = nullptr;
    cnc.CounterCard = nullptr;
}

} // namespace tavro::fuzz
