// The board libraries over boards that answer anything: every reply of the device layer comes
// from the input, and the libraries must read it as a board's answer, never past it.
#include "entries.h"
#include "support.h"

#include "counterboards.h"
#include "deviceio.h"
#include "kestin.h"
#include "merrow.h"
#include "motionboard.h"
#include "ostrel.h"
#include "registers.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace tavro::fuzz {

namespace {

namespace dio = tavro::deviceio;

// Per request one byte: bit 7 fails it; else bit 6 fills the caller's whole buffer and bits 0..5
// give how many bytes come back otherwise (never more than the caller's room). The bytes follow
// from the input, zeros once it is used up; a used-up input fails every request.
class TReplyingBoard : public dio::Device {
public:
    // Keeps the pointer without copying, so the input must outlive the board.
    TReplyingBoard(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Control(const dio::Request& request, dio::DWORD& returned, dio::DWORD& error) override {
        ++Requests;
        // Once the input is used up at_ stays put, and returned is left as the caller set it, as
        // with any other failure.
        if (at_ >= size_) {
            error = dio::ERROR_GEN_FAILURE;
            return false;
        }
        const std::uint8_t head = data_[at_++];
        if (head & 0x80) {
            error = dio::ERROR_GEN_FAILURE;
            return false;
        }
        // Without an out buffer the room is 0, so the loop below never writes through a null
        // pointer.
        const dio::DWORD room = request.out ? request.outSize : 0;
        // With room for 18 bytes, head 0x45 returns 18, 0x05 returns 5 and 0x3F, asking for 63, is
        // cut to 18. A reply longer than 63 bytes comes only through bit 6.
        returned = head & 0x40 ? room : std::min<dio::DWORD>(room, head & 0x3F);
        // Payload bytes advance at_ too, so the next head follows them: 02 AA BB 80 answers one
        // request with AA BB and fails the next. Bytes past returned keep what the caller had
        // there.
        for (dio::DWORD i = 0; i < returned; ++i)
            request.out[i] = at_ < size_ ? data_[at_++] : 0;
        return true;
    }
    int Requests = 0;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Exactly representable as a float, so == can tell whether it was overwritten.
constexpr float kUntouched = -12345.5f;

// The caller must set the values to kUntouched first. They are read only in here, after the
// library call in the argument list has finished, so the order in which arguments are evaluated
// does not matter.
void CheckUntouchedOnFailure(bool ok, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (ok)
            Check(std::isfinite(values[i]), "a value read is finite");
        else
            Check(values[i] == kUntouched, "a failed read writes nothing");
    }
}

// Nothing returns early when the open fails, so the later calls also meet a closed session. The
// order of the calls decides which input bytes each one receives; adding or moving one changes
// what a stored input does.
void UsbScaleBox(const std::uint8_t* data, std::size_t size) {
    merrow::ResetStateForTests();
    const auto board = std::make_shared<TReplyingBoard>(data, size);
    const dio::DeviceId id = dio::RegisterNamed("ezusb-0", board);
    const std::int32_t opened = qmzOpenSession_SCALE();
    Check(opened == 0 || opened == 1, "the open answers 1 or 0");
    // The version is one byte, written only when the box answered it.
    char version[8];
    std::memset(version, 0x55, sizeof version);
    const bool versionRead = qmzVersion_SCALE(version) == 1;
    // After a successful read byte 0 may hold anything and bytes 1 to 7 must still be 0x55; after
    // a failed one all eight must.
    for (std::size_t i = versionRead ? 1 : 0; i < sizeof version; ++i)
        Check(version[i] == 0x55, "the version is one byte, written only when read");
    // 18 bytes is the length of a standard USB device descriptor.
    std::uint8_t descriptor[18];
    qmzGetUSB_DEVICE_DESCRIPTOR(descriptor);
    std::int32_t x = 0, y = 0, z = 0;
    qmz_Read_XYZ_Position(&x, &y, &z);
    qmz_READ_ORBEK_DATA(&x, &y, &z);
    float readout[2] = {kUntouched, kUntouched};
    CheckUntouchedOnFailure(qmz_X_Readout(&readout[0]) == 1, &readout[0], 1);
    CheckUntouchedOnFailure(qmz_Y_Readout(&readout[1]) == 1, &readout[1], 1);
    qmz_X_Zero();
    qmz_X_Preset(1.5f);
    qmzCloseSession_SCALE();
    // Drops the library's state so that the next input starts afresh. The board must be
    // unregistered before returning, since it reads the caller's data.
    merrow::ResetStateForTests();
    dio::Unregister(id);
}

void PciCounterCard(const std::uint8_t* data, std::size_t size) {
    ostrel::ResetStateForTests();
    const auto board = std::make_shared<TReplyingBoard>(data, size);
    const dio::DeviceId id = dio::RegisterInterface(vendor::kPciCounterClass, board);
    Pci_OpenSession_SCALE();
    Pci_Get_PID_VID();
    float four[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    // All or nothing: if the call fails, none of the four may have changed.
    CheckUntouchedOnFailure(Pci_Read_XYZU_Position(&four[0], &four[1], &four[2], &four[3]), four, 4);
    for (std::int32_t axis = 0; axis < 4; ++axis) {
        // Set afresh for each axis, as a successful read of the previous one would have
        // overwritten the marker.
        float value = kUntouched;
        CheckUntouchedOnFailure(Pci_Readout(axis, &value), &value, 1);
    }
    std::uint16_t version = 0;
    Pci_Version_SCALE(&version);
    // 7 is no valid pin value, so a call that reports success without writing a pin is caught.
    std::uint8_t in0 = 7, in1 = 7;
    if (Pci_EXTERNAL_PIN_VALUE_SCALE(&in0, &in1)) Check(in0 <= 1 && in1 <= 1, "an input pin is 0 or 1");
    float latched[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    CheckUntouchedOnFailure(Pci_EXTERNAL_READ_VALUE(&latched[0], &latched[1], &latched[2], &latched[3]),
                            latched, 4);
    Pci_Ref_Zero(1);
    Pci_CloseSession_SCALE();
    ostrel::ResetStateForTests();
    dio::Unregister(id);
}

// Unlike the two functions above, the calls here run only after an open that answers 0. Their
// results are not compared with anything; the run only shows that they cope with any reply.
void MotionCard(const std::uint8_t* data, std::size_t size) {
    kestin::ResetTablesForTests();
    const auto board = std::make_shared<TReplyingBoard>(data, size);
    const dio::DeviceId id = dio::RegisterInterface(sim::kMotionBoardClass, board);
    std::uint16_t mask = 0;
    OrvaneMotDevAvailable(&mask);
    if (OrvaneMotDevOpen(0) == 0) {
        std::uint8_t busy = 0, value = 0;
        OrvaneMotBusy(0, 0x0F, &busy);
        std::int32_t p[4] = {};
        OrvaneMotGetLogicPosition(0, 0x0F, &p[0], &p[1], &p[2], &p[3]);
        std::uint16_t l[4] = {};
        OrvaneMotCheckLmt(0, 0x0F, &l[0], &l[1], &l[2], &l[3]);
        OrvaneMotDI(0, 0, &value);
        OrvaneMotStop(0, 0x0F, 0x0F);
        OrvaneMotDevClose(0);
    }
    kestin::ResetTablesForTests();
    dio::Unregister(id);
}

} // namespace

void BoardReplies(const std::uint8_t* data, std::size_t size) {
    // An empty input has no first byte to choose a board by.
    if (size == 0) return;
    // The first byte picks the library and the rest feeds its board: 7 % 3 is 1, the PCI card. A
    // one-byte input leaves nothing over, so every request to the board fails.
    switch (data[0] % 3) {
    case 0:
        return UsbScaleBox(data + 1, size - 1);
    case 1:
        return PciCounterCard(data + 1, size - 1);
    default:
        return MotionCard(data + 1, size - 1);
    }
}

} // namespace tavro::fuzz
