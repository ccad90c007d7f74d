// Part programs in the main window: learning and the step list, the program file, and the run
// with the window and the machine as its host.
#include "mainform.h"

#include "appwindows.h"
#include "countercard.h"
#include "filechoice.h"
#include "imagewidget.h"
#include "kdmessage.h"
#include "motioncard.h"
#include "programfile.h"
#include "programmessages.h"
#include "programrun.h"
#include "runningbackup.h"
#include "services.h"
#include "spcfile.h"
#include "spcform.h"
#include "triggermanager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

constexpr const char* kProgramFilter = "Part Program (*.tpp)|*.tpp";
constexpr const char* kProgramExtension = ".tpp";

void Tell(const std::string& text) {
    tavro::MessageBox(text, MessageTable().Caption, tavro::MsgButtons::Ok);
}

// The program's file text.
std::string ProgramFileText(const TProgramFile& program) {
    std::ostringstream text;
    WriteProgram(text, program);
    return text.str();
}

// What was taught, the one form a save and the steps of now are compared in: the steps' text
// without the unit's label (a unit switch changes no step) and without what a run judged of its
// part (deviations, verdicts), which the steps' elements take with their tolerances.
std::string StepsText(const std::vector<TAutoMethodInspection>& steps) {
    TProgramFile program;
    program.Steps = steps;
    for (TAutoMethodInspection& step : program.Steps)
        for (std::shared_ptr<TElement>* product : {&step.FirstProduct, &step.SecondProduct}) {
            if (!*product) continue;
            // Products are shared by every copy of a step: the document's stay as they are.
            *product = TAutoInspection::CopyElement(**product);
            if (!*product) continue;
            (*product)->ForEachRecord([](TStandardValue_Tolerance& record, TElement::TRecordDimension) {
                record.Deviation = 0;
                record.OutOfTolerance = false;
                record.Excess = 0;
            });
        }
    return ProgramFileText(program);
}

// The same elements, one for one, each still numbered by the step that made it (an element made
// since in a freed one's memory is numbered by no step of the run).
bool SamePart(const std::vector<std::pair<const TElement*, int>>& kept, const TResourceVector& elements) {
    if (kept.size() != elements.size()) return false;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].first != elements[i].get() || !elements[i] || elements[i]->Number != kept[i].second)
            return false;
    return true;
}

// The answer to Open Program: the program's file and its steps on the status line.
constexpr int kTextProgramOpened = 6456;
void TellProgramOpened(QStatusBar* bar, const std::string& file, std::size_t steps) {
    const std::string name = std::filesystem::path(file).filename().string();
    bar->showMessage(QString::fromStdString(ProgramText(kTextProgramOpened, name, steps)));
}

// Esc ends a run at once, wherever the focus is; it never reaches the window's Exit then.
class TRunStopKey : public QObject {
public:
    explicit TRunStopKey(TMainForm& form) : form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && form_.ProgramRunning()) {
            if (event->type() == QEvent::KeyPress) form_.StopProgramRun();
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm& form_;
};

} // namespace

// ---- The run's host: the window and the machine ----

class TMainFormRunHost : public TRunHost {
public:
    // How near (mm) the stage must stand to a drive's target for the drive to have arrived.
    static constexpr double kArrivalReach = 0.05;

    explicit TMainFormRunHost(TMainForm& form) : form_(form) {}

    bool Motorised() const override { return form_.Cnc.Motorized && form_.MotionCard; }

    void StagePosition(double& x, double& y, double& z) override {
        if (form_.CounterCard) {
            x = form_.CounterCard->GetPosition(0);
            y = form_.CounterCard->GetPosition(1);
            z = form_.CounterCard->GetPosition(2);
        } else {
            x = form_.Calibrate.StagePoint.RealX;
            y = form_.Calibrate.StagePoint.RealY;
            z = form_.Calibrate.StagePoint.RealZ;
        }
    }

    bool DriveTo(double x, double y, double z) override {
        // The move answers whether it arrived; the scales are asked too, so that a tool is never
        // played back where the stage is not, whatever moved it.
        bool there = form_.MoveStage(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        if (there) {
            double sx = 0, sy = 0, sz = 0;
            StagePosition(sx, sy, sz);
            there = std::hypot(sx - x, sy - y) <= kArrivalReach;
        }
        // A drive that did not get there (a travel end, a card's fault, its time limit) leaves
        // nothing moving.
        if (!there) form_.Motion.StopEveryMotion();
        return there;
    }

    bool SetZoomAndLights(const TAutoMethodInspection& step) override {
        TLampManager& lamps = form_.LampManager;
        std::array<std::uint8_t, 5> levels{};
        for (std::size_t i = 0; i < levels.size(); ++i) {
            lamps.SegmentLevel[i] = step.LampLevels[i];
            levels[i] = static_cast<std::uint8_t>(std::clamp(step.LampLevels[i], 0, 255));
        }
        lamps.SegmentMask = step.LampSegments;
        if (lamps.LedEnabled1 || lamps.LedEnabled2) lamps.SendSegments(step.LampSegments, levels);
        // The zoom motor of a motorised machine; a manual zoom stays where the operator set it.
        if (!Motorised() || step.ZoomSection.Ratio <= 0) return true;
        const std::int32_t target = step.ZoomSection.ZoomPulse;
        if (target != form_.Cnc.ZoomPosition) form_.Cnc.MoveZoom(target);
        // The zoom is believed where its axis stopped: anywhere else, the move did not arrive.
        return form_.Cnc.ZoomPosition == target;
    }

    std::uint64_t FramesShown() const override { return form_.LiveFramesShown; }

    void ViewSize(double& width, double& height) override {
        const TImage& live = form_.imageRawImage->Picture;
        const double scale = form_.Calibrate.LocalScale(live.Width() / 2.0, live.Height() / 2.0);
        width = scale * live.Width();
        height = scale * live.Height();
    }

    void BeginReplay(const TAutoMethodInspection& step) override {
        if (IsFrameCapture(step.Kind)) {
            form_.MeasureUI.Measure.PickedPoints.clear();
            form_.MeasureUI.ClickPoints.clear();
            return;
        }
        form_.MeasureUI.BeginReplay(step);
    }

    bool ReplayEvent(const TAutoMethodInspection& step, const TStepEvent& event, double x,
                     double y) override {
        if (!IsFrameCapture(step.Kind)) return form_.MeasureUI.ReplayEvent(event, x, y);
        int px = 0, py = 0;
        if (!PixelOf(x, y, px, py)) return false;
        if (event.Kind != TStepEvent::Press) return true;
        if (event.Button == mbLeft) {
            if (step.Kind == 1014)
                form_.AddManualClickPoint(px, py);
            else
                form_.PickFrameEdgePoint(px, py);
            return true;
        }
        if (event.Button == mbRight) form_.CaptureFrameElementAgain(step, px, py);
        return true;
    }

    void EndReplay(const TAutoMethodInspection& step) override {
        if (!IsFrameCapture(step.Kind)) form_.MeasureUI.EndReplay();
    }

    bool LocateCircle(double x, double y, double radius, double& foundX, double& foundY,
                      bool& whole) override {
        return form_.MeasureUI.LocateCircle(x, y, radius, foundX, foundY, whole);
    }

    void BuildPartFrame(int kind, int first, int second) override {
        form_.FundamentalElements = {first, second};
        form_.BuildFramePartSystem(kind);
    }

    void ShowGuidance(bool on, double dx, double dy, bool reached) override {
        TAutoInspection& document = form_.AutoInspection;
        document.ReplayA = on ? 1 : 0;
        document.ReplayOverlay = on ? 1 : 0;
        document.DirectionX = dx;
        document.DirectionY = dy;
        if (!reached) document.BlinkCounter = 0;
        document.ReplayBlink = on && reached ? 1 : 0;
        document.ReplayTargetReached = 0;
    }

    void ShowProgress(int step, int count, const std::string& text) override {
        form_.ShowRunProgress(step, count, text);
    }

    void RunEnded(const std::string& verdict, int shown) override { form_.ProgramRunEnded(verdict, shown); }

    bool PedalStarted() const override {
        return form_.PedalControls && (form_.PedalControls->ThreadOn() || form_.PedalControls->TimerOn());
    }

    static bool IsFrameCapture(int kind) {
        return kind == 1004 || kind == 1005 || kind == 1007 || kind == 1008 || kind == 1010 || kind == 1011 ||
               kind == 1013 || kind == 1014;
    }

private:
    // The live-image pixel that sees machine (x, y) with the stage where it stands now.
    bool PixelOf(double x, double y, int& px, int& py) {
        TImgPoint seen;
        seen.RealX = x;
        seen.RealY = y;
        double sx = 0, sy = 0, sz = 0;
        StagePosition(sx, sy, sz);
        TImgPoint stage;
        stage.RealX = sx;
        stage.RealY = sy;
        stage.RealZ = sz;
        form_.Calibrate.SetStagePoint(stage);
        form_.Calibrate.PointToImage(seen);
        if (!std::isfinite(seen.PixelX) || !std::isfinite(seen.PixelY)) return false;
        px = static_cast<int>(std::lround(seen.PixelX));
        py = static_cast<int>(std::lround(seen.PixelY));
        const TImage& live = form_.imageRawImage->Picture;
        return px >= 0 && py >= 0 && px < live.Width() && py < live.Height();
    }

    TMainForm& form_;
};

// ---- Wiring ----

void TMainForm::WireProgram() {
    GeometricSet.ImageSteps = &MeasureUI;
    MeasureUI.ReadLights = [this](std::int32_t(&levels)[5], std::uint8_t& segments) {
        for (std::size_t i = 0; i < LampManager.SegmentLevel.size(); ++i)
            levels[i] = LampManager.SegmentLevel[i];
        segments = LampManager.SegmentMask;
    };
    ListBox1Model.Changed = [this] {
        ++stepListChanges_;
        ShowStepList();
    };
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refillingStepList_ || row < 0) return;
        ListBox1Model.SetItemIndex(row);
        // The line is the current step only while the steps made exactly the part's elements.
        if (AutoInspection.CountStepElements(static_cast<int>(AutoInspection.Steps.size()) - 1, 0) ==
            static_cast<int>(GeometricSet.Elements.size()))
            AutoInspection.CurrentStep = row;
    });
    // A few lines of steps, so the element list and the result grid above keep their room.
    ListBox1->setMaximumHeight(ListBox1->fontMetrics().lineSpacing() * 7 + 2 * ListBox1->frameWidth());
    // The step list's menu acts on the line under the mouse.
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QListWidgetItem* item = ListBox1->itemAt(at)) ListBox1->setCurrentItem(item);
        PopupSteps->popup(ListBox1->mapToGlobal(at));
    });
    runHost_ = std::make_shared<TMainFormRunHost>(*this);
    ProgramRun = std::make_unique<TProgramRun>(AutoInspection, GeometricSet, *runHost_);
    runStopKey_ = new TRunStopKey(*this);
    runStopKey_->setParent(this);
    RunProgress = new QProgressBar(StatusBar1);
    RunProgress->setObjectName("RunProgress");
    RunProgress->setMaximumWidth(160);
    RunProgress->setTextVisible(true);
    RunProgress->hide();
    StatusBar1->addPermanentWidget(RunProgress);
    // A pedal press during a run is the operator's go, not a stage point.
    previousTaker_ =
        SetStagePointTaker([this](TMeasureUI& owner, int x, int y, TShiftState shift, TMouseButton button) {
            if (ProgramRunning()) {
                ProgramRun->Go();
                return;
            }
            owner.TakeStagePoint(x, y, shift, button);
        });
    // A run ends before the devices go, keeping what it measured.
    StopOnClose.push_back([this] { StopProgramRun(); });
    ShowLearning();
    ShowFailureMethod();
}

void TMainForm::UnwireProgram() {
    if (ProgramRun && ProgramRun->Active()) ProgramRun->Stop();
    SetStagePointTaker(previousTaker_);
    ListBox1Model.Changed = nullptr;
}

bool TMainForm::ProgramRunning() const {
    return ProgramRun && ProgramRun->Active();
}

// ---- Learning ----

void TMainForm::W_LearnClick() {
    const bool on = !(AutoInspection.Learning && AutoInspection.Mode == 1);
    if (on && ProgramRunning()) return;
    AutoInspection.Learning = on ? 1 : 0;
    AutoInspection.Mode = on ? 1 : 0;
    // What the tools were collecting belongs to no step.
    GeometricSet.PendingCommits.clear();
    GeometricSet.RecordStep.Reset();
    MeasureUI.Gesture.clear();
    ShowLearning();
}

void TMainForm::ShowLearning() {
    const bool on = AutoInspection.Learning && AutoInspection.Mode == 1;
    W_Learn->setChecked(on);
    Btn_Learn->setChecked(on);
    // The steps show beside the drawing while they are taught.
    ListBox1->setVisible(on);
    ShowStepList();
}

void TMainForm::ShowStepList() {
    refillingStepList_ = true;
    const std::vector<std::string>& lines = ListBox1Model.Lines();
    if (ListBox1->count() != static_cast<int>(lines.size())) {
        ListBox1->clear();
        for (const std::string& line : lines)
            ListBox1->addItem(QString::fromStdString(line));
    } else {
        for (int i = 0; i < ListBox1->count(); ++i)
            if (ListBox1->item(i)->text().toStdString() != lines[static_cast<std::size_t>(i)])
                ListBox1->item(i)->setText(QString::fromStdString(lines[static_cast<std::size_t>(i)]));
    }
    ListBox1->setCurrentRow(ListBox1Model.ItemIndex());
    if (ListBox1Model.ItemIndex() >= 0)
        ListBox1->scrollToItem(ListBox1->currentItem());
    else if (ListBox1->count() > 0)
        ListBox1->scrollToBottom();
    refillingStepList_ = false;
}

void TMainForm::StartNewProgram() {
    AutoInspection.ClearProgram();
    ProgramFileName.clear();
    ProgramSaved();
    programSpcRefused_ = false;
}

bool TMainForm::RefuseWhileLearning() {
    if (!(AutoInspection.Learning && AutoInspection.Mode == 1)) return false;
    Tell(ProgramText(kTextNotRepeatable));
    return true;
}

// ---- The step list's menu ----

void TMainForm::MeasureStepAgainClick() {
    if (ProgramRunning()) return;
    const int step = ListBox1Model.ItemIndex();
    wholeRun_ = false;
    ShowRunOwnsPart(true);
    // Esc stops the step from its first drive on, as it stops a run, and never reaches Exit; the
    // run's end takes the filter away.
    qApp->installEventFilter(runStopKey_);
    if (!ProgramRun->MeasureAgain(step, FailureMethodOf(AutoInspection.MeasureFailureMethod))) {
        qApp->removeEventFilter(runStopKey_);
        ShowRunOwnsPart(false);
        return Tell(ProgramText(kTextNothingToMeasureAgain, step + 1));
    }
}

void TMainForm::DeleteStepClick() {
    if (ProgramRunning() || !(AutoInspection.Learning && AutoInspection.Mode == 1)) return;
    const int step = ListBox1Model.ItemIndex();
    if (step >= 0 && step < static_cast<int>(AutoInspection.Steps.size()) &&
        TAutoInspection::InFrameDefinition(AutoInspection.Steps[static_cast<std::size_t>(step)].Kind))
        return Tell(ProgramText(kTextStepInDefinition, step + 1));
    std::vector<int> needers;
    if (AutoInspection.DeleteStep(step, needers)) return;
    if (needers.empty()) return;
    std::string numbers;
    for (int n : needers)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    Tell(ProgramText(kTextStepNeeded, step + 1, numbers));
}

// ---- The program file ----

TProgramFile TMainForm::TaughtProgram() const {
    TProgramFile program;
    // The document keeps machine millimetres, whatever the part is shown in.
    program.InchUnits = false;
    program.Steps = AutoInspection.Steps;
    return program;
}

bool TMainForm::TaughtProgramUnsaved() {
    if (AutoInspection.Steps.empty()) return false;
    // The nominals and tolerances set on the taught part belong to the program, as Save takes
    // them; a run's part holds the program's own.
    if (!ProgramRunning() && !SamePart(runPart_, GeometricSet.Elements))
        AutoInspection.TakeTolerancesFromPart();
    return StepsText(AutoInspection.Steps) != savedProgramText_;
}

bool TMainForm::KeepTaughtProgram() {
    if (!TaughtProgramUnsaved()) return true;
    switch (tavro::MessageBox(ProgramText(kTextProgramNotSaved), MessageTable().Caption,
                              tavro::MsgButtons::YesNoCancel)) {
    case tavro::MsgResult::Yes:
        SaveProgramClick();
        return !TaughtProgramUnsaved();
    case tavro::MsgResult::No:
        return true;
    default:
        return false;
    }
}

void TMainForm::KeepProgramInBackup() {
    if (!RunningBackup || stepListChanges_ == backedUpChanges_) return;
    backedUpChanges_ = stepListChanges_;
    // A saved program is in its file; only what the file does not hold is kept.
    RunningBackup->KeepProgram(TaughtProgramUnsaved() ? ProgramFileText(TaughtProgram()) : std::string());
}

void TMainForm::RestoreTaughtProgram(const std::filesystem::path& file) {
    TProgramFile program;
    int faultLine = 0;
    if (!LoadProgramFile(file, program, faultLine)) {
        Tell(ProgramText(kTextProgramUnreadable, file.string(), faultLine));
        return;
    }
    // Taught, never saved: the questions ask for it again.
    UseProgram(std::move(program));
    ProgramFileName.clear();
    savedProgramText_.clear();
    programSpcRefused_ = false;
}

void TMainForm::SaveProgramClick() {
    if (AutoInspection.Steps.empty()) {
        // The way to learning goes through the Window menu, which shows from the engineer's level.
        Tell(ProgramText(Windows->isVisible() ? kTextTeachFirst : kTextTeachFirstUnlock));
        return;
    }
    // As every file dialog, it opens where programs were last chosen (at first "Projects"); a
    // program that has a file is offered under its name there.
    const std::string proposed = ProgramFileName.empty()
                                     ? "program" + std::string(kProgramExtension)
                                     : std::filesystem::path(ProgramFileName).filename().string();
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Save, kProgramFilter, proposed);
    if (!chosen) return;
    std::filesystem::path file = *chosen;
    if (file.extension() != kProgramExtension) file += kProgramExtension;
    std::error_code ignored; // a folder that cannot be made is told by the save
    std::filesystem::create_directories(file.parent_path(), ignored);
    AutoInspection.TakeTolerancesFromPart();
    const TProgramFile program = TaughtProgram();
    std::string error;
    if (!SaveProgramFile(file, program, error)) {
        Tell(ProgramText(kTextProgramUnsaved, file.string(), error));
        return;
    }
    if (file.string() != ProgramFileName) programSpcRefused_ = false;
    ProgramFileName = file.string();
    ProgramSaved();
    SaveProgramSpc();
    TellWhetherRunsTurnThePart();
}

void TMainForm::TellWhetherRunsTurnThePart() {
    double width = 0, height = 0;
    runHost_->ViewSize(width, height);
    if (!ProgramShowsTurn(AutoInspection.Steps, width, height))
        StatusBar1->showMessage(QString::fromStdString(ProgramText(kTextNoTurnShown)));
}

void TMainForm::OpenProgramClick() {
    if (ProgramRunning() || !KeepTaughtProgram()) return;
    const auto chosen = tavro::ChooseFile(tavro::FileChoiceKind::Open, kProgramFilter);
    if (!chosen) return;
    TProgramFile program;
    int faultLine = 0;
    if (!LoadProgramFile(*chosen, program, faultLine)) {
        Tell(ProgramText(kTextProgramUnreadable, *chosen, faultLine));
        return;
    }
    ProgramFileName = *chosen;
    programSpcRefused_ = false;
    // The values of its SPC items from the starts before, so their charts go on.
    TakeProgramSpc();
    UseProgram(std::move(program));
    ProgramSaved();
    TellProgramOpened(StatusBar1, ProgramFileName, AutoInspection.Steps.size());
}

void TMainForm::ProgramSaved() {
    savedProgramText_ = StepsText(AutoInspection.Steps);
    // The running backup gives its copy up at its next tick.
    backedUpChanges_ = stepListChanges_ - 1;
}

std::filesystem::path TMainForm::ProgramSpcFile() const {
    if (ProgramFileName.empty()) return {};
    std::filesystem::path file = ProgramFileName;
    return file.replace_extension(".spf");
}

void TMainForm::SaveProgramSpc() {
    if (!SpcFm || ProgramFileName.empty() || programSpcRefused_) return;
    // The items the steps name, each once, wherever the SPC window's list holds them now.
    std::vector<TSpcStatistic> items;
    std::vector<int> taken;
    for (const TAutoMethodInspection& step : AutoInspection.Steps) {
        const int at = step.Kind == 1015 ? SpcFm->ItemNamed(step.Spc.ItemName) : -1;
        if (at < 0 || std::find(taken.begin(), taken.end(), at) != taken.end()) continue;
        taken.push_back(at);
        items.push_back(SpcFm->Items[static_cast<std::size_t>(at)]);
    }
    if (items.empty()) return;
    std::string error;
    if (!SaveSpfFile(ProgramSpcFile(), items, &error))
        Tell(ProgramText(kTextProgramSpcUnsaved, ProgramSpcFile().string(), error));
}

void TMainForm::TakeProgramSpc() {
    const std::filesystem::path file = ProgramSpcFile();
    std::error_code missing;
    if (!SpcFm || file.empty() || !std::filesystem::exists(file, missing)) return;
    std::vector<TSpcStatistic> items;
    int failedLine = 0;
    if (!LoadSpfFile(file, items, &failedLine)) {
        // Never written over: the values it holds are the operator's, whatever is wrong with it.
        programSpcRefused_ = true;
        Tell(ProgramText(kTextProgramSpcUnreadable, file.string(), failedLine));
        return;
    }
    // Each item takes the place of the window's item of its name, or joins the list.
    for (TSpcStatistic& item : items) {
        if (const int i = SpcFm->ItemNamed(item.ItemName); i >= 0) {
            SpcFm->Items[static_cast<std::size_t>(i)] = std::move(item);
            SpcFm->ShowItemRow(i);
        } else {
            SpcFm->WorkItem = std::move(item);
            SpcFm->AppendItem();
        }
    }
    SpcFm->ShowDataGrid();
}

void TMainForm::UseProgram(TProgramFile program) {
    // Each SPC step feeds the item of its name, made from its definition when the window has none
    // (in millimetres, as the program keeps it). The step finds its item by that name at every
    // post and save; the index is where it stands now.
    for (TAutoMethodInspection& step : program.Steps) {
        if (step.Kind != 1015 || !SpcFm) continue;
        int found = SpcFm->ItemNamed(step.Spc.ItemName);
        if (found < 0) {
            TSpcStatistic& item = SpcFm->WorkItem;
            item = TSpcStatistic();
            item.ItemName = step.Spc.ItemName;
            item.QuantityName = step.Spc.QuantityName;
            item.SubgroupSize = step.Spc.SubgroupSize;
            item.ElementNumber = step.Spc.ElementNumber;
            item.Nominal = step.Spc.Nominal;
            item.UpperTolerance = step.Spc.UpperTolerance;
            item.LowerTolerance = step.Spc.LowerTolerance;
            item.UpperLimit = step.Spc.UpperLimit;
            item.LowerLimit = step.Spc.LowerLimit;
            if (SpcFm->AppendItem()) found = static_cast<int>(SpcFm->Items.size()) - 1;
        }
        step.SpcIndex = found;
    }
    AutoInspection.ClearProgram();
    AutoInspection.Steps = std::move(program.Steps);
    AutoInspection.FrameCounter = 0;
    for (const TAutoMethodInspection& step : AutoInspection.Steps)
        AutoInspection.FrameCounter = std::max(AutoInspection.FrameCounter, step.FrameNumber);
    AutoInspection.ListAllSteps();
}

// ---- The run ----

void TMainForm::RunProgramClick() {
    if (ProgramRunning()) {
        // While the run waits for the operator, Run is the go.
        ProgramRun->Go();
        return;
    }
    if (AutoInspection.Steps.empty()) {
        Tell(ProgramText(kTextNoSteps));
        return;
    }
    // The run measures on an empty part: one measured by hand or taught is the operator's to keep.
    if (!GeometricSet.Elements.empty() && !SamePart(runPart_, GeometricSet.Elements) && !OfferToSavePart())
        return;
    // A program runs; it is not taught further meanwhile.
    if (AutoInspection.Learning) {
        AutoInspection.Learning = 0;
        AutoInspection.Mode = 0;
        ShowLearning();
    }
    ReleaseElementButtons();
    ReleaseImageToolButtons();
    qApp->installEventFilter(runStopKey_);
    RunProgress->setRange(0, static_cast<int>(AutoInspection.Steps.size()));
    RunProgress->setValue(0);
    RunProgress->show();
    wholeRun_ = true;
    ShowRunOwnsPart(true);
    if (!ProgramRun->Start(FailureMethodOf(AutoInspection.MeasureFailureMethod))) {
        qApp->removeEventFilter(runStopKey_);
        RunProgress->hide();
        ShowRunOwnsPart(false);
    }
}

void TMainForm::ShowRunOwnsPart(bool owned) {
    if (owned == !runHeld_.empty()) return;
    if (!owned) {
        // A tip that a language switch gave meanwhile stays.
        for (const TRunHeld& held : runHeld_) {
            if (auto* item = qobject_cast<QAction*>(held.Control)) {
                item->setEnabled(held.Enabled);
                if (item->toolTip() == held.Why) item->setToolTip(held.Tip);
                item->setStatusTip(QString());
            } else if (auto* widget = qobject_cast<QWidget*>(held.Control)) {
                widget->setEnabled(held.Enabled);
                if (widget->toolTip() == held.Why) widget->setToolTip(held.Tip);
            }
        }
        runHeld_.clear();
        return;
    }
    const QString why = QString::fromStdString(ProgramText(kTextNotWhileRunning));
    for (QObject* control : PartCommands()) {
        if (auto* item = qobject_cast<QAction*>(control)) {
            runHeld_.push_back({control, item->isEnabled(), item->toolTip(), why});
            item->setEnabled(false);
            item->setToolTip(why);
            item->setStatusTip(why);
        } else if (auto* widget = qobject_cast<QWidget*>(control)) {
            runHeld_.push_back({control, widget->isEnabled(), widget->toolTip(), why});
            widget->setEnabled(false);
            widget->setToolTip(why);
        }
    }
}

void TMainForm::StopProgramRun() {
    if (!ProgramRunning()) return;
    // At once: the drive under way gives up, and the run ends for good.
    Motion.StopEveryMotion();
    ProgramRun->Stop();
}

void TMainForm::TickProgramRun() {
    if (ProgramRunning()) ProgramRun->Tick();
}

void TMainForm::ShowRunProgress(int step, int count, const std::string& text) {
    RunProgress->setRange(0, count);
    RunProgress->setValue(step);
    StatusBar1->showMessage(QString::fromStdString(text));
}

void TMainForm::ProgramRunEnded(const std::string& verdict, int shown) {
    qApp->removeEventFilter(runStopKey_);
    RunProgress->hide();
    ShowRunOwnsPart(false);
    // The part is the run's: the next run takes it without a question.
    runPart_.clear();
    if (wholeRun_)
        for (const std::unique_ptr<TElement>& element : GeometricSet.Elements)
            runPart_.emplace_back(element.get(), element ? element->Number : -1);
    // However the run ended (Esc, a failed step, its last step), nothing it started moves on. The
    // stop latch stays for the wait that honours it.
    Motion.StopEveryMotion();
    AutoInspection.ReplayA = 0;
    AutoInspection.ReplayOverlay = 0;
    AutoInspection.ReplayBlink = 0;
    // The grid shows the first element out of tolerance (or the last), the status bar the verdict.
    if (GeometricSet.ElementAt(shown)) {
        GeometricSet.Current = shown;
        GeometricSet.ShowSelectedResult();
        ObjectIDPanelCaption.SetCaption(ObjectIDPanelCaption.Caption() + "   " +
                                        ProgramRun->ShortVerdictText());
    }
    GeometricSet.RebuildTrees();
    StatusBar1->showMessage(QString::fromStdString(verdict));
    RunVerdict = verdict;
    // The history of the program's SPC items goes on from this run at the next start.
    if (wholeRun_) SaveProgramSpc();
}

void TMainForm::SetFailureMethod(int method) {
    AutoInspection.MeasureFailureMethod = static_cast<std::int8_t>(method);
    ShowFailureMethod();
}

void TMainForm::ShowFailureMethod() {
    const TFailureMethod method = FailureMethodOf(AutoInspection.MeasureFailureMethod);
    PR_Retry->setChecked(method == TFailureMethod::Retry);
    PR_Skip->setChecked(method == TFailureMethod::Skip);
    PR_Stop->setChecked(method == TFailureMethod::Stop);
}

// ---- What the run asks of the window ----

void TMainForm::CaptureFrameElementAgain(const TAutoMethodInspection& taught, int x, int y) {
    TAutoMethodInspection step;
    step.Kind = static_cast<std::int16_t>(taught.Kind == 1004 || taught.Kind == 1005 ? 1003
                                          : taught.Kind <= 1008                      ? 1006
                                          : taught.Kind <= 1011                      ? 1009
                                                                                     : 1012);
    step.FromPointSets = taught.FromPointSets;
    const std::uint32_t stage =
        taught.Kind == 1005 || taught.Kind == 1008 || taught.Kind == 1011 || taught.Kind == 1014;
    const std::uint32_t kept = std::exchange(FundamentalStage, stage);
    CaptureFrameElement(step, x, y);
    FundamentalStage = kept;
}

void TMainForm::DrawRunGuidance() {
    if (!AutoInspection.ReplayA || !AutoInspection.ReplayOverlay) return;
    AutoInspection.DrawReplayOverlay(TProgramRun::kTargetFrames);
    // Where the target lies in the view, when it does.
    double sx = 0, sy = 0, sz = 0;
    runHost_->StagePosition(sx, sy, sz);
    TImgPoint target;
    target.RealX = sx + AutoInspection.DirectionX;
    target.RealY = sy + AutoInspection.DirectionY;
    Calibrate.PointToImage(target);
    const TImage& live = imageRawImage->Picture;
    if (target.PixelX >= 0 && target.PixelY >= 0 && target.PixelX < live.Width() &&
        target.PixelY < live.Height())
        MeasureUI.DrawMarkerCross(12, clLime, target);
}
