/*
 * Drives the device layer through its public calls, with small simulated boards on the other side.
 * A test registers a board, opens it by path, sends requests, and checks both the result and the
 * thread's last error, which has to be read straight after the failing call because a later call
 * may replace it. Registry, request log and fault rules are shared by the whole process, so each
 * test closes its handles and unregisters its devices at the end. The event tests also use a
 * second thread, to show that a wait outlives the handle it was started on.
 */
#include "deviceio.h"
#include "eventually.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace tavro::deviceio;

namespace {

// Answers every request with its input echoed; keeps the event it was handed.
class EchoDevice : public Device {
public:
    // Code 0x22200C hands over an event handle in the first four input bytes; all other codes are
    // echoed.
    bool Control(const Request& request, DWORD& returned, DWORD& error) override {
        if (request.code == 0x22200C) {
            HANDLE h = 0;
            // A shorter input would make the copy below read past its end.
            if (request.inSize < 4) {
                error = ERROR_INVALID_PARAMETER;
                return false;
            }
            // Copied bytewise because the input is a plain byte pointer with no promise of
            // alignment.
            std::memcpy(&h, request.in, 4);
            // On refusal ReferenceEvent fills in error and gives null, which also drops an event
            // accepted earlier. On success the shared pointer keeps the event alive after the
            // caller closes its handle.
            event = ReferenceEvent(h, error);
            return event != nullptr;
        }
        // The smaller size bounds the copy: 4 bytes in with no room for output echoes nothing and
        // reports 0.
        const DWORD n = std::min(request.inSize, request.outSize);
        // With a size of 0 the pointers may be null, and memcpy must not be given null even for no
        // bytes.
        if (n) std::memcpy(request.out, request.in, n);
        returned = n;
        return true;
    }
    std::shared_ptr<Event> event;
};

// The identifiers differ in their last byte alone, so each tag is a class of its own and a test
// sees just the boards it registered under it.
GUID TestClass(std::uint8_t tag) {
    return {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, tag}};
}

// Gets a path by the platform's two-step protocol: ask for the size, then fetch into a block of
// that size. Past the last interface it returns an empty string with the enumeration's error; on
// success error is 0.
std::string PathAt(HDEVINFO set, const GUID& guid, DWORD index, DWORD& error) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data)) {
        error = GetLastError();
        return {};
    }
    DWORD size = 0;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<char> block(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(block.data());
    // Five, not sizeof the struct: padding rounds the struct up to 8, while the field counts 4
    // bytes and one character.
    detail->cbSize = kDetailDataSize;
    EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr));
    error = 0;
    // The path is copied into the returned string before the block is freed.
    return detail->DevicePath;
}

// Claims to have written more than it was given room for.
class BoastingDevice : public Device {
public:
    // No buffer is touched, so the test may pass a null output; 1000 exceeds both sizes it tries,
    // 4 and 0.
    bool Control(const Request&, DWORD& returned, DWORD&) override {
        returned = 1000;
        return true;
    }
};

} // namespace

TEST(DeviceIo, TheCountReturnedNeverExceedsTheOutputBuffer) {
    const DeviceId id = RegisterNamed("boasting-1", std::make_shared<BoastingDevice>());
    HANDLE h = CreateFileA(DevicePathOf(id).c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::uint32_t word = 1, reply = 0;
    // Starts at 7 so that neither expected count, 4 or 0, can be a leftover.
    DWORD got = 7;
    EXPECT_TRUE(DeviceIoControl(h, 0x222004, &word, 4, &reply, 4, &got, nullptr));
    EXPECT_EQ(got, 4u);
    EXPECT_TRUE(DeviceIoControl(h, 0x222004, &word, 4, nullptr, 0, &got, nullptr));
    EXPECT_EQ(got, 0u);
    CloseHandle(h);
    Unregister(id);
}

TEST(DeviceIo, EnumeratesPresentInterfacesInOrderAndOpensThem) {
    const GUID empty = TestClass(1);
    // A class without devices still yields a valid set; its emptiness shows at index 0, as error
    // 259.
    HDEVINFO none = SetupDiGetClassDevsA(&empty, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(none, INVALID_HANDLE_VALUE);
    DWORD error = 0;
    EXPECT_EQ(PathAt(none, empty, 0, error), "");
    EXPECT_EQ(error, ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(none));

    const GUID guid = TestClass(2);
    const DeviceId a = RegisterInterface(guid, std::make_shared<EchoDevice>());
    const DeviceId hidden = RegisterInterface(guid, std::make_shared<EchoDevice>());
    const DeviceId b = RegisterInterface(guid, std::make_shared<EchoDevice>());
    // The middle of three is hidden, so finding b at index 1 proves that an absent device takes up
    // no index.
    SetPresent(hidden, false);
    HDEVINFO set = SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_EQ(PathAt(set, guid, 0, error), DevicePathOf(a));
    EXPECT_EQ(PathAt(set, guid, 1, error), DevicePathOf(b));
    EXPECT_EQ(PathAt(set, guid, 2, error), "");
    EXPECT_EQ(error, ERROR_NO_MORE_ITEMS);
    SetupDiDestroyDeviceInfoList(set);

    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    HANDLE h = CreateFileA(DevicePathOf(a).c_str(), rw, 3, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(h, 0u);
    HANDLE second = CreateFileA(DevicePathOf(a).c_str(), rw, 3, nullptr, OPEN_EXISTING, 0, 0);
    EXPECT_NE(second, INVALID_HANDLE_VALUE); // shared both ways
    CloseHandle(second);

    std::uint32_t word = 0x00080005, reply = 0;
    DWORD got = 0;
    EXPECT_TRUE(DeviceIoControl(h, 0x222004, &word, 4, &reply, 4, &got, nullptr));
    EXPECT_EQ(reply, word);
    EXPECT_EQ(got, 4u);
    CloseHandle(h);
    Unregister(a);
    Unregister(hidden);
    Unregister(b);
}

TEST(DeviceIo, OpenFailuresCarryThePlatformsErrors) {
    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    const DeviceId id = RegisterNamed("ezusb-7", std::make_shared<EchoDevice>());
    struct Case {
        const char* name;
        bool held;
        DWORD share;
        DWORD error;
    } cases[] = {
        {"\\\\.\\ezusb-9", false, 3, ERROR_FILE_NOT_FOUND},
        {"\\\\.\\EZUSB-7", true, 3, ERROR_SHARING_VIOLATION},
        {"\\\\.\\ezusb-7", false, 0, ERROR_SHARING_VIOLATION}, // an unshared open is already there
    };
    // This open shares both ways; in the third case the conflict comes from the newcomer's share
    // mode of 0. The second case's upper-case name must find the same device, or the error would
    // be 2 instead of 32.
    HANDLE exclusive = CreateFileA("\\\\.\\ezusb-7", rw, 3, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that the hold of the second does not carry over and explain
        // the third's failure.
        SetHeld(id, c.held);
        EXPECT_EQ(CreateFileA(c.name, rw, c.share, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetHeld(id, false);
    CloseHandle(exclusive);
    Unregister(id);
}

TEST(DeviceIo, BadHandlesFailWithoutReachingTheDeviceAndFaultsAreInjected) {
    auto device = std::make_shared<EchoDevice>();
    const DeviceId id = RegisterNamed("board-x", device);
    HANDLE h = CreateFileA("\\\\.\\board-x", GENERIC_READ | GENERIC_WRITE, 3, nullptr, OPEN_EXISTING, 0, 0);
    // Cleared after the open, so the counts below cover just this test's requests.
    ClearRequestLog();
    std::uint32_t word = 1;
    for (HANDLE bad : {HANDLE(0), INVALID_HANDLE_VALUE, HANDLE(h + 4000)}) {
        EXPECT_FALSE(DeviceIoControl(bad, 0x222000, &word, 4, nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_TRUE(RequestLog().empty());

    const int fault =
        AddFault([](DeviceId, DWORD code, const std::uint8_t*, DWORD) { return code == 0x222000; });
    EXPECT_FALSE(DeviceIoControl(h, 0x222000, &word, 4, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_TRUE(DeviceIoControl(h, 0x222004, &word, 4, &word, 4, nullptr, nullptr));
    RemoveFault(fault);
    // Two entries: the faulted request and the one that passed. The three with bad handles left
    // none.
    ASSERT_EQ(RequestLog().size(), 2u); // the failed request is logged too
    EXPECT_EQ(RequestLog()[0].code, 0x222000u);

    // A handed event is checked: -1, 0 and a device's handle are refused with 6.
    for (HANDLE bad : {INVALID_HANDLE_VALUE, HANDLE(0), h}) {
        // The request's own handle is good here; the bad one travels as input, so the error comes
        // from ReferenceEvent by way of the device.
        EXPECT_FALSE(DeviceIoControl(h, 0x22200C, &bad, 4, nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    HANDLE event = CreateEventA(nullptr, 0, 0, nullptr);
    EXPECT_TRUE(DeviceIoControl(h, 0x22200C, &event, 4, nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(device->event);
    // Closing the caller's handle leaves the device's reference working.
    const int before = OpenHandleCount();
    CloseHandle(event);
    EXPECT_EQ(OpenHandleCount(), before - 1);
    device->event->Set();
    EXPECT_TRUE(device->event->Wait(0));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(h);
    Unregister(id);
}

namespace {

// Waits, with a generous deadline, until that many threads wait on the event.
bool WaitersArrive(const Event& event, int count) {
    return Eventually([&] { return event.Waiters() >= count; });
}

} // namespace

TEST(DeviceIo, EventsWaitSignalAndOutliveTheirHandles) {
    const auto start = std::chrono::steady_clock::now();
    // On this platform -1 is also the pseudo handle of the current process, so waiting on it times
    // out instead of failing, unlike 0 below.
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 50), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(WaitForSingleObject(0, 10), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE autoReset = CreateEventA(nullptr, 0, 1, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT); // the wait took the signal
    HANDLE manual = CreateEventA(nullptr, 1, 0, nullptr);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    // A thread waits while the handle is closed under it: it waits on a live object, which a
    // device holding its own reference can still signal.
    DWORD error = 0;
    const std::shared_ptr<Event> held = ReferenceEvent(autoReset, error);
    ASSERT_TRUE(held);
    DWORD result = 0;
    std::thread waiter([&] { result = WaitForSingleObject(autoReset, 60000); });
    // Without this the handle could be closed before the thread has looked it up, and the wait
    // would fail.
    ASSERT_TRUE(WaitersArrive(*held, 1));
    EXPECT_TRUE(CloseHandle(autoReset));
    held->Set();
    // The join comes before result is read; until then the other thread may still be writing it.
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_FALSE(CloseHandle(autoReset));

    const std::shared_ptr<Event> manualHeld = ReferenceEvent(manual, error);
    ASSERT_TRUE(manualHeld);
    DWORD signalled = 0;
    std::thread signalledWaiter([&] { signalled = WaitForSingleObject(manual, INFINITE); });
    ASSERT_TRUE(WaitersArrive(*manualHeld, 1));
    SetEvent(manual);
    signalledWaiter.join();
    EXPECT_EQ(signalled, WAIT_OBJECT_0);
    CloseHandle(manual);
}
