// Register and parameter access by identifier: one value for the axes of a mask, or one value per
// axis.

#include "registers.h"

#include <cmath>

namespace tavro::kestin {

namespace {

// The RR identifiers double as register offsets: ReadOne hands them to inpw unchanged, so they
// cannot be renumbered freely. The identifiers from kIdSV to kIdK must stay contiguous, because
// IsSpeedParameter tests them as a range. The public functions below switch on the same numbers as
// literals.
enum : std::uint16_t {
    kIdWR1 = 4,
    kIdWR2 = 8,
    kIdWR3 = 12,
    kIdWR4 = 16,
    kIdWR5 = 20,
    kIdRR0 = 64,
    kIdRR1 = 68,
    kIdRR2 = 72,
    kIdRR3 = 76,
    kIdRR4 = 80,
    kIdRR5 = 84,
    kIdEP = 256,
    kIdLP = 257,
    kIdCompP = 258,
    kIdCompM = 259,
    kIdCV = 261,
    kIdCA = 262,
    kIdRange = 768,
    kIdSV = 769,
    kIdV = 770,
    kIdVMAX = 771,
    kIdA = 772,
    kIdD = 773,
    kIdK = 774
};

// The jerk a K stands for: M x 62500000 / K in floating point, its low 32 bits; 0 when K is 0.
std::int32_t JerkOf(std::uint16_t m, std::uint16_t k) {
    // K is the divisor, and a table not yet filled holds 0 there.
    if (k == 0) return 0;
    // With M 1 and K 625 this gives 100000. With M 500 and K 1 it gives 31250000000, which needs
    // more than 32 bits, hence the 64-bit step before the cut.
    const auto jerk = static_cast<std::int64_t>(std::trunc(m * 62500000.0 / k));
    // Going through unsigned types makes the cut a plain modulo 2^32: 31250000000 comes out as
    // 1185228928.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(jerk)));
}

// The value one axis (index i) keeps for an identifier; false when the identifier names none.
bool KeptValue(int i, std::uint16_t id, std::int32_t* value) {
    // The chip's speed units are multiplied by M to give the caller's units, and accelerations by
    // a further 125. A kept V of 8000 with M 500 reads as 4000000, a kept A of 8000 as 500000000,
    // which still fits 32 bits.
    const std::int32_t m = SD.M[i];
    switch (id) {
    case kIdWR1:
        *value = REG[REG_WR1 + i];
        return true;
    case kIdWR2:
        *value = REG[REG_WR2 + i];
        return true;
    case kIdWR3:
        *value = REG[REG_WR3 + i];
        return true;
    case kIdCompP:
        *value = SD.COMPP[i];
        return true;
    case kIdCompM:
        *value = SD.COMPM[i];
        return true;
    case kIdRange:
        *value = SD.R[i];
        return true;
    case kIdSV:
        *value = SD.SV[i] * m;
        return true;
    case kIdV:
        *value = SD.V[i] * m;
        return true;
    case kIdVMAX:
        *value = SD.VMAX[i] * m;
        return true;
    case kIdA:
        *value = SD.A[i] * m * 125;
        return true;
    case kIdD:
        *value = SD.D[i] * m * 125;
        return true;
    case kIdK:
        *value = JerkOf(SD.M[i], SD.K[i]);
        return true;
    default:
        return false;
    }
}

// Reads an identifier for the axes of the mask (one axis for the multi-value read). Kept per-axis
// values need exactly one axis; with several the read delivers nothing.
KestinStatus ReadOne(KestinHandle h, std::uint8_t axes, std::uint16_t id, std::int32_t* value) {
    // The index is -1 unless the mask holds exactly one axis; the cases below use that to tell a
    // single-axis read from a wider one.
    const int i = AxisIndex(axes);
    std::uint16_t word = 0;
    std::int32_t wide = 0;
    switch (id) {
    // WR4 and WR5 exist once per board, so the kept word is returned and the mask plays no part.
    case kIdWR4:
        *value = REG[REG_WR4];
        return kOk;
    case kIdWR5:
        *value = REG[REG_WR5];
        return kOk;
    case kIdRR0:
    case kIdRR4:
    case kIdRR5:
        // These status registers are not per axis, so they are read without selecting one first.
        if (!inpw(h, id, &word)) return kDeviceFailed;
        *value = word;
        return kOk;
    case kIdRR1:
    case kIdRR2:
    case kIdRR3:
        // The no-operation command carries the axis mask and so selects whose register the
        // following read returns; the two must stay in this order.
        if (!SetCMD(h, axes, kCmdNop) || !inpw(h, id, &word)) return kDeviceFailed;
        *value = word;
        return kOk;
    case kIdEP:
    case kIdLP:
        // For a single axis, GetEP and GetLP also refresh the kept position in PST_EP or PST_LP.
        if (!(id == kIdEP ? GetEP(h, axes, &wide) : GetLP(h, axes, &wide))) return kDeviceFailed;
        *value = wide;
        return kOk;
    case kIdCV:
        // With several axes there is no one multiplier to apply, so the value stays in chip units.
        if (!GetCV(h, axes, &word)) return kDeviceFailed;
        *value = word * (i >= 0 ? SD.M[i] : 1);
        return kOk;
    case kIdCA:
        // Several axes succeed here without a read, and the caller's value stays as it was.
        if (i < 0) return kOk;
        if (!GetCA(h, axes, &word)) return kDeviceFailed;
        *value = word * SD.M[i] * 125;
        return kOk;
    default: {
        std::int32_t kept = 0;
        // With several axes the lookup goes to a scratch variable: it tells a known identifier
        // from an unknown one without touching the caller's value.
        if (i < 0) return KeptValue(0, id, &kept) ? kOk : kUnknownRegister;
        return KeptValue(i, id, value) ? kOk : kUnknownRegister;
    }
    }
}

// The checks and write of one axis's speed parameter (769 to 774), shared by both writes; the
// single-value and the multi-value write differ only in the codes of the speed checks.
struct SpeedCodes {
    // Callers fill these by position in a braced list, so reordering the fields would silently
    // swap the returned codes.
    KestinStatus svAboveV, svZero, vBelowSV, vAboveMax;
};

// SV and V are checked against each other's kept value, so the order of two writes matters: to
// raise both beyond the old V, write V first; to bring both below the old SV, write SV first. The
// range must be set before either, since it supplies M.
KestinStatus WriteSpeedParameter(KestinHandle h, int i, std::uint16_t id, std::int32_t value,
                                 SpeedCodes codes) {
    const auto bit = static_cast<std::uint8_t>(1u << i);
    const std::uint16_t m = SD.M[i];
    if (id == kIdVMAX) {
        // The limit is the chip's top speed of 8000 in the caller's units: with M 10 it is 80000.
        // VMAX goes into the table without any command to the board; later V writes are tested
        // against it.
        if (value > static_cast<std::int64_t>(m) * 8000) return kVAboveMax;
        SD.VMAX[i] = Low16(value);
        return kOk;
    }
    if (id == kIdK) {
        const std::int64_t k = JerkToK(value, m);
        // Jerk and K are inversely related, so a K too large for 16 bits means the jerk is too
        // low, and a K below 1 means it is too high. Both tests come before Low16, which would
        // otherwise hide the overflow.
        if (k > 65535) return kJerkLow;
        if (k < 1) return kJerkHigh;
        return SetK(h, bit, Low16(k)) ? kOk : kDeviceFailed;
    }
    if (m == 0) return kMultiplierZero; // nothing set up yet: no division by it
    switch (id) {
    case kIdSV: {
        const std::int64_t sv = SpeedToChip(value, m);
        if (Above(sv, SD.V[i])) return codes.svAboveV;
        if (sv == 0) return codes.svZero;
        return SetSV(h, bit, Low16(sv)) ? kOk : kDeviceFailed;
    }
    case kIdV: {
        const std::int64_t v = SpeedToChip(value, m);
        if (v >= 0 && v < SD.SV[i]) return codes.vBelowSV;
        if (Above(v, SD.VMAX[i])) return codes.vAboveMax;
        return SetV(h, bit, Low16(v)) ? kOk : kDeviceFailed;
    }
    case kIdA:
    case kIdD: {
        const std::int64_t a = AccelerationToChip(value, m);
        const bool acc = id == kIdA;
        // Tested on the 64-bit value, so too large an acceleration is refused here instead of
        // being clamped to 8000 by SetA or SetD. One chip step is M x 125 in the caller's units,
        // for example 1250 with M 10.
        if (Above(a, 8000)) return acc ? kAHigh : kDHigh;
        if (a == 0) return acc ? kALow : kDLow;
        return (acc ? SetA(h, bit, Low16(a)) : SetD(h, bit, Low16(a))) ? kOk : kDeviceFailed;
    }
    default:
        return kUnknownRegister;
    }
}

// The range identifier 768 lies just outside: it sets M itself, and the callers handle it
// separately.
bool IsSpeedParameter(std::uint16_t id) {
    return id >= kIdSV && id <= kIdK;
}

// Expects one of the identifiers 4, 8 or 12, as both callers ensure; anything else would land in
// WR3. The value replaces the whole register on each axis of the mask.
KestinStatus WriteModeRegister(KestinHandle h, std::uint8_t axes, std::uint16_t id, std::int32_t value) {
    const auto v = Low16(value);
    switch (id) {
    case kIdWR1:
        return SetWR1(h, axes, v) ? kOk : kWR1Failed;
    case kIdWR2:
        return SetWR2(h, axes, v) ? kOk : kWR2Failed;
    default:
        return SetWR3(h, axes, v) ? kOk : kWR3Failed;
    }
}

// Any identifier other than kIdEP is written as the logical position, so the caller must have
// sorted them out.
KestinStatus WritePosition(KestinHandle h, std::uint8_t axes, std::uint16_t id, std::int32_t value) {
    return (id == kIdEP ? SetEP(h, axes, value) : SetLP(h, axes, value)) ? kOk : kDeviceFailed;
}

KestinStatus WriteCompare(KestinHandle h, std::uint8_t axes, std::uint16_t id, std::int32_t value) {
    return (id == kIdCompP ? SetCompP(h, axes, value) : SetCompM(h, axes, value)) ? kOk : kDeviceFailed;
}

} // namespace

} // namespace tavro::kestin

using namespace tavro::kestin;

extern "C" {

KestinStatus OrvaneMotRdReg(uint8_t board, uint8_t axes, uint16_t id, int32_t* value) {
    if (board > 15) return kBadBoard;
    if (!value || !ValidMask(axes)) return kBadAxis;
    return ReadOne(h314[board], axes, id, value);
}

// Pointers are needed just for the axes in the mask; the others may be null.
KestinStatus OrvaneMotRdMultiReg(uint8_t board, uint8_t axes, uint16_t id, int32_t* x, int32_t* y, int32_t* z,
                                 int32_t* u) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    int32_t* const out[4] = {x, y, z, u};
    for (int i = 0; i < 4; ++i)
        if ((axes & (1u << i)) && !out[i]) return kBadAxis;
    // Lets through the identifiers that have a value per axis. WR4, WR5, RR0, RR4 and RR5 belong
    // to the whole board and are refused before anything is read.
    switch (id) {
    case 4:
    case 8:
    case 12:
    case 68:
    case 72:
    case 76:
    case 256:
    case 257:
    case 258:
    case 259:
    case 261:
    case 262:
    case 768:
    case 769:
    case 770:
    case 771:
    case 772:
    case 773:
    case 774:
        break;
    default:
        return kUnknownRegister;
    }
    for (int i = 0; i < 4; ++i) {
        if (!(axes & (1u << i))) continue;
        // Passing a single bit gives ReadOne a valid axis index, so kept values and multipliers
        // are those of this axis. On a failure the outputs of earlier axes are already written.
        const KestinStatus status = ReadOne(h314[board], static_cast<std::uint8_t>(1u << i), id, out[i]);
        if (status != kOk) return status;
    }
    return kOk;
}

KestinStatus OrvaneMotWrReg(uint8_t board, uint8_t axes, uint16_t id, int32_t value) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    const KestinHandle h = h314[board];
    switch (id) {
    case 4:
    case 8:
    case 12:
        // One write serves the whole mask, so every selected axis ends up with the same word.
        return WriteModeRegister(h, axes, id, value);
    case 16:
        // WR4 and WR5 are board-wide: the mask has to be valid but does not otherwise matter.
        return SetWR4(h, Low16(value)) ? kOk : kWR4Failed;
    case 20:
        return SetWR5(h, Low16(value)) ? kOk : kWR5Failed;
    case 256:
    case 257:
        // Tested against the kept limits whether or not they are switched on.
        for (int i = 0; i < 4; ++i) {
            // The whole mask is checked before the one common write, so a refusal for any axis
            // leaves all positions unchanged. A value equal to a limit passes.
            if (!(axes & (1u << i))) continue;
            if (value > SD.COMPP[i]) return kAboveCompP;
            if (value < SD.COMPM[i]) return kBelowCompM;
        }
        return WritePosition(h, axes, id, value);
    case 258:
    case 259:
        return WriteCompare(h, axes, id, value);
    case 768:
        // M is 8000000 / range in whole numbers: a range of 9000000 would give 0, and 10000 would
        // give 800, past the top of 500 that 16000 gives. Both bounds themselves are accepted.
        if (value > 8000000) return kMultiplierZero;
        if (value < 16000) return kMultiplierHigh;
        for (int i = 0; i < 4; ++i)
            if ((axes & (1u << i)) && !SetR(h, static_cast<std::uint8_t>(1u << i), value))
                return kDeviceFailed;
        return kOk;
    default:
        if (!IsSpeedParameter(id)) return kUnknownRegister;
        // The same caller value can become a different chip value on each axis, since M differs,
        // so checks and writes go axis by axis. A refusal leaves earlier axes already changed.
        for (int i = 0; i < 4; ++i) {
            if (!(axes & (1u << i))) continue;
            const KestinStatus status =
                WriteSpeedParameter(h, i, id, value, {kVHigh, kSVLow, kSVLow, kVAboveMax});
            if (status != kOk) return status;
        }
        return kOk;
    }
}

KestinStatus OrvaneMotWrMultiReg(uint8_t board, uint8_t axes, uint16_t id, int32_t x, int32_t y, int32_t z,
                                 int32_t u) {
    if (board > 15) return kBadBoard;
    if (!ValidMask(axes)) return kBadAxis;
    // Identifiers 16 and 20 are missing because those registers have no value per axis; 261 and
    // 262 can be read but not written.
    const bool known =
        id == 4 || id == 8 || id == 12 || (id >= 256 && id <= 259) || id == 768 || IsSpeedParameter(id);
    if (!known) return kUnknownRegister;
    const KestinHandle h = h314[board];
    const int32_t values[4] = {x, y, z, u};
    // Each axis is checked and written before the next is looked at, so an error on one leaves the
    // earlier axes with their new values.
    for (int i = 0; i < 4; ++i) {
        const auto bit = static_cast<std::uint8_t>(1u << i);
        if (!(axes & bit)) continue;
        const int32_t value = values[i];
        KestinStatus status = kOk;
        switch (id) {
        case 4:
        case 8:
        case 12:
            status = WriteModeRegister(h, bit, id, value);
            break;
        case 256:
        case 257:
            // Tested only while the axis's limits are switched on.
            if ((REG[REG_WR2 + i] & 1) && value > SD.COMPP[i]) return kAboveCompP;
            // Bits 0 and 1 of the kept WR2 word are the enables that OrvaneMotSoftLmtEnable sets,
            // each guarding its own side.
            if ((REG[REG_WR2 + i] & 2) && value < SD.COMPM[i]) return kBelowCompM;
            status = WritePosition(h, bit, id, value);
            break;
        case 258:
        case 259:
            status = WriteCompare(h, bit, id, value);
            break;
        case 768:
            // No range check here: SetR clamps, so 9000000 is stored as 8000000 with M 1, where
            // the single-value write returns an error.
            status = SetR(h, bit, value) ? kOk : kDeviceFailed;
            break;
        default:
            status = WriteSpeedParameter(h, i, id, value, {kSVHigh, kSVLow, kVLow, kVHigh});
            break;
        }
        if (status != kOk) return status;
    }
    return kOk;
}

} // extern "C"
