#pragma once
// The foot pedal on a serial port: pressed while the port's DSR line is on.

#include "serialport.h"

#include <string>

class TRS232COM {
public:
    // Opens the named port at 9600 8N1. A port that cannot be opened shows "RS232 Error!!", one
    // whose settings fail shows "Com port set error!!!" and is closed again; both give false.
    bool Open(const std::string& name);
    void Close();
    // DSR is on; false when the lines cannot be read (the port is not open).
    bool IsPedalDown() const;

private:
    tavro::serial::SerialPort port_;
};
