// File > Open of a project that takes a while to load, through the whole program: the status line
// names the file and a bar shows the percent done, painted while the load holds the thread and no
// event runs; a load that ends soon shows nothing; the bar is gone when the open ends, whether the
// file was read whole or was damaged.
#include "wholeprogram.h"

#include "filechoice.h"
#include "kdmessage.h"
#include "projectfile.h"
#include "services.h"
#include "waitservices.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStatusBar>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace wholeprogram;

constexpr int kOpeningText = 6057;
constexpr int kPointStatusText = 2501;
constexpr int kFileErrorText = 3;

// What the status line showed each time the bar was painted, and when a posted event came.
class TPaintLog : public QObject {
public:
    struct Paint {
        int percent;
        std::size_t elements; // in the part when it was painted
        std::string status;
    };
    explicit TPaintLog(QProgressBar* bar) : bar_(bar) { bar_->installEventFilter(this); }
    ~TPaintLog() override { bar_->removeEventFilter(this); }

    std::vector<Paint> paints;
    // The part's size when the event posted at the first paint was delivered (none: not yet).
    std::optional<std::size_t> postedSeenAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Paint) {
            if (paints.empty()) QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            paints.push_back({bar_->value(), MainForm->GeometricSet.Elements.size(),
                              MainForm->StatusBar1->currentMessage().toStdString()});
        }
        return false;
    }
    void customEvent(QEvent*) override { postedSeenAt = MainForm->GeometricSet.Elements.size(); }

private:
    QProgressBar* bar_;
};

// A clock that moves on a little each time it is read, so each percent of a read seems to take
// that long however fast the machine is; a step of 0 stands still.
class TSteppingClock {
public:
    explicit TSteppingClock(std::int64_t stepMs)
        : previous_(tavro::SetClockHandler([this, stepMs] { return now_ += stepMs; })) {}
    ~TSteppingClock() { tavro::SetClockHandler(previous_); }
    TSteppingClock(const TSteppingClock&) = delete;
    TSteppingClock& operator=(const TSteppingClock&) = delete;

private:
    std::int64_t now_ = 1000;
    tavro::ClockHandler previous_;
};

class OpenProgress : public Program {
protected:
    // A project file of copies of the part's one circle, as the program saved it; a damaged one
    // has a word no element begins with after half of them.
    fs::path WriteProject(const std::string& name, std::size_t copies, bool damaged) {
        if (circle_.empty()) {
            EXPECT_TRUE(PlaceStage(kHole.x, kHole.y));
            EXPECT_NE(MeasureHole(), nullptr);
            tavro::FileChoiceRecorder files;
            files.Answer((Folder() / "one.kdp").string());
            MainForm->SaveNewFile->trigger();
            std::ifstream in(Folder() / "one.kdp", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            circle_ = text.str().substr(text.str().find('\n') + 1);
        }
        const fs::path file = Folder() / name;
        std::ofstream out(file, std::ios::binary);
        out << ProjectUnitLine(false, copies);
        for (std::size_t n = 0; n < copies; ++n) {
            if (damaged && n == copies / 2) out << "Garbage\n";
            out << circle_;
        }
        return file;
    }
    // File > Open of file, the open dialog answered with it.
    void Open(const fs::path& file) {
        tavro::FileChoiceRecorder files;
        files.Answer(file.string());
        MainForm->Open->trigger();
    }
    QProgressBar* Bar() const { return MainForm->StatusBar1->findChild<QProgressBar*>("OpenProgress"); }
    // File > Open of file on a clock that moves stepMs each reading, the bar's paints logged.
    std::unique_ptr<TPaintLog> OpenLogged(const fs::path& file, std::int64_t stepMs) {
        const TSteppingClock clock(stepMs);
        auto log = std::make_unique<TPaintLog>(Bar());
        Open(file);
        return log;
    }
    // Each paint shows more than the one before, of a part read so far or further.
    static void ExpectGrowing(const std::vector<TPaintLog::Paint>& paints) {
        for (std::size_t n = 1; n < paints.size(); ++n) {
            EXPECT_GT(paints[n].percent, paints[n - 1].percent) << n;
            EXPECT_GE(paints[n].elements, paints[n - 1].elements) << n;
        }
    }

private:
    std::string circle_;
};

TEST_F(OpenProgress, TheStatusLineShowsTheLoadGrowingAndNothingOnceItEnds) {
    constexpr std::size_t kCopies = 400;
    const fs::path file = WriteProject("large.kdp", kCopies, false);
    ASSERT_NE(Bar(), nullptr);
    // Each percent seems to take 20 ms: the bar shows after 300 ms, then every 100 ms.
    const auto log = OpenLogged(file, 20);
    ASSERT_EQ(MainForm->GeometricSet.Elements.size(), kCopies);
    ASSERT_GE(log->paints.size(), 5u);
    ExpectGrowing(log->paints);
    // Painted while the part was being read, then while it was drawn, up to near its end.
    EXPECT_LT(log->paints.front().elements, kCopies);
    EXPECT_LT(log->paints.front().percent, ProjectReadShare);
    EXPECT_GT(log->paints.back().percent, 90);
    EXPECT_EQ(log->paints.back().elements, kCopies);
    const std::string opening = FillText(MessageTable().Text(kOpeningText), {"large.kdp"});
    for (const auto& paint : log->paints)
        EXPECT_EQ(paint.status, opening);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(MainForm->StatusBar1->currentMessage().toStdString(), MessageTable().Text(kPointStatusText));
    // No event ran during the load: what was posted at its first paint came after it.
    EXPECT_FALSE(log->postedSeenAt);
    QCoreApplication::processEvents();
    EXPECT_EQ(log->postedSeenAt, kCopies);

    // A load that ends before the bar's time shows nothing. The part opened is in its file as it
    // stands: Open asks nothing.
    const auto still = OpenLogged(file, 0);
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), kCopies);
    EXPECT_TRUE(still->paints.empty());
    EXPECT_FALSE(Bar()->isVisible());
}

TEST_F(OpenProgress, ADamagedFileIsToldWithTheBarGone) {
    constexpr std::size_t kCopies = 400;
    const fs::path file = WriteProject("damaged.kdp", kCopies, true);
    ASSERT_NE(Bar(), nullptr);
    std::vector<std::string> told;
    bool barAtBox = true;
    const auto previous =
        tavro::SetMessageBoxHandler([&](const std::string& text, const std::string&, tavro::MsgButtons) {
            told.push_back(text);
            barAtBox = Bar()->isVisible();
            return tavro::MsgResult::Ok;
        });
    // The part measured is in one.kdp as it stands: closing it asks nothing.
    const auto log = OpenLogged(file, 20);
    tavro::SetMessageBoxHandler(previous);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(MessageTable().Text(kFileErrorText), 0), 0u) << told[0];
    EXPECT_FALSE(barAtBox);
    EXPECT_EQ(MainForm->GeometricSet.Elements.size(), kCopies / 2);
    EXPECT_GE(log->paints.size(), 3u);
    ExpectGrowing(log->paints);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(MainForm->GeometricSet.ProjectNamed);
}

} // namespace
