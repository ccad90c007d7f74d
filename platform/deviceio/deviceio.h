#pragma once
// The device layer under the board libraries: device-interface enumeration, device handles,
// device I/O control and events, with the calling conventions and error numbers of the platform
// the libraries were written for. Requests are answered by simulated boards that register here
// under an interface class identifier (enumerated) or a plain name ("\\.\ezusb-0").
//
// One registry per process (this is a shared library). Handles are 32-bit numbers, never 0 or
// 0xFFFFFFFF. Each thread keeps its own last error. Test hooks: a request log, fault rules,
// devices made absent or held open elsewhere, and a count of open handles.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavro::deviceio {

using HANDLE = std::uint32_t;
using HDEVINFO = std::uint32_t;
using BOOL = int;
using DWORD = std::uint32_t;

inline constexpr HANDLE INVALID_HANDLE_VALUE = 0xFFFFFFFFu;

// Error numbers the callers see.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;

inline constexpr DWORD DIGCF_PRESENT = 0x02;
inline constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD FILE_SHARE_WRITE = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};

// The setup interface's records in their 32-bit layouts.
struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    std::uint32_t Reserved;
};
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 28);

struct SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    DWORD cbSize;
    char DevicePath[1];
};
// The size field of the detail block as the 32-bit callers set it: 4 bytes and one character.
inline constexpr DWORD kDetailDataSize = 5;

DWORD GetLastError();
void SetLastError(DWORD error);

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, void* parentWindow, DWORD flags);
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, void* deviceInfoData, const GUID* classGuid, DWORD memberIndex,
                                 SP_DEVICE_INTERFACE_DATA* data);
BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detailSize,
                                      DWORD* requiredSize, void* deviceInfoData);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD* returned, void* overlapped);
BOOL CloseHandle(HANDLE handle);

HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// ---- The simulated side -------------------------------------------------------------------

// An event object; handles refer to it, and a device that was handed one keeps it alive.
class Event {
public:
    Event(bool manualReset, bool initial) : manual_(manualReset), signalled_(initial) {}
    void Set();
    void Reset();
    // True when signalled within the time (INFINITE waits for ever). An auto-reset event is
    // reset by the wait it ends.
    bool Wait(DWORD milliseconds);
    int SetCount() const; // how many times Set was called (for tests)
    int Waiters() const;  // how many threads wait on it now (for tests)

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool manual_;
    bool signalled_;
    int sets_ = 0;
    int waiters_ = 0;
};

// A request as a device sees it.
struct Request {
    HANDLE handle;
    DWORD code;
    const std::uint8_t* in;
    DWORD inSize;
    std::uint8_t* out;
    DWORD outSize;
};

// A simulated device. Control answers one request: true with *returned set, or false with the
// error to report.
class Device {
public:
    virtual ~Device() = default;
    virtual bool Control(const Request& request, DWORD& returned, DWORD& error) = 0;
    virtual void Opened(HANDLE) {}
    virtual void Closed(HANDLE) {}
};

// The event behind a handle that a caller handed to a device, or null with error 6 (0, -1 and
// handles of other kinds are refused).
std::shared_ptr<Event> ReferenceEvent(HANDLE handle, DWORD& error);

using DeviceId = int;

// Registers a device under an interface class (enumerated in registration order; its path is
// made up from the class and a number) or under a name opened as "\\.\name".
DeviceId RegisterInterface(const GUID& classGuid, std::shared_ptr<Device> device);
DeviceId RegisterNamed(const std::string& name, std::shared_ptr<Device> device);
// Removes the device; its open handles fail every later request with error 6.
void Unregister(DeviceId id);
std::string DevicePathOf(DeviceId id);

// Test hooks.
void SetPresent(DeviceId id, bool present); // absent devices are not enumerated and cannot open
void SetHeld(DeviceId id, bool held);       // held open elsewhere without sharing
struct LoggedRequest {
    HANDLE handle;
    DeviceId device;
    DWORD code;
    std::vector<std::uint8_t> input;
};
// The requests since the last clear, the latest kRequestLogLimit / 2 at least.
inline constexpr std::size_t kRequestLogLimit = std::size_t{1} << 17;
std::vector<LoggedRequest> RequestLog();
void ClearRequestLog();
// A fault rule: requests for which `match` returns true fail with `error` (nothing reaches the
// device). Returns an id for RemoveFault.
using FaultMatch = std::function<bool(DeviceId, DWORD code, const std::uint8_t* in, DWORD inSize)>;
int AddFault(FaultMatch match, DWORD error = ERROR_GEN_FAILURE);
void RemoveFault(int id);
void ClearFaults();
// Enumeration detail allocation failure: the next `count` detail-block allocations of the
// enumeration helpers fail (consumed by TakeAllocationFault).
void FailNextAllocations(int count);
bool TakeAllocationFault();
int OpenHandleCount();

} // namespace tavro::deviceio
