#pragma once
// The part program's texts in the message table, and the one way they take their values: "%1",
// "%2" and so on replaced in order.

#include "kdmessage.h"

#include <string>
#include <type_traits>

enum : int {
    kTextLearningNotAvailable = 6230,
    kTextRunStep = 6231,
    kTextStepRetry = 6232,
    kTextStepSkipped = 6233,
    kTextRunStopped = 6234,
    kTextRunInTolerance = 6235,
    kTextRunOutOfTolerance = 6236,
    kTextRunSkipped = 6237,
    kTextGuidance = 6238,
    kTextNoSteps = 6239,
    kTextSpcWhileLearning = 6240,
    kTextProgramUnreadable = 6241,
    kTextProgramUnsaved = 6242,
    kTextNotRepeatable = 6243,
    kTextPartProgram = 6244,
    kTextRunning = 6245,
    kTextTeachFirst = 6246,
    kTextSpcOtherQuantity = 6247,
    kTextStepNeeded = 6248,
    kTextRunNothingJudged = 6249,
    kTextRunShortInTolerance = 6250,
    kTextRunShortOutOfTolerance = 6251,
    kTextRunShortStopped = 6252,
    kTextRunShortComplete = 6253,
    kTextStepInDefinition = 6254,
    kTextNothingToMeasureAgain = 6255,
    kTextNoTurnShown = 6280,
    kTextTeachFirstUnlock = 6281,
    kTextRunIncomplete = 6270,
    kTextRunShortIncomplete = 6271,
    kTextRunShortIncompleteNg = 6272,
    kTextStepRetryPedal = 6273,
    kTextGuidancePedal = 6274,
    kTextProgramNotSaved = 6275,
    kTextNotWhileRunning = 6276,
    kTextProgramSpcUnsaved = 6277,
    kTextProgramSpcUnreadable = 6278,
    kTextRestorePartAndProgram = 6279,
};

namespace program_text {
inline std::string Piece(const std::string& value) {
    return value;
}
inline std::string Piece(const char* value) {
    return value;
}
template <class T> std::enable_if_t<std::is_arithmetic_v<T>, std::string> Piece(T value) {
    return std::to_string(value);
}
} // namespace program_text

// The text in the interface language with "%n" replaced by the n-th value.
template <class... T> std::string ProgramText(int index, const T&... values) {
    return FillText(MessageTable().Text(index), {program_text::Piece(values)...});
}
