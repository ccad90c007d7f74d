/* Kestin: the library of the four-axis pulse-train motion boards. C export header: the exported
 * tables in their fixed layouts and the exported functions. Boards are numbered 0 to 15; axes are
 * given as a mask X 1, Y 2, Z 4, U 8; every OrvaneMot export returns a 16-bit status, 0 for
 * success. Device handles are 32-bit numbers, 0xFFFFFFFF (-1) when none. */
#ifndef KESTIN_H
#define KESTIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t KestinHandle;
typedef uint16_t KestinStatus;

#define KESTIN_NO_HANDLE 0xFFFFFFFFu
#define KESTIN_BOARDS 16

/* The per-axis setting table: 33 32-bit words. From M on each field is indexed X, Y, Z, U. */
typedef struct KestinSettingTable {
    int32_t Lead[5];   /* read and written by nothing */
    uint16_t M[4];     /* multiplier 1..500 */
    int32_t R[4];      /* range, 8000000 / M */
    uint16_t K[4];     /* jerk parameter */
    uint16_t Spare[4]; /* kept for the parameter file only */
    uint16_t A[4];
    uint16_t D[4];
    uint16_t SV[4];
    uint16_t V[4];
    uint16_t VMAX[4];
    int32_t COMPP[4]; /* + software limit, word 25 */
    int32_t COMPM[4]; /* - software limit, word 29 */
} KestinSettingTable;

/* REG: the shadows of the write-only registers. */
#define REG_WR1 0 /* + axis index */
#define REG_WR2 4
#define REG_WR3 8
#define REG_WR4 12
#define REG_WR5 13
#define REG_COUNT 14

/* The block that begins at GV, followed directly by GV_R. */
#define GV_WORDS 3593
#define GV_ERROR 0
#define GV_COMBINATION 1
#define GV_BP_BUFFER 4 /* 1024 16-bit cells in elements 4..515, lower cell in the low half */
#define GV_BP_BUFFER_END 516
#define GV_BP_READ_INDEX 3588
#define GV_BP_WRITE_INDEX 3589
#define GV_BP_COUNT 3590 /* the words queued: the count the test tool reads directly after GV */
#define GV_BP_ACTIVE 3592

typedef struct KestinGlobalBlock {
    int32_t GV[GV_WORDS];
    int32_t GV_R[GV_WORDS];
} KestinGlobalBlock;

/* Exported data. */
extern KestinHandle h314[KESTIN_BOARDS];
extern KestinHandle hEvent_T;
extern KestinSettingTable SD;
extern KestinSettingTable SD_R;
extern int32_t LD[12];
extern uint16_t REG[REG_COUNT];
extern uint16_t REG_R[REG_COUNT];
extern KestinGlobalBlock KestinGlobals; /* GV is KestinGlobals.GV */
extern uint16_t pBPD;
extern int32_t PST_EP[4];
extern int32_t PST_LP[4];
extern uint8_t NUM;
extern int32_t Flag_Thread;
extern int32_t RecPara;
extern int32_t Flag_Int_X;
extern int32_t Flag_Int_Y;
extern int32_t Flag_Int_Z;
extern int32_t Flag_Int_U;

/* Register access on a device handle: true (nonzero) when the board accepted the request. */
int outpw(KestinHandle handle, uint16_t offset, uint16_t value);
int SetWR1(KestinHandle handle, uint16_t axes, uint16_t value);
int SetWR2(KestinHandle handle, uint16_t axes, uint16_t value);
int SetWR3(KestinHandle handle, uint16_t axes, uint16_t value);
int SetWR4(KestinHandle handle, uint16_t value);
int SetWR5(KestinHandle handle, uint16_t value);
int SetLP(KestinHandle handle, uint16_t axes, int32_t value);
int SetEP(KestinHandle handle, uint16_t axes, int32_t value);
int SetC(KestinHandle handle, uint16_t axes, int32_t value);
int SetSV(KestinHandle handle, uint16_t axes, uint16_t value);
int RESET(KestinHandle handle);
/* The board's ID register into *id; false (and *id untouched) when the read fails. */
int GetID(KestinHandle handle, uint16_t* id);

/* Conversions (chip units with the axis's multiplier M). */
uint16_t GetM(uint16_t axis);                        /* M of one axis bit, 1 otherwise */
uint16_t InitSpeed2SV(uint16_t axis, int32_t speed); /* low 16 bits of speed / M; 0 while M is 0 */
int32_t SetERROR(int32_t code);                      /* kept in GV[GV_ERROR] */

/* Speed profiles. Speeds in pulses per second, accelerations per second squared, jerk per
 * second cubed. */
KestinStatus OrvaneMotAxisParaSet(uint8_t board, uint8_t axes, uint8_t sCurveAxes, int32_t startSpeed,
                                  int32_t driveSpeed, int32_t maximumSpeed, int32_t acceleration,
                                  int32_t deceleration, int32_t jerk, uint16_t multiplier);
KestinStatus OrvaneMotLineParaSet(uint8_t board, uint8_t axis, int32_t startSpeed, int32_t driveSpeed,
                                  int32_t acceleration, int32_t jerk, uint16_t multiplier);
KestinStatus OrvaneMotShiftPara(uint8_t board, uint8_t axes);
KestinStatus OrvaneMotChgDV(uint8_t board, uint8_t axes, uint32_t speedX, uint32_t speedY, uint32_t speedZ,
                            uint32_t speedU);
KestinStatus OrvaneMotChgLineArcDV(uint8_t board, int32_t speed);

/* Discovery, opening and the parameter file "Bandor.sys" (in the machine folder). */
KestinStatus OrvaneMotDevAvailable(uint16_t* mask);
KestinStatus OrvaneMotDevOpen(uint8_t board);
KestinStatus Initial_Main_Board(KestinHandle handle);
KestinStatus OrvaneMotDevClose(uint8_t board);
KestinStatus OrvaneMotReset(uint8_t board);
KestinStatus OrvaneMotSavePara(uint8_t board);

/* Point-to-point and continuous moves (pulses). */
KestinStatus OrvaneMotPtP(uint8_t board, uint8_t axes, uint8_t absoluteAxes, int32_t targetX, int32_t targetY,
                          int32_t targetZ, int32_t targetU);
KestinStatus OrvaneMotCMove(uint8_t board, uint8_t axes, uint8_t minusAxes);
KestinStatus OrvaneMotStop(uint8_t board, uint8_t axes, uint8_t suddenAxes);
KestinStatus OrvaneMotBusy(uint8_t board, uint8_t axes, uint8_t* busy);
KestinStatus OrvaneMotStepServo(uint8_t board, uint8_t axes, uint8_t pulseDirectionAxes);

/* Software limits, limit check and logical position. */
KestinStatus OrvaneMotSoftLmtEnable(uint8_t board, uint8_t axes, int32_t xPlus, int32_t xMinus, int32_t yPlus,
                                    int32_t yMinus, int32_t zPlus, int32_t zMinus, int32_t uPlus,
                                    int32_t uMinus);
KestinStatus OrvaneMotSoftLmtDisable(uint8_t board, uint8_t axes);
KestinStatus OrvaneMotCheckLmt(uint8_t board, uint8_t axes, uint16_t* x, uint16_t* y, uint16_t* z,
                               uint16_t* u);
KestinStatus OrvaneMotHomeClear(uint8_t board, uint8_t axes);
KestinStatus OrvaneMotGetLogicPosition(uint8_t board, uint8_t axes, int32_t* x, int32_t* y, int32_t* z,
                                       int32_t* u);

/* Linear and circular interpolation (pulses; the angle in degrees). */
KestinStatus OrvaneMotLine(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t axis3, uint8_t absoluteAxes,
                           int32_t end1, int32_t end2, int32_t end3);
KestinStatus OrvaneMotArc(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t absolute, uint8_t direction,
                          int32_t centre1, int32_t centre2, int32_t end1, int32_t end2);
KestinStatus OrvaneMotArcTheta(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t absolute,
                               uint8_t direction, int32_t centre1, int32_t centre2, double angle);

/* Inputs, outputs, external drive modes and interrupts. */
KestinStatus OrvaneMotDI(uint8_t board, uint8_t group, uint8_t* value);
KestinStatus OrvaneMotDO(uint8_t board, uint8_t axes, uint8_t value);
KestinStatus OrvaneMotLaserEnable(uint8_t board, uint8_t value);
KestinStatus OrvaneMotLaserInt(uint8_t board, uint8_t strobes, uint8_t intensity);
KestinStatus OrvaneMotExtMode(uint8_t board, uint8_t axes, uint8_t mode, int32_t pulses);
KestinStatus OrvaneMotEnableEvent(uint8_t board, uint8_t axes, uint8_t maskX, uint8_t maskY, uint8_t maskZ,
                                  uint8_t maskU);

/* Bit-pattern interpolation: two or three axes, 16-bit plus and minus words per step. */
KestinStatus OrvaneMotBPSetting(uint8_t board, uint8_t axis1, uint8_t axis2, uint8_t axis3, int32_t speed);
KestinStatus OrvaneMotBPData(uint8_t board, const int32_t* axis1, const int32_t* axis2, const int32_t* axis3,
                             uint16_t count);
KestinStatus OrvaneMotBPStart(uint8_t board);
KestinStatus OrvaneMotBPConti(uint8_t board);
KestinStatus OrvaneMotBPDisable(uint8_t board);

/* Register and parameter access by identifier (register offsets; 256 up: parameters). */
KestinStatus OrvaneMotRdReg(uint8_t board, uint8_t axes, uint16_t id, int32_t* value);
KestinStatus OrvaneMotRdMultiReg(uint8_t board, uint8_t axes, uint16_t id, int32_t* x, int32_t* y, int32_t* z,
                                 int32_t* u);
KestinStatus OrvaneMotWrReg(uint8_t board, uint8_t axes, uint16_t id, int32_t value);
KestinStatus OrvaneMotWrMultiReg(uint8_t board, uint8_t axes, uint16_t id, int32_t x, int32_t y, int32_t z,
                                 int32_t u);

#ifdef __cplusplus
}
#endif

#endif
