#pragma once
// The simulated counter boards on the machine's scales, answering their libraries through the
// device layer: the USB scale box (opened by name, "ezusb-0".."ezusb-2") and the PCI counter
// card (under its interface class). Their state is kept under the machine's lock and follows the
// stage on every model step.

#include "deviceio.h"
#include "machine.h"
#include "scalecounters.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tavro::vendor {

// The USB box: vendor requests in the 10-byte block of the driver's request control (0x222059),
// replies most significant byte first; the device descriptor through 0x222004. Requests: 143
// version, 63 counts, 62 write data, 61 write address (775, 779, 783: the X, Y, Z counters),
// 60 arm the mark of the axis at that address, 59/58 arm and disarm the external latch, 57 the
// latched counts, 56 the input pin (0 while the probe or the pedal is down).
class UsbScaleBox : public deviceio::Device {
public:
    explicit UsbScaleBox(sim::Machine& machine, char version = 'F');
    ~UsbScaleBox() override;
    UsbScaleBox(const UsbScaleBox&) = delete;
    UsbScaleBox& operator=(const UsbScaleBox&) = delete;
    bool Control(const deviceio::Request& request, deviceio::DWORD& returned,
                 deviceio::DWORD& error) override;

private:
    bool Vendor(sim::MachineState& s, std::uint8_t request, std::uint32_t argument, std::uint8_t* reply,
                deviceio::DWORD& size);

    sim::Machine& machine_;
    char version_;
    int hook_ = 0;
    ScaleCounters counters_;
    std::int32_t address_ = 0;
};

// Registers a box under "ezusb-N"; returns its device id.
deviceio::DeviceId InstallUsbScaleBox(const std::shared_ptr<UsbScaleBox>& box, int number = 0);

// {E2590648-4494-44AE-8EB4-8CD2AAEA40B8}
inline constexpr deviceio::GUID kPciCounterClass{
    0xE2590648, 0x4494, 0x44AE, {0x8E, 0xB4, 0x8C, 0xD2, 0xAA, 0xEA, 0x40, 0xB8}};

// The PCI card: register writes (0x222000: offset, value), register reads (0x22200C: the value in
// word 1), the latched counts (0x222008: 8 words, high then low, X, Y, Z, U) and the latch arm
// (0x222010). Write 0: commands (1/2/4/8 clear, 16/32/64/128 arm the mark, 15, 0xF0 all, 0x8000
// reset); 4: take the masked counts for reading; 8: input enable (bit 0 the probe, bit 1 the
// pedal). Read 0..28: the counts taken, high and low words; 32: the pins; 36: the version.
class PciCounterBoard : public deviceio::Device {
public:
    explicit PciCounterBoard(sim::Machine& machine);
    ~PciCounterBoard() override;
    PciCounterBoard(const PciCounterBoard&) = delete;
    PciCounterBoard& operator=(const PciCounterBoard&) = delete;
    bool Control(const deviceio::Request& request, deviceio::DWORD& returned,
                 deviceio::DWORD& error) override;

    // For tests: the input enable register and the armed marks.
    std::uint16_t InputEnable();
    bool MarkArmed(int axis);

    static constexpr std::uint16_t kVersion = 0x0102;

private:
    void Write(sim::MachineState& s, std::uint16_t offset, std::uint16_t value);
    std::uint16_t Read(sim::MachineState& s, std::uint16_t offset);
    void ArmLatches(sim::MachineState& s);

    sim::Machine& machine_;
    int hook_ = 0;
    ScaleCounters counters_;
    std::array<std::int32_t, 4> taken_{};
    std::uint16_t inputEnable_ = 0;
};

deviceio::DeviceId InstallPciCounterBoard(const std::shared_ptr<PciCounterBoard>& board);

// The scale boards of the simulated machine, registered while this object lives: the USB box as
// "ezusb-0" and the PCI counter card, so either reader type finds its board.
class SimulatedScaleBoards {
public:
    explicit SimulatedScaleBoards(sim::Machine& machine);
    ~SimulatedScaleBoards();
    SimulatedScaleBoards(const SimulatedScaleBoards&) = delete;
    SimulatedScaleBoards& operator=(const SimulatedScaleBoards&) = delete;

private:
    std::shared_ptr<UsbScaleBox> box_;
    std::shared_ptr<PciCounterBoard> pci_;
    deviceio::DeviceId boxId_ = 0, pciId_ = 0;
};

} // namespace tavro::vendor
