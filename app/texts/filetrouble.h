#pragma once
// What the program tells of a file of the machine folder that it could not use as a whole: which
// file, what is wrong with it, and what TAVRO uses instead, in the chosen language, in one box.
// Every reader of those files says it the same way.

#include <filesystem>
#include <string>
#include <vector>

struct TFileTrouble {
    std::filesystem::path File;
    std::vector<std::string> Problems; // sentences, see the builders below
    std::string UsedInstead;           // a sentence
    bool Any() const { return !Problems.empty(); }
};

// The sentences of the problems.
std::string UnreadableProblem(const std::string& reason);
std::string EmptyProblem();
std::string ForeignLinesProblem(const std::vector<int>& lines);
std::string CutProblem();
// One sentence for the values that are there but cannot be read: each line with its text and what
// is used instead; the lines stay as they are.
struct TRefusedValue {
    int Line = 0;
    std::string Text;
    std::string Used;
};
std::string RefusedValuesProblem(const std::vector<TRefusedValue>& values);
// A line from which on nothing could be read.
std::string UnreadableFromLineProblem(int line);

// A file of flags, one "0" or "1" a line ("UI.sys", "TAVRO.cfg"): its trouble when it exists and
// does not give all count of them (what is used instead is the text usedInstead).
TFileTrouble FlagFileTrouble(const std::filesystem::path& file, int count, int usedInstead);

// The box's text: the file, its problems, what is used instead.
std::string FileTroubleText(const TFileTrouble& trouble);
// Shows it, when there is anything to tell.
void TellFileTrouble(const TFileTrouble& trouble);

// The system's reason for an error number in the interface language (empty for one the table
// does not hold): what the platform's file layer says once the program installs it
// (tavro::SetSystemReasons).
std::string SystemReasonText(int error);
