#pragma once
// Device-interface enumeration over the device layer: the present devices of one interface class,
// one enumerated interface with its device path, and the open step that combines them. The motion
// card library and the counter card library share this code.

#include "deviceio.h"

namespace tavro::devinterface {

using deviceio::DWORD;
using deviceio::GUID;
using deviceio::HANDLE;
using deviceio::HDEVINFO;

class CDeviceInterfaceClass {
public:
    CDeviceInterfaceClass(const GUID* guid, DWORD* error);
    ~CDeviceInterfaceClass();
    CDeviceInterfaceClass(const CDeviceInterfaceClass&) = delete;
    CDeviceInterfaceClass& operator=(const CDeviceInterfaceClass&) = delete;
    HDEVINFO DevInfoSet() const { return set_; }
    const GUID* Guid() const { return &guid_; }

private:
    HDEVINFO set_ = deviceio::INVALID_HANDLE_VALUE;
    GUID guid_{};
};

class CDeviceInterface {
public:
    CDeviceInterface(CDeviceInterfaceClass* owner, DWORD index, DWORD* error);
    ~CDeviceInterface();
    CDeviceInterface(const CDeviceInterface&) = delete;
    CDeviceInterface& operator=(const CDeviceInterface&) = delete;
    const char* DevicePath() const { return detail_ ? detail_->DevicePath : nullptr; }

private:
    CDeviceInterfaceClass* owner_;
    deviceio::SP_DEVICE_INTERFACE_DATA data_{};
    deviceio::SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail_ = nullptr;
};

// Opens interface `index` of the class for reading and writing, shared both ways; -1 with the
// error set when the class, the index or the open fails.
HANDLE OpenDevice(const GUID* guid, DWORD index, DWORD* error);

} // namespace tavro::devinterface
