// Access levels, the companion link, point-by-point measuring, the lamp and joystick controls.
#include "mainform.h"

#include "appwindows.h"
#include "countercard.h"
#include "instancelock.h"
#include "kdmessage.h"
#include "files.h"
#include "services.h"
#include "spcform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// ---- Access levels ----

// When a control is shown (or enabled) at a level: always, never, on a motorised machine only,
// on a manual machine only, or never touched.
enum class When { Yes, No, Motorised, Manual, Untouched, WithVisible };

struct Target {
    QAction* action = nullptr;
    QWidget* widget = nullptr;
};

struct LevelRow {
    const char* name;
    Target (*target)(TMainForm&);
    std::array<When, 3> visible; // levels 0, 1, 2; level 0 is the start-up state
    std::array<When, 3> enabled;
};

constexpr std::array<When, 3> kFollows{When::WithVisible, When::WithVisible, When::WithVisible};

#define ACTION(member) [](TMainForm& f) { return Target{f.member, nullptr}; }
#define WIDGET(member) [](TMainForm& f) { return Target{nullptr, f.member}; }

// Level 0 returns every control to its start-up state; level 1 takes back what only level 2
// shows, so each level sets the whole table.
const std::array<LevelRow, 24> kLevelRows{{
    {"C_LensCalibration", ACTION(C_LensCalibration), {When::No, When::Yes, When::Yes}, kFollows},
    {"G_OpticalCalibration", ACTION(G_OpticalCalibration), {When::No, When::Yes, When::Yes}, kFollows},
    {"C_OpticalCenterCalibration", ACTION(C_OpticalCenterCalibration), {When::No, When::Yes, When::Yes}, kFollows},
    {"C_TableSetup", ACTION(C_TableSetup), {When::Manual, When::Manual, When::Manual}, kFollows},
    {"C_RCalibration", ACTION(C_RCalibration), {When::Motorised, When::Motorised, When::Motorised}, kFollows},
    // The CNC options have no command: no level shows the item.
    {"C_CNCSetup", ACTION(C_CNCSetup), {When::No, When::No, When::No}, kFollows},
    {"cbZoom", WIDGET(cbZoom), {When::Motorised, When::Motorised, When::Yes}, kFollows},
    {"Windows", ACTION(Windows), {When::No, When::No, When::Yes}, kFollows},
    // Learning a part program is the engineer's; running it is every operator's.
    {"Btn_Learn", WIDGET(Btn_Learn), {When::No, When::No, When::Yes}, kFollows},
    {"PanelXYAF", WIDGET(PanelXYAF), {When::Motorised, When::Motorised, When::Yes}, kFollows},
    {"Btn_PanXY", WIDGET(Btn_PanXY), {When::Motorised, When::Motorised, When::Yes}, kFollows},
    {"Btn_PanZ", WIDGET(Btn_PanZ), {When::Motorised, When::Motorised, When::Yes}, kFollows},
    {"Btn_Focus", WIDGET(Btn_Focus), {When::Motorised, When::Motorised, When::Yes}, kFollows},
    {"Btn_Depth", WIDGET(Btn_Depth), {When::No, When::No, When::Yes}, kFollows},
    {"P_DepthMeasuring", ACTION(P_DepthMeasuring), {When::No, When::No, When::Yes}, {When::No, When::No, When::No}},
    {"Btn_Home", WIDGET(Btn_Home), {When::Untouched, When::Untouched, When::Untouched},
     {When::Manual, When::Manual, When::Yes}},
    // Enabled at level 2 but hidden, so its shortcut stays off too.
    {"AutoAction", ACTION(AutoAction), {When::No, When::No, When::No}, kFollows},
    {"LoadBmp", ACTION(LoadBmp), {When::No, When::No, When::Yes}, kFollows},
    {"Btn_bCall", WIDGET(Btn_bCall), {When::No, When::No, When::Yes}, kFollows},
    {"P_CallSwitch", ACTION(P_CallSwitch), {When::No, When::No, When::Yes}, kFollows},
    {"Btn_CMMPointPoint", WIDGET(Btn_CMMPointPoint), {When::No, When::No, When::Yes}, kFollows},
    {"PointToPontDist1", ACTION(PointToPontDist1), {When::No, When::No, When::Yes}, kFollows},
    {"Btn_SPChistogram", [](TMainForm&) { return Target{nullptr, SpcFm ? SpcFm->Btn_SPChistogram : nullptr}; },
     {When::No, When::No, When::Yes}, kFollows},
    {"Btn_DozevORSPC", [](TMainForm&) { return Target{nullptr, SpcFm ? SpcFm->Btn_DozevORSPC : nullptr}; },
     {When::No, When::No, When::Yes}, kFollows},
}};

#undef ACTION
#undef WIDGET

bool Holds(When when, bool motorised) {
    switch (when) {
    case When::Yes:
        return true;
    case When::Motorised:
        return motorised;
    case When::Manual:
        return !motorised;
    default:
        return false;
    }
}

void ApplyRow(const LevelRow& row, TMainForm& form, int level, bool motorised) {
    const Target target = row.target(form);
    const When visibleRule = row.visible[std::size_t(level)];
    const When enabledRule = row.enabled[std::size_t(level)];
    const bool touchesVisible = visibleRule != When::Untouched;
    // A control without a command may be shown, never enabled.
    const bool answers =
        form.HasCommand(target.action ? static_cast<QObject*>(target.action) : target.widget);
    const bool visible = Holds(visibleRule, motorised);
    // A hidden command is also disabled, so no shortcut reaches it.
    const bool enabled = answers && (enabledRule == When::WithVisible
                                         ? visible
                                         : Holds(enabledRule, motorised) && (!touchesVisible || visible));
    if (target.action) {
        if (touchesVisible) target.action->setVisible(visible);
        target.action->setEnabled(enabled);
    } else if (target.widget) {
        if (touchesVisible) target.widget->setVisible(visible);
        target.widget->setEnabled(enabled);
    }
}

// ---- Companion link ----

// The socket's name: the instance lock's user and folder digest under a name of its own.
QString CompanionSocketName() {
    const QString lockName = TInstanceLock::ServerName(tavro::MachineFolder());
    return TCompanionServer::SocketPath(QStringLiteral("TAVRO_DdeServerConv1-") + lockName.section('-', 1));
}

std::string ProgramFolderOfProcess() {
    const QString folder = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    if (folder.isEmpty()) return {};
    return folder.endsWith('/') ? folder.toStdString() : folder.toStdString() + '/';
}

bool StartDetached(const std::string& program, const QString& socketName, qint64* pid) {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kCompanionSocketVariable, socketName);
    process.setProcessEnvironment(environment);
    return process.startDetached(pid);
}

// ---- Point-by-point ----

// The message beep and the tone of the probe's signals.
constexpr int kSignalToneHz = 2000;
constexpr int kLongSignalMs = 500;
constexpr int kShortSignalMs = 100;
// Polls the input stays held before the long signal.
constexpr int kLongHoldPolls = 10;

void Signal(int ms) {
    tavro::PlaySystemSound(tavro::SystemSound::Default);
    tavro::Beep(kSignalToneHz, ms);
}

} // namespace

class TMainFormCompanionLink final : public TCompanionLink {
public:
    explicit TMainFormCompanionLink(TMainForm& form) : form_(form) {}
    void PublishDdeValues(const std::string& text, const std::string& item, const std::string& value) override {
        form_.PublishDdeValues(text, item, value);
    }

private:
    TMainForm& form_;
};

// ---- Access levels ----

void TMainForm::ApplyAccessLevel(int level) {
    const bool motorised = Cnc.Motorized != 0;
    for (const LevelRow& row : kLevelRows)
        ApplyRow(row, *this, level, motorised);
}

void TMainForm::HideEngineeringItems() {
    ApplyAccessLevel(0);
}

void TMainForm::ShowEngineeringItems() {
    ApplyAccessLevel(1);
}

void TMainForm::ShowAllEngineeringItems() {
    ApplyAccessLevel(2);
}

// ---- Companion link ----

bool TMainForm::CompanionProgramPath() {
    CompanionFolder = CompanionFolderOf(ProgramFolder);
    return !CompanionExecutable(CompanionFolder, ProgramFolder).empty();
}

void TMainForm::Dravin1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (!CompanionProgramPath()) return;
    if (CompanionServer && CompanionServer->Conversations() > 0) {
        // The companion started last, else whichever runs.
        if (!CompanionServer->Signal(CompanionPid)) CompanionServer->Signal(0);
        return;
    }
    // Not running: start it and signal it once it opens the conversation, within the wait.
    const std::string program = CompanionExecutable(CompanionFolder, ProgramFolder);
    qint64 pid = 0;
    if (!StartCompanion(program, &pid)) return;
    CompanionPid = pid;
    CompanionSignalPending = true;
    CompanionWait->start();
}

void TMainForm::DdeServerConv1Open() {
    const TKdMessage& table = MessageTable();
    SetCaption(table.Caption + (Cnc.Motorized ? table.MotorizedVersion : table.ManualVersion) + " Dravin connecting");
}

void TMainForm::DdeServerConv1Close() {
    const TKdMessage& table = MessageTable();
    SetCaption(table.Caption + (Cnc.Motorized ? table.MotorizedVersion : table.ManualVersion));
}

void TMainForm::CompanionConversationOpened(qint64 pid) {
    if (!CompanionSignalPending) return;
    // The signal goes to the started companion only.
    if (CompanionPid != 0 && pid != CompanionPid) return;
    CompanionSignalPending = false;
    CompanionWait->stop();
    CompanionServer->Signal(pid);
}

void TMainForm::PublishDdeValues(const std::string& text, const std::string& item, const std::string& value) {
    DdeValueLines = {text, item, value};
    DdeServerItemText = "LoadData";
    if (CompanionServer) CompanionServer->Advise(DdeValueLines);
}

// ---- Point-by-point ----

void TMainForm::Btn_CMMPointPointClick() {
    const bool wasOn = bCmmPointMode;
    // Point-by-point measuring starts over like every measuring command.
    ReleaseImageToolButtons();
    ReleaseElementButtons();
    EndCmmPointMode();
    bCmmFirstTaken = false;
    bCmmSecondTaken = false;
    // Without a counter card there is no input to watch.
    if (wasOn || !CounterCard) return;
    bCmmPointMode = true;
    Btn_CMMPointPoint->setChecked(true);
    StatusBar1->showMessage(QString::fromStdString(MessageTable().Text(9210)));
    CounterCard->ExternalReadEnable0();
    CmmPressHeld = false;
    CmmPollTimer->start();
}

void TMainForm::EndCmmPointMode() {
    bCmmPointMode = false;
    CmmPollTimer->stop();
    Btn_CMMPointPoint->setChecked(false);
    if (CounterCard) CounterCard->ExternalReadDisable0();
}

void TMainForm::PollCmmTrigger() {
    // The mode ends elsewhere (another command, the close) by clearing the flag.
    if (!bCmmPointMode || !CounterCard) {
        CmmPollTimer->stop();
        return;
    }
    bool active = false;
    if (!CounterCard->ExternalPinValue0(&active)) active = false;
    if (!active) {
        // A press shorter than the long hold gives its position at its release.
        if (CmmPressHeld && !CmmPressTaken) TakeCmmPress();
        CmmPressHeld = false;
        return;
    }
    if (!CmmPressHeld) {
        CmmPressHeld = true;
        CmmPressTaken = false;
        CmmHeldPolls = 0;
        return;
    }
    // One position per press: a held input gives the long signal once, then nothing more.
    if (!CmmPressTaken && ++CmmHeldPolls >= kLongHoldPolls) {
        Signal(kLongSignalMs);
        TakeCmmPress();
    }
}

void TMainForm::TakeCmmPress() {
    CmmPressTaken = true;
    Signal(kShortSignalMs);
    TImgPoint point;
    point.RealX = CounterCard->ReadLatched(0);
    point.RealY = CounterCard->ReadLatched(1);
    point.RealZ = CounterCard->ReadLatched(2);
    // The latch holds one press: armed again for the next.
    CounterCard->ExternalReadEnable0();
    TakeCmmPoint(point);
}

void TMainForm::TakeCmmPoint(TImgPoint point) {
    if (!bCmmFirstTaken) {
        CmmFirstPoint = point;
        bCmmFirstTaken = true;
    } else if (!bCmmSecondTaken) {
        CmmSecondPoint = point;
        bCmmSecondTaken = true;
    }
    if (!(bCmmFirstTaken && bCmmSecondTaken)) return;
    TDepth& depth = GeometricSet.WorkDepth;
    depth.StartPoint.GlobalX = CmmFirstPoint.RealX;
    depth.StartPoint.GlobalY = CmmFirstPoint.RealY;
    depth.FirstHeight = CmmFirstPoint.RealZ;
    depth.EndPoint.GlobalX = CmmSecondPoint.RealX;
    depth.EndPoint.GlobalY = CmmSecondPoint.RealY;
    depth.SecondHeight = CmmSecondPoint.RealZ;
    depth.UpdateDepth();
    depth.GlobalToPixel(&GeometricSet.Grid);
    depth.UpdateRealBox();
    std::unique_ptr<TElement> element = depth.Create();
    auto& added = static_cast<TDepth&>(*element);
    added = depth;
    if (GeometricSet.InchUnits) added.ToInch();
    GeometricSet.Elements.push_back(std::move(element));
    GeometricSet.ShowNewDepth();
    bCmmFirstTaken = false;
    bCmmSecondTaken = false;
}

// ---- Wiring ----

void TMainForm::ConnectAccessHandlers() {
    companionLink_ = std::make_shared<TMainFormCompanionLink>(*this);
    AutoInspection.DdeLink = companionLink_.get();
    ProgramFolder = ProgramFolderOfProcess();
    StartCompanion = [](const std::string& program, qint64* pid) {
        return StartDetached(program, CompanionSocketName(), pid);
    };
    CompanionWait = new QTimer(this);
    CompanionWait->setSingleShot(true);
    CompanionWait->setInterval(CompanionStartWaitMs);
    connect(CompanionWait, &QTimer::timeout, this, [this] { CompanionSignalPending = false; });
    CompanionServer = std::make_unique<TCompanionServer>(CompanionSocketName());
    CompanionServer->OnOpen = [this] { DdeServerConv1Open(); };
    CompanionServer->OnClose = [this] { DdeServerConv1Close(); };
    CompanionServer->OnConversation = [this](qint64 pid) { CompanionConversationOpened(pid); };
    CompanionServer->Listen();

    CmmPollTimer = new QTimer(this);
    CmmPollTimer->setInterval(CmmPollStepMs);
    connect(CmmPollTimer, &QTimer::timeout, this, [this] { PollCmmTrigger(); });
}
