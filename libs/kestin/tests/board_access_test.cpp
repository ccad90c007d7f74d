/*
 * Checks the lowest layer of the library against a simulated motion board: table layouts, device
 * lookup, the exact requests of the register routines, and failing reads. Most checks compare the
 * request log of the device layer, the simulated chip registers and the library's own tables after
 * a call. The log and the injected faults belong to the device layer and not to a rig, so the
 * tests clear them around the calls they judge. The table-driven test runs its cases in order on
 * one rig, and some cases rely on what earlier ones left behind.
 */
#include "kestinrig.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

// C linkage carries no parameter or return types, so these declarations must be kept equal to the
// definitions by hand; the linker would not notice a difference.
extern "C" size_t KestinCSettingTableSize(void);
extern "C" size_t KestinCCompPOffset(void);
extern "C" size_t KestinCGlobalBlockSize(void);

using namespace tavro::kestin;
using namespace kestintest;

// Guards the sizes and offsets that C callers rely on. The setting table is 33 words of 32 bits,
// and GV and GV_R are two blocks of 3593 words each, one right after the other.
TEST(KestinBoardAccess, TablesKeepTheirLayoutsInC) {
    EXPECT_EQ(KestinCSettingTableSize(), 132u);
    EXPECT_EQ(KestinCCompPOffset(), 100u);
    EXPECT_EQ(KestinCGlobalBlockSize(), 2u * 3593 * 4);
    EXPECT_EQ(reinterpret_cast<const char*>(&KestinGlobals.GV_R) -
                  reinterpret_cast<const char*>(&KestinGlobals.GV),
              3593 * 4);
    // Byte offset 100 divided by 4 is word 25, so this checks from C++ what the offset above
    // checks from C.
    EXPECT_EQ(reinterpret_cast<const int32_t*>(&SD)[25], SD.COMPP[0]);
}

TEST(KestinBoardAccess, EnumerationReportsThePlatformsErrors) {
    using namespace devinterface;
    // A class under which no device is registered, so its set is valid but empty.
    const deviceio::GUID none{0xFD79D321, 0x1D48, 0x4C12, {0x97, 0x78, 0x8C, 0x6D, 0x09, 0xB6, 0xEF, 0x00}};
    // Starts at a value the calls do not produce here, so the 0 below shows that the constructor
    // wrote it.
    DWORD error = 99;
    {
        CDeviceInterfaceClass cls(&none, &error);
        EXPECT_EQ(error, 0u);
        EXPECT_NE(cls.DevInfoSet(), deviceio::INVALID_HANDLE_VALUE);
        // Index 0 is already past the end of an empty set, which the platform reports as having no
        // more items.
        CDeviceInterface device(&cls, 0, &error);
        EXPECT_EQ(error, deviceio::ERROR_NO_MORE_ITEMS);
        EXPECT_EQ(device.DevicePath(), nullptr);
    }
    EXPECT_EQ(OpenDevice(&none, 0, &error), deviceio::INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, deviceio::ERROR_NO_MORE_ITEMS);

    BoardRig rig;
    // Counted after the rig is up, so the rig's own handles are in both counts and a difference
    // can come only from the objects in the block.
    const int handlesBefore = deviceio::OpenHandleCount();
    {
        CDeviceInterfaceClass cls(&sim::kMotionBoardClass, &error);
        CDeviceInterface device(&cls, 0, &error);
        EXPECT_EQ(error, 0u);
        EXPECT_STREQ(device.DevicePath(), deviceio::DevicePathOf(rig.id).c_str());
        // An allocation failure of the detail block: error 8, no path, nothing leaked.
        deviceio::FailNextAllocations(1);
        CDeviceInterface starved(&cls, 0, &error);
        EXPECT_EQ(error, deviceio::ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(starved.DevicePath(), nullptr);
    }
    EXPECT_EQ(deviceio::OpenHandleCount(), handlesBefore); // the set was destroyed
    // Held elsewhere without sharing: the sharing error.
    deviceio::SetHeld(rig.id, true);
    EXPECT_EQ(OpenDevice(&sim::kMotionBoardClass, 0, &error), deviceio::INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, deviceio::ERROR_SHARING_VIOLATION);
    deviceio::SetHeld(rig.id, false);
}

TEST(KestinBoardAccess, RegisterRoutinesWriteTheirSequencesAndKeepTheirTables) {
    struct Case {
        const char* what;
        std::function<bool(KestinHandle)> call;
        // Each entry is the request code, the register offset and the value written; reads are
        // listed with 0 as their value.
        std::vector<std::tuple<DWORD, int, int>> requests;
        // With -1 the call must succeed and send exactly the listed requests. Any other value
        // makes writes to that offset fail, and the call must return false.
        int failOffset = -1;
        std::function<void(const sim::MotionBoardRegisters&)> check = nullptr;
    };
    // Order matters: the failing SetWR2 expects the 0x1234 of the case before it, and GetLP
    // expects the -2 that SetLP wrote.
    const Case cases[] = {
        {"SetWR2 on X and Z",
         [](KestinHandle h) { return SetWR2(h, 5, 0x1234) != 0; },
         {{W, 0, 0x050F}, {W, 8, 0x1234}},
         -1,
         [](const sim::MotionBoardRegisters& r) {
             // In 0x050F the high byte 5 names X and Z and the low byte is the NOP that selects
             // them for the next register write, so indexes 0 and 2 change and 1 does not.
             EXPECT_EQ(REG[REG_WR2 + 0], 0x1234);
             EXPECT_EQ(REG[REG_WR2 + 1], 0);
             EXPECT_EQ(REG[REG_WR2 + 2], 0x1234);
             EXPECT_EQ(r.axes[0].wr2, 0x1234);
             EXPECT_EQ(r.axes[1].wr2, 0);
             EXPECT_EQ(r.axes[2].wr2, 0x1234);
         }},
        {"SetWR2 failing at the register",
         [](KestinHandle h) { return SetWR2(h, 5, 0x4321) != 0; },
         {{W, 0, 0x050F}, {W, 8, 0x4321}},
         8,
         [](const sim::MotionBoardRegisters&) {
             EXPECT_EQ(REG[REG_WR2 + 0], 0x1234); // kept from the case before
             EXPECT_EQ(REG[REG_WR2 + 2], 0x1234);
         }},
        {"SetCompP failing still keeps COMPP",
         [](KestinHandle h) { return SetCompP(h, 2, 77777); },
         {{W, 28, 1}, {W, 24, 77777 - 65536}, {W, 0, 0x020B}},
         0,
         [](const sim::MotionBoardRegisters& r) {
             // 77777 splits into high word 1 and low word 12241. Both data words go out and the
             // command fails, so the table has the new value while the chip still has 0.
             EXPECT_EQ(SD.COMPP[1], 77777);
             EXPECT_EQ(r.axes[1].compP, 0);
         }},
        {"SetR raises 10000",
         [](KestinHandle h) { return SetR(h, 1, 10000); },
         {{W, 28, 0}, {W, 24, 16000}, {W, 0, 0x0100}},
         -1,
         [](const sim::MotionBoardRegisters& r) {
             // A range of 10000 would need multiplier 800; raised to 16000 it gives 8000000 /
             // 16000 = 500, the largest one.
             EXPECT_EQ(SD.R[0], 16000);
             EXPECT_EQ(SD.M[0], 500);
             EXPECT_EQ(r.axes[0].R, 16000);
         }},
        {"SetR lowers 9000000",
         [](KestinHandle h) { return SetR(h, 8, 9000000); },
         {{W, 28, 0x7A}, {W, 24, 0x1200}, {W, 0, 0x0800}},
         -1,
         [](const sim::MotionBoardRegisters& r) {
             // The limit 8000000 is 0x7A1200, hence the words 0x7A and 0x1200, and it gives
             // multiplier 1.
             EXPECT_EQ(SD.R[3], 8000000);
             EXPECT_EQ(SD.M[3], 1);
             EXPECT_EQ(r.axes[3].R, 8000000);
         }},
        {"SetA clamps",
         [](KestinHandle h) { return SetA(h, 1, 9000); },
         {{W, 24, 8000}, {W, 0, 0x0102}},
         -1,
         [](const sim::MotionBoardRegisters& r) {
             EXPECT_EQ(SD.A[0], 8000);
             EXPECT_EQ(r.axes[0].A, 8000);
         }},
        {"SetK does not",
         [](KestinHandle h) { return SetK(h, 1, 60000); },
         {{W, 24, 60000}, {W, 0, 0x0101}},
         -1,
         [](const sim::MotionBoardRegisters&) { EXPECT_EQ(SD.K[0], 60000); }},
        {"SetC low word first",
         [](KestinHandle h) { return SetC(h, 1, 0x00030004) != 0; },
         {{W, 24, 4}, {W, 28, 3}, {W, 0, 0x0108}}},
        {"SetLP low word first",
         [](KestinHandle h) { return SetLP(h, 2, -2) != 0; },
         {{W, 24, 0xFFFE}, {W, 28, 0xFFFF}, {W, 0, 0x0209}},
         -1,
         [](const sim::MotionBoardRegisters& r) {
             EXPECT_EQ(PST_LP[1], -2);
             EXPECT_EQ(r.axes[1].LP, -2);
         }},
        {"SetEP low word first",
         [](KestinHandle h) { return SetEP(h, 1, 0x00050006) != 0; },
         {{W, 24, 6}, {W, 28, 5}, {W, 0, 0x010A}}},
        {"SetP high word first",
         [](KestinHandle h) { return SetP(h, 1, 0x00050006); },
         {{W, 28, 5}, {W, 24, 6}, {W, 0, 0x0106}}},
        {"SetCompM high word first",
         [](KestinHandle h) { return SetCompM(h, 4, -1); },
         {{W, 28, 0xFFFF}, {W, 24, 0xFFFF}, {W, 0, 0x040C}}},
        {"GetLP latches, then RR6 before RR7",
         [](KestinHandle h) {
             std::int32_t v = 0;
             return GetLP(h, 2, &v) && v == -2 && PST_LP[1] == -2;
         },
         {{W, 0, 0x0210}, {R, 88, 0}, {R, 92, 0}}},
        {"GetLP with two axes keeps no position",
         [](KestinHandle h) {
             // The value 5 is a marker: mask 3 names no single axis, so neither kept position may
             // take the value read.
             PST_LP[0] = PST_LP[1] = 5;
             std::int32_t v = 0;
             return GetLP(h, 3, &v) && PST_LP[0] == 5 && PST_LP[1] == 5;
         },
         {{W, 0, 0x0310}, {R, 88, 0}, {R, 92, 0}}},
        {"GetRR2 selects its axes",
         [](KestinHandle h) {
             // Starts at 1 so that the 0 read back shows the output was written.
             std::uint16_t v = 1;
             return GetRR2(h, 4, &v) && v == 0;
         },
         {{W, 0, 0x040F}, {R, 72, 0}}},
        {"RESET", [](KestinHandle h) { return RESET(h) != 0; }, {{W, 0, 0x8000}}},
    };
    BoardRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deviceio::ClearRequestLog();
        if (c.failOffset >= 0) FailWritesTo(c.failOffset);
        EXPECT_EQ(c.call(rig.handle), c.failOffset < 0);
        // Cleared before the checks, so the fault of one case cannot reach the next.
        deviceio::ClearFaults();
        if (c.failOffset < 0) {
            EXPECT_EQ(BoardRig::Requests(), c.requests);
        } else {
            // A failed request ends the routine: nothing after it is sent.
            const auto sent = BoardRig::Requests();
            // Calling back() on an empty list is undefined, so the test has to stop here if
            // nothing was sent.
            ASSERT_FALSE(sent.empty());
            // The failing request itself is logged, so it must be the last entry.
            EXPECT_EQ(std::get<1>(sent.back()), c.failOffset);
        }
        if (c.check) c.check(rig.board->Registers());
    }
}

TEST(KestinBoardAccess, ReadsReportFailureAndLeaveTheirOutputs) {
    BoardRig rig;
    std::uint16_t id = 77;
    EXPECT_TRUE(GetID(rig.handle, &id));
    EXPECT_EQ(id, 0);
    // Fails read requests alone. The latch commands are writes and still succeed, so the position
    // and speed routines fail at their first read.
    deviceio::AddFault([](deviceio::DeviceId, DWORD code, const std::uint8_t*, DWORD) { return code == R; });
    // Set again because the successful read above replaced the marker with the board number 0.
    id = 77;
    std::int32_t position = 123;
    std::uint16_t speed = 9;
    EXPECT_FALSE(GetID(rig.handle, &id));
    EXPECT_FALSE(GetLP(rig.handle, 1, &position));
    EXPECT_FALSE(GetEP(rig.handle, 1, &position));
    EXPECT_FALSE(GetCV(rig.handle, 1, &speed));
    EXPECT_FALSE(GetCA(rig.handle, 1, &speed));
    EXPECT_EQ(id, 77);
    EXPECT_EQ(position, 123);
    EXPECT_EQ(speed, 9);
    deviceio::ClearFaults();

    // Handles -1 and 0 fail in the device layer before any request.
    deviceio::ClearRequestLog();
    for (KestinHandle bad : {KESTIN_NO_HANDLE, 0u}) {
        EXPECT_FALSE(outpw(bad, 0, 0x8000));
        EXPECT_EQ(deviceio::GetLastError(), deviceio::ERROR_INVALID_HANDLE);
    }
    EXPECT_TRUE(deviceio::RequestLog().empty());
    // The board answers unknown codes with 1 and unknown offsets with 87; arming is kept.
    EXPECT_FALSE(deviceio::DeviceIoControl(rig.handle, 0x222010, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(deviceio::GetLastError(), deviceio::ERROR_INVALID_FUNCTION);
    // Offset 2 lies between WR0 and WR1, and 96 below lies between RR7 and EXT, so neither is a
    // register.
    EXPECT_FALSE(outpw(rig.handle, 2, 1));
    EXPECT_EQ(deviceio::GetLastError(), deviceio::ERROR_INVALID_PARAMETER);
    std::uint16_t value = 0;
    EXPECT_FALSE(inpw(rig.handle, 96, &value));
    EXPECT_TRUE(ArmEvent(rig.handle));
    EXPECT_TRUE(rig.board->Armed());
}
