#include "programentry.h"

#include "files.h"
#include "filetrouble.h"
#include "mainform.h"
#include "runningbackup.h"
#include "simulatedmachine.h"

#include <QApplication>
#include <QTimer>

TProgram::TProgram(int splashIntervalMs)
    : splashIntervalMs_(splashIntervalMs), lock_(tavro::MachineFolder()) {}

// The windows go before the lock is given up.
TProgram::~TProgram() = default;

bool TProgram::Start() {
    // The file layer's reasons in the operator's language, from the first message on.
    tavro::SetSystemReasons(&SystemReasonText);
    if (!ClaimInstance(lock_)) return false;
    // The folder is this instance's now: what killed saves left there goes, and what a program
    // that ended without closing kept becomes a backup of its own, offered once the windows exist.
    tavro::RemoveKilledSaves();
    const std::filesystem::path backups = BackupFolder((tavro::MachineFolder() / "").string());
    const TBackupResult left = KeepWhatWasLeft(backups, tavro::LocalNow());
    PruneBackups(backups, std::filesystem::file_time_type::clock::now(),
                 {left.Part, left.Spc, left.SetAside});
    {
        TStartForm splash(splashIntervalMs_);
        splash.exec();
    }
    QApplication::setApplicationDisplayName("TAVRO Zezi 2.0");
    PlaceStageAtFirstSight();
    windows_ = std::make_unique<TApplicationWindows>();
    systemClose_ = std::make_unique<TSystemCloseRequests>([](bool eventLoopGone) {
        if (MainForm) MainForm->CloseForSystem(eventLoopGone);
    });
    lock_.OnActivate = [] {
        if (!MainForm) return;
        MainForm->showNormal();
        MainForm->raise();
        MainForm->activateWindow();
    };
    MainForm->show();
    // Once the windows beside the main window stand, so the question comes up over them.
    QTimer::singleShot(0, MainForm, [left] { MainForm->OfferRestore(left); });
    return true;
}
