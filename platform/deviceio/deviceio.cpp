/*
 * Simulates the platform's calls for events, device enumeration and device requests inside the
 * process. One registry under one mutex maps handles to objects, and registered Device objects
 * answer the requests. A caller enumerates an interface class, fetches a member's path, opens it
 * with CreateFileA, sends requests with DeviceIoControl and ends with CloseHandle. Devices are
 * called after the registry's lock is released, so they may call back into these functions. The
 * remaining functions register devices, hide or block them, inject faults and expose the request
 * log.
 */
#include "deviceio.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace tavro::deviceio {

namespace {

// Kept per thread, as on the platform, so a failure on one thread does not overwrite the code
// another is about to read.
thread_local DWORD lastError = ERROR_SUCCESS;

// A named entry is left out of class enumeration and is reached by its path. Clearing present
// makes opens fail as not found; setting held makes them fail as a sharing violation.
struct Entry {
    DeviceId id = 0;
    bool named = false;
    GUID guid{};
    std::string path;
    std::shared_ptr<Device> device;
    bool present = true;
    bool held = false;
};

// What a handle stands for; kind tells which of the other fields are filled. A device object
// shares ownership of its target, so the device outlives Unregister until the handle is closed.
struct Object {
    enum class Kind { Device, Event, DevInfo } kind = Kind::Device;
    DeviceId device = 0;
    std::shared_ptr<Device> target;
    DWORD access = 0;
    DWORD share = 0;
    std::shared_ptr<Event> event;
    std::vector<Entry> members; // a device-information set's snapshot
};

struct Fault {
    int id;
    FaultMatch match;
    DWORD error;
};

// The mutex guards all the fields. The methods do not lock, so callers must hold it already, and
// must not take it twice, since std::mutex is not recursive.
struct Registry {
    std::mutex mutex;
    std::vector<Entry> devices;
    std::map<HANDLE, Object> objects;
    HANDLE next = 0x100;
    DeviceId nextId = 1;
    std::vector<LoggedRequest> log;
    std::vector<Fault> faults;
    int nextFault = 1;
    int allocationFaults = 0;

    // Handles are multiples of 4 like the platform's, never 0 or all ones, never reused while open.
    HANDLE NewHandle(Object object) {
        do {
            // The first handle is 0x104. When the value runs out of range it starts again there,
            // and the loop passes over numbers still in the map.
            next += 4;
            if (next == 0 || next == INVALID_HANDLE_VALUE || next < 0x100) next = 0x104;
        } while (objects.count(next));
        objects.emplace(next, std::move(object));
        return next;
    }
    // The pointer leads into the vector, so it is good only while the lock is held and no device
    // is added or removed.
    Entry* Find(DeviceId id) {
        for (Entry& e : devices)
            if (e.id == id) return &e;
        return nullptr;
    }
    // A handle of another kind gives null just like an unknown one, so an event handle passed to
    // DeviceIoControl is reported as invalid.
    Object* Get(HANDLE h, Object::Kind kind) {
        const auto it = objects.find(h);
        return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
    }
};

// Built by the first caller, which the language makes thread-safe, so static objects elsewhere may
// register devices during their own construction.
Registry& TheRegistry() {
    static Registry* registry = new Registry; // lives to the end of the process: devices close late
    return *registry;
}

// Returns the platform's FALSE, so a function can record its error and leave in one statement.
BOOL Fail(DWORD error) {
    lastError = error;
    return 0;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a signed char can produce.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string GuidText(const GUID& g) {
    // The braced text has 38 characters, so with its terminator it takes 39 of the 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return text;
}

// Whether an open with this access and sharing can live beside the existing one.
bool Compatible(const Object& open, DWORD access, DWORD share) {
    const auto wants = [](DWORD a, DWORD bit) { return (a & bit) != 0; };
    // The check runs both ways: the new access against the sharing the existing open granted, then
    // the existing access against the sharing the new one offers. An existing read and write open
    // with share 0 thus blocks further reading or writing opens, while an open that asks for
    // neither passes if it shares both.
    if (wants(access, GENERIC_READ) && !(open.share & FILE_SHARE_READ)) return false;
    if (wants(access, GENERIC_WRITE) && !(open.share & FILE_SHARE_WRITE)) return false;
    if (wants(open.access, GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
    if (wants(open.access, GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
    return true;
}

} // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

// ---- Events ---------------------------------------------------------------------------------

void Event::Set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        // Counts calls, not changes of state: setting an event that is already signalled still
        // adds one.
        ++sets_;
    }
    // Notified after the lock is released, so woken threads need not block on it at once. All
    // waiters wake, but on an auto-reset event the first to run clears the flag and the others go
    // back to waiting.
    changed_.notify_all();
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool Event::Wait(DWORD milliseconds) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return signalled_; };
    // Raised under the mutex, which is released only when the wait really begins. A thread that
    // sees the number through Waiters() therefore knows this one is waiting and will not miss a
    // Set().
    ++waiters_;
    bool signalled = true;
    if (milliseconds == INFINITE)
        changed_.wait(lock, ready);
    else
        signalled = changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    --waiters_;
    if (!signalled) return false;
    // An auto-reset event is consumed by the waiter that saw it, still under the lock, so one
    // Set() releases one waiter.
    if (!manual_) signalled_ = false;
    return true;
}

int Event::SetCount() const {
    std::lock_guard lock(mutex_);
    return sets_;
}

int Event::Waiters() const {
    std::lock_guard lock(mutex_);
    return waiters_;
}

// The security and name arguments are ignored, so two calls with the same name create two separate
// events.
HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    Object object;
    object.kind = Object::Kind::Event;
    object.event = std::make_shared<Event>(manualReset != 0, initialState != 0);
    lastError = ERROR_SUCCESS;
    return r.NewHandle(std::move(object));
}

namespace {

// Copies the shared reference under the registry's lock and lets the lock go, so a long wait on
// the event does not hold up other handle calls.
std::shared_ptr<Event> EventOf(HANDLE handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    Object* object = r.Get(handle, Object::Kind::Event);
    return object ? object->event : nullptr;
}

} // namespace

// Gives the caller an owning reference that stays valid after the handle is closed. The outcome
// goes into error and leaves the thread's last error alone.
std::shared_ptr<Event> ReferenceEvent(HANDLE handle, DWORD& error) {
    std::shared_ptr<Event> event = EventOf(handle);
    error = event ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    return event;
}

BOOL SetEvent(HANDLE handle) {
    const std::shared_ptr<Event> event = EventOf(handle);
    if (!event) return Fail(ERROR_INVALID_HANDLE);
    event->Set();
    return 1;
}

BOOL ResetEvent(HANDLE handle) {
    const std::shared_ptr<Event> event = EventOf(handle);
    if (!event) return Fail(ERROR_INVALID_HANDLE);
    event->Reset();
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // -1 is the platform's pseudo-handle of the current process, which never becomes signalled
    // while the caller runs: the wait lasts its time, as there.
    if (handle == INVALID_HANDLE_VALUE) {
        // An infinite wait on the pseudo-handle never returns; a finite one sleeps its full time
        // and reports a timeout.
        if (milliseconds == INFINITE)
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return WAIT_TIMEOUT;
    }
    // The waiter holds its own reference: closing the handle meanwhile frees nothing under it.
    const std::shared_ptr<Event> event = EventOf(handle);
    if (!event) {
        lastError = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
    }
    return event->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// ---- Enumeration ----------------------------------------------------------------------------

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char*, void*, DWORD flags) {
    // Only lookups by interface class are supported; a null class or a missing
    // DIGCF_DEVICEINTERFACE flag is refused.
    if (!classGuid || !(flags & DIGCF_DEVICEINTERFACE)) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    Object object;
    object.kind = Object::Kind::DevInfo;
    // The set copies the matching entries, so devices registered, removed or hidden afterwards do
    // not shift the indexes of an enumeration in progress. An empty set is still a success and
    // gets a handle.
    for (const Entry& e : r.devices)
        if (!e.named && e.guid == *classGuid && (e.present || !(flags & DIGCF_PRESENT)))
            object.members.push_back(e);
    lastError = ERROR_SUCCESS;
    return r.NewHandle(std::move(object));
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, void*, const GUID* classGuid, DWORD memberIndex,
                                 SP_DEVICE_INTERFACE_DATA* data) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const Object* object = r.Get(set, Object::Kind::DevInfo);
    if (!object) return Fail(ERROR_INVALID_HANDLE);
    if (!classGuid) return Fail(ERROR_INVALID_PARAMETER);
    if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < object->members.size(); ++i) {
        if (!(object->members[i].guid == *classGuid)) continue;
        // memberIndex counts matching members only. Callers raise it from 0 until
        // ERROR_NO_MORE_ITEMS tells them the list has ended.
        if (seen++ != memberIndex) continue;
        data->InterfaceClassGuid = *classGuid;
        data->Flags = 1; // active
        // Stores the position plus one for SetupDiGetDeviceInterfaceDetailA, which takes 0 as a
        // structure that was never filled in: the first member gets 1 and is looked up at index 0.
        data->Reserved = static_cast<std::uint32_t>(i + 1);
        lastError = ERROR_SUCCESS;
        return 1;
    }
    return Fail(ERROR_NO_MORE_ITEMS);
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detailSize,
                                      DWORD* requiredSize, void*) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const Object* object = r.Get(set, Object::Kind::DevInfo);
    if (!object) return Fail(ERROR_INVALID_HANDLE);
    if (!data || data->Reserved == 0 || data->Reserved > object->members.size())
        return Fail(ERROR_INVALID_PARAMETER);
    const std::string& path = object->members[data->Reserved - 1].path;
    // Room for the leading cbSize field, the path and its terminator: a path of 60 characters
    // needs 65 bytes.
    const auto required = static_cast<DWORD>(sizeof(DWORD) + path.size() + 1);
    // Reported before the buffer is checked, because callers ask twice: first with a null detail
    // and size 0, which fails with ERROR_INSUFFICIENT_BUFFER but yields the size, then with a
    // buffer that large.
    if (requiredSize) *requiredSize = required;
    if (!detail) return Fail(detailSize == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_USER_BUFFER);
    if (detail->cbSize != kDetailDataSize) return Fail(ERROR_INVALID_USER_BUFFER);
    if (detailSize < required) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    lastError = ERROR_SUCCESS;
    return 1;
}

// The one way to release a set, since CloseHandle refuses this kind. The snapshot's references to
// its devices go with it.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (!r.Get(set, Object::Kind::DevInfo)) return Fail(ERROR_INVALID_HANDLE);
    r.objects.erase(set);
    lastError = ERROR_SUCCESS;
    return 1;
}

// ---- Device handles -------------------------------------------------------------------------

HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD, HANDLE) {
    if (!path || disposition != OPEN_EXISTING) {
        lastError = path ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<Device> target;
    HANDLE handle = INVALID_HANDLE_VALUE;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        // Paths are compared without regard to case, so a caller may change the case of an
        // enumerated path and still open it.
        const std::string wanted = Lower(path);
        const auto it = std::find_if(r.devices.begin(), r.devices.end(),
                                     [&](const Entry& e) { return Lower(e.path) == wanted; });
        if (it == r.devices.end() || !it->present) {
            lastError = ERROR_FILE_NOT_FOUND;
            return INVALID_HANDLE_VALUE;
        }
        // A held device refuses each open. Otherwise the request must agree with every handle now
        // open on the same device, and one conflict is enough to refuse it.
        bool shared = !it->held;
        for (const auto& [h, object] : r.objects)
            if (object.kind == Object::Kind::Device && object.device == it->id &&
                !Compatible(object, access, shareMode))
                shared = false;
        if (!shared) {
            lastError = ERROR_SHARING_VIOLATION;
            return INVALID_HANDLE_VALUE;
        }
        Object object;
        object.kind = Object::Kind::Device;
        object.device = it->id;
        object.target = it->device;
        object.access = access;
        object.share = shareMode;
        target = it->device;
        handle = r.NewHandle(std::move(object));
    }
    // Called after the lock is released and the handle is in the map, so the device may already
    // use the handle in calls of its own.
    target->Opened(handle);
    lastError = ERROR_SUCCESS;
    return handle;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD* returned, void*) {
    std::shared_ptr<Device> target;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        const Object* object = r.Get(device, Object::Kind::Device);
        // Once a device is unregistered, requests on its open handles fail, although the object
        // still keeps the device alive.
        if (!object || !r.Find(object->device)) return Fail(ERROR_INVALID_HANDLE);
        const auto* bytes = static_cast<const std::uint8_t*>(in);
        // The log keeps the latest requests only: a program on simulated boards runs for days.
        if (r.log.size() >= kRequestLogLimit) r.log.erase(r.log.begin(), r.log.begin() + kRequestLogLimit / 2);
        // Logged before the faults are tried, so a request that a fault rejects still appears in
        // the log.
        r.log.push_back(
            {device, object->device, code,
             bytes ? std::vector<std::uint8_t>(bytes, bytes + inSize) : std::vector<std::uint8_t>{}});
        // The earliest added fault that matches decides the error, and the device is not called.
        // Matchers run under the registry's lock, so one that called a locking function of this
        // namespace would deadlock.
        for (const Fault& fault : r.faults)
            if (fault.match(object->device, code, bytes, bytes ? inSize : 0)) return Fail(fault.error);
        target = object->target;
    }
    // The device answers outside the registry's lock: it may look up a handed event.
    DWORD count = 0;
    DWORD error = ERROR_SUCCESS;
    // A null buffer is passed on with size 0 whatever the caller claimed, so a device can rely on
    // the sizes alone.
    const Request request{device,
                          code,
                          static_cast<const std::uint8_t*>(in),
                          in ? inSize : 0,
                          static_cast<std::uint8_t*>(out),
                          out ? outSize : 0};
    // The local reference keeps the device alive should another thread close the handle during the
    // call.
    const bool ok = target->Control(request, count, error);
    // A device that claims more than the caller's buffer holds cannot make the caller read past it.
    if (returned) *returned = ok ? std::min(count, out ? outSize : 0) : 0;
    // A device that fails without giving a reason is reported as ERROR_GEN_FAILURE, so a failed
    // call never leaves a success code behind.
    if (!ok) return Fail(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error);
    lastError = ERROR_SUCCESS;
    return 1;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<Device> closing;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        const auto it = r.objects.find(handle);
        if (it == r.objects.end() || it->second.kind == Object::Kind::DevInfo)
            return Fail(ERROR_INVALID_HANDLE);
        // Taken before the object is erased, so the device still exists for Closed(), which runs
        // outside the lock. An event needs no such call: its waiters hold their own references.
        if (it->second.kind == Object::Kind::Device) closing = it->second.target;
        r.objects.erase(it);
    }
    if (closing) closing->Closed(handle);
    lastError = ERROR_SUCCESS;
    return 1;
}

// ---- Registration and test hooks ------------------------------------------------------------

DeviceId RegisterInterface(const GUID& classGuid, std::shared_ptr<Device> device) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    Entry e;
    e.id = r.nextId++;
    e.guid = classGuid;
    // The id makes each path unique, even for two cards of one class. Ids count upwards and are
    // not given out again after Unregister.
    e.path = "\\\\?\\sim#dev#" + std::to_string(e.id) + "#" + GuidText(classGuid);
    e.device = std::move(device);
    r.devices.push_back(std::move(e));
    return r.devices.back().id;
}

DeviceId RegisterNamed(const std::string& name, std::shared_ptr<Device> device) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    Entry e;
    e.id = r.nextId++;
    e.named = true;
    e.path = "\\\\.\\" + name;
    e.device = std::move(device);
    r.devices.push_back(std::move(e));
    return r.devices.back().id;
}

// Removes the entry but not the handles open on it; these still count in OpenHandleCount and still
// have to be closed.
void Unregister(DeviceId id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.devices, [&](const Entry& e) { return e.id == id; });
}

std::string DevicePathOf(DeviceId id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const Entry* e = r.Find(id);
    // An unknown id gives an empty string.
    return e ? e->path : std::string();
}

// Affects later opens and enumerations that ask for present devices; requests on a handle already
// open go on working. An unknown id is ignored.
void SetPresent(DeviceId id, bool present) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (Entry* e = r.Find(id)) e->present = present;
}

// Makes new opens fail as if someone else had the device exclusively, without touching handles
// already open.
void SetHeld(DeviceId id, bool held) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (Entry* e = r.Find(id)) e->held = held;
}

// Returns a copy, so the caller can walk it without the lock while new requests are logged.
std::vector<LoggedRequest> RequestLog() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.log;
}

void ClearRequestLog() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.log.clear();
}

// The fault stays active until RemoveFault gets the returned id or ClearFaults drops the whole
// list.
int AddFault(FaultMatch match, DWORD error) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.faults.push_back({r.nextFault, std::move(match), error});
    return r.nextFault++;
}

void RemoveFault(int id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.faults, [&](const Fault& f) { return f.id == id; });
}

void ClearFaults() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.faults.clear();
}

void FailNextAllocations(int count) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Replaces the number still pending rather than adding to it.
    r.allocationFaults = count;
}

// Each true uses up one pending failure: after FailNextAllocations(2) two calls return true and
// the next returns false.
bool TakeAllocationFault() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (r.allocationFaults <= 0) return false;
    --r.allocationFaults;
    return true;
}

// Counts events and device-information sets as well as devices, so a forgotten handle of any of
// these kinds shows up.
int OpenHandleCount() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.objects.size());
}

} // namespace tavro::deviceio
