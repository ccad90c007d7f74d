/*
 * Opens the pedal's serial port, reports a failed opening in a message box and reads the pedal
 * from the DSR line.
 */
#include "rs232foot.h"

#include "services.h"

using tavro::serial::OpenResult;

bool TRS232COM::Open(const std::string& name) {
    switch (port_.Open(name)) {
    case OpenResult::Ok:
        return true;
    case OpenResult::SettingsFailed:
        tavro::MessageBox("Com port set error!!!", "Set Error");
        return false;
    case OpenResult::BadName:
    case OpenResult::NotFound:
    case OpenResult::InUse:
        break;
    }
    tavro::MessageBox("RS232 Error!!", "Comm Error");
    return false;
}

void TRS232COM::Close() { port_.Close(); }

bool TRS232COM::IsPedalDown() const {
    const auto lines = port_.Lines();
    // Lines that cannot be read count as pedal up.
    return lines && lines->dsr;
}
