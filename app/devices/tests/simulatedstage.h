#pragma once
// The simulated machine, motorised, with the Orvane card and the USB scale reader, for tests of
// the stage controller and what drives it.

#include "cnc.h"
#include "counterboards.h"
#include "countercards.h"
#include "deviceio.h"
#include "inifile.h"
#include "machine.h"
#include "motionboard.h"
#include "motioncard.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

// The simulated machine, motorised, with the Orvane card and the USB scale reader.
struct SimulatedMachine {
    SimulatedMachine() {
        board = std::make_shared<tavro::sim::MotionBoard>(machine, 0);
        box = std::make_shared<tavro::vendor::UsbScaleBox>(machine);
        ids = {tavro::sim::InstallMotionBoard(board), tavro::vendor::InstallUsbScaleBox(box, 0)};
        tavro::TIniFile config(folder.path().toStdString() + "/TAVROPAR.ini");
        config.WriteInteger("KERNEL", "Motorized", 1);
        config.WriteInteger("KERNEL", "CounterCardType", 0);
        config.WriteInteger("KERNEL", "RulerSignX", 0);
        config.WriteInteger("KERNEL", "RulerSignY", 0);
        config.WriteInteger("KERNEL", "RulerSignZ", 0);
        RegisterCounterCardMakers();
        reader = CreateCounterCard(config, folder.path().toStdString()).Card;
        card = CreateMotionCard(config, cnc);
        cnc.CounterCard = reader.get();
        cnc.WaitPass = [this] { clock->Advance(5); };
    }
    ~SimulatedMachine() {
        card.reset();
        reader.reset();
        for (tavro::deviceio::DeviceId id : ids)
            tavro::deviceio::Unregister(id);
    }
    QTemporaryDir folder;
    std::shared_ptr<tavro::sim::ManualClock> clock = std::make_shared<tavro::sim::ManualClock>();
    tavro::sim::Machine machine{{}, clock};
    std::shared_ptr<tavro::sim::MotionBoard> board;
    std::shared_ptr<tavro::vendor::UsbScaleBox> box;
    std::vector<tavro::deviceio::DeviceId> ids;
    std::unique_ptr<TCounterCard> reader;
    std::unique_ptr<TMotionCard> card;
    TCNC cnc;
};
