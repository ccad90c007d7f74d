// Board discovery, opening, closing and reset, and the parameter file "Bandor.sys" in the machine
// folder.

#include "devinterface.h"
#include "files.h"
#include "registers.h"

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavro::kestin {

namespace {

// {FD79D321-1D48-4C12-9778-8C6D09B6EF2E}
constexpr deviceio::GUID kBoardClass{
    0xFD79D321, 0x1D48, 0x4C12, {0x97, 0x78, 0x8C, 0x6D, 0x09, 0xB6, 0xEF, 0x2E}};

// The handles discovery opened and that are still open: the next discovery closes them first.
std::vector<KestinHandle>& OpenedHandles() {
    static std::vector<KestinHandle> handles;
    return handles;
}

// A handle that is not in the list is left open. The entry goes before the close, so the next
// discovery cannot close it again, and the return is needed because erase invalidates the
// iterator.
void CloseOwned(KestinHandle handle) {
    auto& owned = OpenedHandles();
    for (auto it = owned.begin(); it != owned.end(); ++it)
        if (*it == handle) {
            owned.erase(it);
            deviceio::CloseHandle(handle);
            return;
        }
}

// One line of an axis block: its default and whether it is a 32-bit signed field.
struct Line {
    std::int64_t defaultValue;
    bool wide;
};
// The order here is the file's order within an axis block. TableValues fills the same positions
// from 0, while At and Program count the lines from 1, so a change must be made in all of them.
constexpr std::array<Line, 18> kLines{{
    {1, false},
    {8000000, true},
    {62, false},
    {0, false},
    {80, false},
    {80, false},
    {1000, false},
    {3000, false},
    {4000, false},
    {0, false},
    {0, false},
    {0, false},
    {0, false},
    {0, false},
    {2000000000, true},
    {-2000000000, true},
    {0, true},
    {0, true},
}};
// Four axis blocks of 18 lines. Value 40 belongs to axis 2 (40 / 18) and to kLines[4] (40 % 18),
// whose default is 80.
constexpr int kValues = 72;
using Values = std::array<std::int64_t, kValues>;

Values Defaults() {
    Values v{};
    for (int i = 0; i < kValues; ++i)
        v[i] = kLines[i % 18].defaultValue;
    return v;
}

// Number of lines a save writes before its stream is made to fail; a negative value means no
// fault.
int& SaveFault() {
    static int afterLines = -1;
    return afterLines;
}

std::filesystem::path ParameterFile() {
    return MachineFolder() / "Bandor.sys";
}

// Each value that is missing, not a number or outside its field takes its line's default.
Values Parse(const std::string& text) {
    // Starting from the defaults lets a short or empty text simply end the loop.
    Values v = Defaults();
    std::size_t pos = 0;
    for (int i = 0; i < kValues; ++i) {
        // Values are found by position among blank-separated words, not by line number. A word
        // that is no number still uses up its place, while a deleted one shifts all later values
        // forward.
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos >= text.size()) break;
        std::size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        std::int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, value);
        const Line& line = kLines[i % 18];
        const bool inField =
            line.wide ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value <= 65535;
        if (ec == std::errc() && ptr == text.data() + end && inField) v[i] = value;
        pos = end;
    }
    return v;
}

std::string Format(const Values& v) {
    std::string text;
    for (std::int64_t value : v) {
        // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run
        // out of room.
        char buffer[24];
        const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, ptr);
        text += "\r\n";
    }
    return text;
}

// The file's values; a missing file is created with the defaults first (when it cannot be, the
// defaults serve from memory).
Values ReadParameterFile() {
    const std::filesystem::path path = ParameterFile();
    std::ifstream in(path, std::ios::binary);
    // A file that exists but cannot be opened takes this path too.
    if (!in) {
        WriteFileAtomically(path, Format(Defaults()));
        return Defaults();
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

// Gathers the current tables in the layout Format writes and Parse reads, so a saved file can
// program a board later.
Values TableValues() {
    Values v{};
    for (int i = 0; i < 4; ++i) {
        std::int64_t* b = v.data() + 18 * i;
        b[0] = SD.M[i];
        b[1] = SD.R[i];
        b[2] = SD.K[i];
        b[3] = SD.Spare[i];
        b[4] = SD.A[i];
        b[5] = SD.D[i];
        b[6] = SD.SV[i];
        b[7] = SD.V[i];
        b[8] = SD.VMAX[i];
        b[9] = REG[REG_WR1 + i];
        b[10] = REG[REG_WR2 + i];
        b[11] = REG[REG_WR3 + i];
        // WR4 and WR5 exist once, not per axis, so their values are repeated in all four blocks.
        b[12] = REG[REG_WR4];
        b[13] = REG[REG_WR5];
        b[14] = SD.COMPP[i];
        b[15] = SD.COMPM[i];
        b[16] = PST_EP[i];
        b[17] = PST_LP[i];
    }
    return v;
}

// The line counts from 1, the axis from 0: At(v, 2, 5) is v[40]. Parse keeps each value within 32
// bits, so the cast loses nothing.
std::int32_t At(const Values& v, int axis, int line) {
    return static_cast<std::int32_t>(v[18 * axis + line - 1]);
}

// The mask 15 names all four axes, so one call carries one line of every block to board NUM.
KestinStatus WriteAll(std::uint16_t id, const Values& v, int line) {
    return OrvaneMotWrMultiReg(NUM, 15, id, At(v, 0, line), At(v, 1, line), At(v, 2, line), At(v, 3, line));
}

// Programs board NUM from the values, in the board's order; the first failing step's status.
KestinStatus Program(const Values& v) {
    if (NUM > 15) return kBadBoard;
    // All four multipliers are checked before the first write, so a zero in the last block leaves
    // the board untouched and the divisions below are defined.
    for (int i = 0; i < 4; ++i)
        if (At(v, i, 1) == 0) return kMultiplierZero; // no range from a multiplier of 0
    // Whole-number division: a multiplier of 1 gives 8000000, and 3 gives 2666666. The range line
    // of the file is not used for this.
    const std::int32_t ranges[4] = {8000000 / At(v, 0, 1), 8000000 / At(v, 1, 1), 8000000 / At(v, 2, 1),
                                    8000000 / At(v, 3, 1)};
    if (const KestinStatus s = OrvaneMotWrMultiReg(NUM, 15, 768, ranges[0], ranges[1], ranges[2], ranges[3]))
        return s;
    const KestinHandle h = h314[NUM];
    struct Step {
        int line;
        // One signature for all setters lets the table hold them; SetSV's result is turned into a
        // bool by comparing it with 0.
        bool (*write)(KestinHandle, std::uint8_t, std::uint16_t);
        KestinStatus failure;
    };
    static const Step steps[] = {
        {3, [](KestinHandle h, std::uint8_t a, std::uint16_t x) { return SetK(h, a, x); }, kKFailed},
        {5, [](KestinHandle h, std::uint8_t a, std::uint16_t x) { return SetA(h, a, x); }, kAFailed},
        {6, [](KestinHandle h, std::uint8_t a, std::uint16_t x) { return SetD(h, a, x); }, kDFailed},
        {7, [](KestinHandle h, std::uint8_t a, std::uint16_t x) { return SetSV(h, a, x) != 0; }, kSVFailed},
        {8, [](KestinHandle h, std::uint8_t a, std::uint16_t x) { return SetV(h, a, x); }, kVFailed},
    };
    // Each quantity goes to all four axes before the next begins, the start speed before the drive
    // speed. A failure stops here and leaves the earlier writes in place.
    for (const Step& step : steps)
        for (int i = 0; i < 4; ++i)
            if (!step.write(h, static_cast<std::uint8_t>(1u << i), Low16(At(v, i, step.line))))
                return step.failure;
    for (const auto& [id, line] : {std::pair<std::uint16_t, int>{771, 9},
                                   {4, 10},
                                   {8, 11},
                                   {12, 12},
                                   {258, 15},
                                   {259, 16},
                                   {256, 17},
                                   {257, 18}})
        if (const KestinStatus s = WriteAll(id, v, line)) return s;
    return kOk;
}

} // namespace

// The setting stays in force for later saves until it is called again with a negative value.
void SetSaveFaultForTests(int afterLines) {
    SaveFault() = afterLines;
}

// Clears the tables without closing anything. Handles from discovery stay in OpenedHandles, where
// the next discovery closes them.
void ResetTablesForTests() {
    std::memset(&SD, 0, sizeof SD);
    std::memset(REG, 0, sizeof REG);
    std::memset(LD, 0, sizeof LD);
    std::memset(&KestinGlobals, 0, sizeof KestinGlobals);
    std::memset(PST_LP, 0, sizeof PST_LP);
    std::memset(PST_EP, 0, sizeof PST_EP);
    for (KestinHandle& h : h314)
        h = KESTIN_NO_HANDLE;
    NUM = 0;
}

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

// Fills h314 by board number and sets one mask bit for each board found. NUM is left at the last
// board that answered, and the mask is written even when it is 0. A null mask is refused before
// any handle is closed.
KestinStatus OrvaneMotDevAvailable(uint16_t* mask) {
    if (!mask) return kBadAxis;
    // Handles of an earlier discovery are closed before the table is cleared.
    for (KestinHandle h : OpenedHandles())
        tavro::deviceio::CloseHandle(h);
    OpenedHandles().clear();
    for (KestinHandle& h : h314)
        h = KESTIN_NO_HANDLE;
    std::uint16_t found = 0;
    for (tavro::deviceio::DWORD index = 0; index < 16; ++index) {
        tavro::deviceio::DWORD error = 0;
        const KestinHandle h = tavro::devinterface::OpenDevice(&kBoardClass, index, &error);
        // The first index that does not open ends the search, so devices are expected at
        // consecutive indexes.
        if (h == KESTIN_NO_HANDLE) break;
        OpenedHandles().push_back(h);
        std::uint16_t id = 0;
        if (!GetID(h, &id)) {
            CloseOwned(h); // a board that cannot say its number is not used
            continue;
        }
        // The low four bits keep the number within the 16 entries of h314: an id of 0x0123 is
        // board 3 and sets mask bit 8.
        const int n = id & 0x0F;
        if (h314[n] != KESTIN_NO_HANDLE) CloseOwned(h314[n]); // two boards on one number: the later wins
        h314[n] = h;
        NUM = static_cast<uint8_t>(n);
        found |= static_cast<std::uint16_t>(1u << n);
    }
    *mask = found;
    return found ? kOk : kDeviceFailed;
}

// Reads the parameter file and programs the board that NUM names, whatever handle is passed, so
// NUM must be set first. If programming fails, the pattern ring and the active flag keep their old
// state.
KestinStatus Initial_Main_Board(KestinHandle) {
    Flag_Thread = 0;
    const Values values = ReadParameterFile();
    if (const KestinStatus s = Program(values)) return s;
    hEvent_T = KESTIN_NO_HANDLE;
    ClearBPBuffer();
    KestinGlobals.GV[GV_BP_ACTIVE] = 0;
    RecPara = 0;
    return kOk;
}

KestinStatus OrvaneMotDevOpen(uint8_t board) {
    if (board > 15) return kBadBoard;
    // Both marks of an empty entry are refused, and NUM changes only after this check.
    if (h314[board] == KESTIN_NO_HANDLE || h314[board] == 0) return kNotPresent;
    // The board opened is the board programmed.
    NUM = board;
    return Initial_Main_Board(h314[board]);
}

KestinStatus OrvaneMotDevClose(uint8_t board) {
    if (board > 15) return kBadBoard;
    if (h314[board] == KESTIN_NO_HANDLE) return kNoHandle;
    const KestinHandle h = h314[board];
    // The entry is emptied before the close, so a second close of the same board gets kNoHandle.
    h314[board] = KESTIN_NO_HANDLE;
    auto& owned = OpenedHandles();
    bool ours = false;
    // A handle may have reached the table by another way than discovery. CloseOwned would leave
    // such a handle open, so it is closed directly.
    for (KestinHandle o : owned)
        ours = ours || o == h;
    if (ours)
        CloseOwned(h);
    else
        tavro::deviceio::CloseHandle(h);
    return kOk;
}

KestinStatus OrvaneMotReset(uint8_t board) {
    if (board > 15) return kBadBoard;
    return RESET(h314[board]) ? kOk : kDeviceFailed;
}

// Saves the shared tables; the board number is only checked for its range. Lines go out one at a
// time so that a test fault can strike between two of them, and the result is that of the commit.
KestinStatus OrvaneMotSavePara(uint8_t board) {
    if (board > 15) return kBadBoard;
    const std::string text = Format(TableValues());
    tavro::AtomicFile file(ParameterFile());
    if (!file.IsOpen()) return kDeviceFailed;
    int lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        // Format ends each line with "\r\n", so the search always finds a '\n'. Without one, npos
        // + 1 would be 0 and the loop would not end.
        const std::size_t end = text.find('\n', start) + 1;
        // A fault setting of 0 fails the first line and 2 the third. Once badbit is set, the later
        // writes put out nothing.
        if (SaveFault() >= 0 && lines++ == SaveFault()) file.Stream().setstate(std::ios::badbit);
        file.Stream().write(text.data() + start, static_cast<std::streamsize>(end - start));
        start = end;
    }
    return file.Commit() ? kOk : kDeviceFailed;
}

} // extern "C"
