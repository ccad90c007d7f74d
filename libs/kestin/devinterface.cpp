/*
 * Reaches a device in three steps, each relying on the one before: collect the set of present
 * interfaces of a class, pick one by index and fetch its path, then open that path. Constructors
 * report through the DWORD they are given, 0 meaning success, so a caller has to test it before
 * using the object. Each destructor releases what its constructor obtained and copes with a
 * construction that stopped early.
 */
#include "devinterface.h"

#include <cstdlib>

namespace tavro::devinterface {

using namespace deviceio;

CDeviceInterfaceClass::CDeviceInterfaceClass(const GUID* guid, DWORD* error) {
    if (!guid || !error) {
        if (error) *error = ERROR_INVALID_PARAMETER;
        return;
    }
    *error = 0;
    guid_ = *guid;
    set_ = SetupDiGetClassDevsA(guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set_ == INVALID_HANDLE_VALUE) *error = GetLastError();
}

CDeviceInterfaceClass::~CDeviceInterfaceClass() {
    if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
    set_ = INVALID_HANDLE_VALUE;
}

CDeviceInterface::CDeviceInterface(CDeviceInterfaceClass* owner, DWORD index, DWORD* error) : owner_(owner) {
    if (!owner || !error) {
        if (error) *error = ERROR_INVALID_PARAMETER;
        return;
    }
    *error = 0;
    data_.cbSize = sizeof data_;
    if (!SetupDiEnumDeviceInterfaces(owner_->DevInfoSet(), nullptr, owner_->Guid(), index, &data_)) {
        *error = GetLastError();
        return;
    }
    DWORD size = 0;
    if (SetupDiGetDeviceInterfaceDetailA(owner_->DevInfoSet(), &data_, nullptr, 0, &size, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        // The size query has to fail for want of room; anything else is the error.
        *error = GetLastError() == 0 ? ERROR_INVALID_PARAMETER : GetLastError();
        return;
    }
    detail_ =
        TakeAllocationFault() ? nullptr : static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(std::malloc(size));
    if (!detail_) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return;
    }
    // SetupAPI expects the size of the fixed structure here, not the allocated size, which also
    // covers the path text.
    detail_->cbSize = kDetailDataSize;
    if (!SetupDiGetDeviceInterfaceDetailA(owner_->DevInfoSet(), &data_, detail_, size, nullptr, nullptr)) {
        *error = GetLastError();
        // Dropping the buffer makes DevicePath() return null instead of pointing at a path that
        // was never filled in.
        std::free(detail_);
        detail_ = nullptr;
    }
}

CDeviceInterface::~CDeviceInterface() {
    std::free(detail_);
}

HANDLE OpenDevice(const GUID* guid, DWORD index, DWORD* error) {
    DWORD local = 0;
    if (!error) error = &local;
    CDeviceInterfaceClass deviceClass(guid, error);
    if (*error != 0) return INVALID_HANDLE_VALUE;
    // Must stay alive until CreateFileA returns, because DevicePath() points into its buffer. The
    // opened handle does not depend on it.
    CDeviceInterface device(&deviceClass, index, error);
    if (*error != 0) return INVALID_HANDLE_VALUE;
    const HANDLE handle =
        CreateFileA(device.DevicePath(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (handle == INVALID_HANDLE_VALUE) *error = GetLastError();
    return handle;
}

} // namespace tavro::devinterface
