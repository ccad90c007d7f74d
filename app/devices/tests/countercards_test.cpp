/*
 * Runs the real counter readers against a simulated machine on a manual clock. Rig installs the
 * simulated boards and registers the makers, and Rig::Open then writes a configuration, creates
 * the reader, attaches a motion card where the type needs one and opens the session. Tests move
 * the stage, advance the clock so that the movement happens, and compare the reader with the true
 * stage position. The boards keep state outside the Rig, so each Rig clears them at both ends of
 * its life.
 */
#include "countercards.h"

#include "ads1240control.h"
#include "counterboards.h"
#include "deviceio.h"
#include "dmc32control.h"
#include "enc7300control.h"
#include "galilmotioncard.h"
#include "inifile.h"
#include "kdmessage.h"
#include "machine.h"
#include "pause.h"
#include "pci1240motioncard.h"
#include "services.h"
#include "wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace sim = tavro::sim;
namespace dio = tavro::deviceio;
namespace vendor = tavro::vendor;
using sim::Axis;

namespace {

sim::MachineSettings WithResolution(double mm) {
    sim::MachineSettings settings;
    settings.resolution = {mm, mm, mm};
    return settings;
}

// The machine with every scale board on it: the USB box, the PCI card, the encoder card, the
// PCI-1240 and Galil stand-ins, and a reader of a type made through the table.
struct Rig {
    // The machine is built from the clock, which works because clock is declared before it and so
    // is initialised first.
    explicit Rig(double resolution = 0.001) : machine(WithResolution(resolution), clock) {
        box = std::make_shared<vendor::UsbScaleBox>(machine);
        pci = std::make_shared<vendor::PciCounterBoard>(machine);
        ids = {vendor::InstallUsbScaleBox(box, 0), vendor::InstallPciCounterBoard(pci)};
        // The state of these three boards is global, so it is cleared before they are tied to this
        // machine; otherwise settings of an earlier Rig would carry over.
        vendor::enc7300::Reset();
        vendor::enc7300::UseMachine(&machine);
        vendor::ads1240::Reset();
        vendor::ads1240::UseMachine(&machine);
        vendor::dmc32::Reset();
        vendor::dmc32::UseMachine(&machine);
        vendor::dmc32::SetReadyPolls(0);
        RegisterCounterCardMakers();
    }
    ~Rig() {
        // The reader goes first because it holds a plain pointer to the motion card. Both must be
        // gone before the boards they talk to are reset and the devices unregistered.
        reader.reset();
        motion.reset();
        vendor::enc7300::Reset();
        vendor::ads1240::Reset();
        vendor::dmc32::Reset();
        for (dio::DeviceId id : ids)
            dio::Unregister(id);
    }
    // A reader of the type, opened at the resolution, with its motion card where it needs one.
    TCounterCard& Open(std::uint8_t type, float resolution) {
        // The type and resolution travel through a real configuration file, so the reader is made
        // the same way as in the creation tests and takes its DisplayResolution from
        // RulerResolution.
        tavro::TIniFile config(folder.path().toStdString() + "/TAVROPAR.ini");
        config.WriteInteger("KERNEL", "CounterCardType", type);
        config.WriteFloat("KERNEL", "RulerResolution", resolution);
        reader = CreateCounterCard(config, folder.path().toStdString()).Card;
        EXPECT_TRUE(reader);
        if (type == 2 || type == 3) {
            motion = std::make_unique<TPCI1240MotionCard>();
            motion->PulsesPerMm = {2000, 2000, 2000, 1000};
        } else if (type == 4) {
            auto galil = std::make_unique<TGalilMotionCard>();
            galil->ConfigFolder = folder.path().toStdString();
            motion = std::move(galil);
        }
        if (motion) {
            // The configuration program has to be in the folder before Open, because the Galil
            // card opens only with the config.dmc of its own folder.
            InstallGalilConfiguration(folder.path().toStdString());
            EXPECT_TRUE(motion->Open());
            // The reader does not own the card; the Rig keeps it alive until the reader is gone.
            reader->MotionCard = motion.get();
        }
        EXPECT_TRUE(reader->OpenSession(reader->DisplayResolution));
        return *reader;
    }

    tavro::PauseRecorder pauses;
    QTemporaryDir folder;
    std::shared_ptr<sim::ManualClock> clock = std::make_shared<sim::ManualClock>();
    sim::Machine machine;
    std::shared_ptr<vendor::UsbScaleBox> box;
    std::shared_ptr<vendor::PciCounterBoard> pci;
    std::vector<dio::DeviceId> ids;
    std::unique_ptr<TMotionCard> motion;
    std::unique_ptr<TCounterCard> reader;
};

// X gains a table: 150 reads 149.995.
void GiveXTable(TCounterCard& card) {
    card.Compensation.Table.Readings[0] = {0, 100, 200};
    card.Compensation.Table.TrueValues[0] = {0, 100.01f, 199.98f};
    card.Compensation.TablePresent[0] = true;
    // Comes last because an axis becomes active only if its table is already marked present.
    card.Compensation.EnableCompensation(true);
}

TEST(CounterCards, TheTableMakesEveryType) {
    Rig rig;
    tavro::MessageBoxRecorder boxes;
    QTemporaryDir folder;
    tavro::TIniFile config(folder.path().toStdString() + "/TAVROPAR.ini");
    // Rewrites the type in the same file and creates a fresh reader, which lives only until the
    // end of the expression that checks its class.
    const auto made = [&](int type) {
        config.WriteInteger("KERNEL", "CounterCardType", type);
        return CreateCounterCard(config, folder.path().toStdString()).Card;
    };
    EXPECT_TRUE(dynamic_cast<TSorvikUsbCounter*>(made(0).get()));
    EXPECT_TRUE(dynamic_cast<TSorvikPciCounter*>(made(1).get()));
    EXPECT_TRUE(dynamic_cast<TPCI1240Counter*>(made(2).get()));
    EXPECT_TRUE(dynamic_cast<TOrvaneCounter*>(made(3).get()));
    EXPECT_TRUE(dynamic_cast<TGalilCounter*>(made(4).get()));
    EXPECT_TRUE(dynamic_cast<TLeisaiPciCounter*>(made(5).get()));
    EXPECT_TRUE(boxes.Calls().empty());
    // Type 6 lies just past the last maker: no reader, and the first message of the whole test.
    EXPECT_FALSE(made(6));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(3004));
}

TEST(CounterCards, BoardReadersReadTheStageToOneCount) {
    for (const double r : {0.001, 0.0005}) {
        for (const std::uint8_t type : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " at " << r);
            Rig rig(r);
            TCounterCard& reader = rig.Open(type, static_cast<float>(r));
            reader.RulerSign = {false, false, false};
            // Only the difference is compared, so the count at which the board starts does not
            // matter.
            const double before = reader.GetPosition(0);
            rig.machine.MoveBy(Axis::X, 12.3456);
            rig.clock->Advance(3000);
            // At 0.0005 mm the move is 24691.2 counts, so a whole count can only read about
            // 12.3455. The limit is one count plus one percent for float rounding.
            EXPECT_NEAR(reader.GetPosition(0) - before, 12.3456, r * 1.01);
        }
    }
}

TEST(CounterCards, SignAndCompensationSkipOnlyThePulseCardReaders) {
    for (const std::uint8_t type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(int(type));
        Rig rig;
        TCounterCard& reader = rig.Open(type, 0.001f);
        GiveXTable(reader);
        // The stage moves only as the clock advances, so ten seconds are given for the 100 mm to
        // be finished before the reading.
        rig.machine.MoveBy(Axis::X, -100);
        rig.clock->Advance(10000);
        // The stage went to -100: negated and corrected it is 100.01, as it is -100.
        const double reading = reader.GetPosition(0);
        if (type == 2 || type == 3)
            EXPECT_NEAR(reading, -100.0, 0.001);
        else
            EXPECT_NEAR(reading, 100.01, 0.0011);
    }
}

TEST(CounterCards, ProbePressLatchesTheStagePosition) {
    for (const std::uint8_t type : {0, 1, 4, 5}) {
        SCOPED_TRACE(int(type));
        Rig rig;
        TCounterCard& reader = rig.Open(type, 0.001f);
        reader.RulerSign = {false, false, false};
        ASSERT_TRUE(reader.ExternalReadEnable0());
        rig.machine.PlaceAt(Axis::X, 7.25);
        rig.machine.PlaceAt(Axis::Y, -3.5);
        // Starts as true, so the check below proves that the call itself wrote false.
        bool active = true;
        reader.ExternalPinValue0(&active);
        EXPECT_FALSE(active);
        rig.machine.SetProbe(true);
        rig.clock->Advance(1);
        // The other types see the press while it lasts. Type 4 is asked only after the release,
        // since its program reports a press once it has ended.
        if (type != 4) { // the probe program reports the press once it is over
            EXPECT_TRUE(reader.ExternalPinValue0(&active));
            EXPECT_TRUE(active);
        }
        rig.machine.SetProbe(false);
        if (type == 4) {
            EXPECT_TRUE(reader.ExternalPinValue0(&active));
            EXPECT_TRUE(active);
        }
        // With X moved away, a live reading would give 20, so 7.25 can only come from the latch.
        rig.machine.PlaceAt(Axis::X, 20);
        EXPECT_NEAR(reader.ReadLatched(0), 7.25, 0.0011);
        EXPECT_NEAR(reader.ReadLatched(1), -3.5, 0.0011);
    }
}

TEST(CounterCards, UsbInputChannelsReadOnePinBothWays) {
    Rig rig;
    TCounterCard& reader = rig.Open(0, 0.001f);
    for (const bool down : {false, true}) {
        rig.machine.SetPedal(down);
        // Both start at the opposite of what is expected, so a call that leaves its argument alone
        // fails. Channel 0 follows the pedal and channel 1 is its inverse.
        bool in0 = !down, in1 = down;
        EXPECT_TRUE(reader.ExternalPinValue0(&in0));
        EXPECT_TRUE(reader.ExternalPinValue1(&in1));
        EXPECT_EQ(in0, down);
        EXPECT_EQ(in1, !down);
    }
}

TEST(CounterCards, PciRefZeroAllArmsEveryAxisAndSearchesEndAtTheMark) {
    Rig rig;
    TCounterCard& reader = rig.Open(1, 0.001f);
    // Drops the requests made while opening, so that the log holds only what RefZeroAll sends.
    dio::ClearRequestLog();
    reader.RefZeroAll();
    const auto log = dio::RequestLog();
    ASSERT_EQ(log.size(), 1u);
    // Bytes 2 and 3 form one 16-bit value, low byte first, so all of it is checked and not just
    // the low half.
    EXPECT_EQ(log[0].input[2] | (log[0].input[3] << 8), 0xF0);

    // The operator moves each axis over its mark (at 0.5 mm) while the search waits.
    tavro::MessageBoxRecorder boxes;
    tavro::WaitScript script;
    int polls = 0;
    double side = 1;
    script.OnPoll = [&](const tavro::WaitScript::Call&) {
        // Every third poll sends both axes to the other side, from -1 to 1 and back. The mark of Y
        // may be passed while only X is being searched, so one crossing would not be enough and
        // the movement has to repeat.
        if (++polls % 3 == 0) {
            rig.machine.MoveTo(Axis::X, side);
            rig.machine.MoveTo(Axis::Y, side);
            rig.clock->Advance(1000);
            side = -side;
        }
    };
    rig.machine.PlaceAt(Axis::X, -1);
    rig.machine.PlaceAt(Axis::Y, -1);
    EXPECT_TRUE(reader.SearchRefMarkXY());
    ASSERT_EQ(script.Calls().size(), 2u);
    EXPECT_FALSE(script.Calls()[0].cancelled);
    EXPECT_EQ(boxes.Calls().size(), 4u);
    // Both axes count from their marks.
    reader.RulerSign = {false, false, false};
    // The search leaves zero at the mark, so a stage at 1 reads 0.5 and a stage at -1 reads -1.5.
    EXPECT_NEAR(reader.GetPosition(0), rig.machine.Position(Axis::X) - 0.5, 0.0011);
    EXPECT_NEAR(reader.GetPosition(1), rig.machine.Position(Axis::Y) - 0.5, 0.0011);
}

TEST(CounterCards, LeisaiSearchWaitsForTheIndexToClearThePreload) {
    Rig rig;
    TCounterCard& reader = rig.Open(5, 0.001f);
    tavro::MessageBoxRecorder boxes;
    tavro::WaitScript script;
    rig.machine.PlaceAt(Axis::Z, -2);
    script.OnPoll = [&](const tavro::WaitScript::Call& call) {
        // The first poll finds the stage still short of the mark; on the second it goes from -2 to
        // 1 and passes 0.5 on the way.
        if (call.polls == 2) {
            rig.machine.MoveBy(Axis::Z, 3);
            rig.clock->Advance(2000);
        }
    };
    EXPECT_TRUE(reader.SearchRefMarkZ());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, MessageTable().Text(2599));
    EXPECT_NEAR(reader.GetPosition(2), -0.5, 0.0011); // Z stands 0.5 past the mark, sign on
    // A cancelled search ends with false.
    script.OnPoll = nullptr;
    // With the callback gone nothing moves the stage, so the wait can end only by the cancel.
    script.CancelAfter(1);
    EXPECT_FALSE(reader.SearchRefMarkXY());
}

TEST(CounterCards, PulseCardReadersWithoutACardReadNothing) {
    tavro::MessageBoxRecorder boxes;
    for (const std::uint8_t type : {2, 3, 4}) {
        SCOPED_TRACE(int(type));
        Rig rig;
        tavro::TIniFile config(rig.folder.path().toStdString() + "/TAVROPAR.ini");
        config.WriteInteger("KERNEL", "CounterCardType", type);
        auto reader = CreateCounterCard(config, rig.folder.path().toStdString()).Card;
        ASSERT_TRUE(reader);
        // Opening succeeds even without a motion card. After that positions are 0, the probe
        // cannot be enabled, and the pin calls return false and also set the flag to false, with
        // no message shown.
        EXPECT_TRUE(reader->OpenSession(0.001f));
        EXPECT_EQ(reader->GetPosition(0), 0.0);
        EXPECT_EQ(reader->ReadLatched(0), 0.0);
        EXPECT_FALSE(reader->ExternalReadEnable0());
        bool active = true;
        EXPECT_FALSE(reader->ExternalPinValue0(&active));
        EXPECT_FALSE(active);
        EXPECT_FALSE(reader->ExternalPinValue1(&active));
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

} // namespace
