/*
 * Builds the message about a file that could not be used as a whole and shows it in one box. The
 * problem builders each make one sentence from numbered texts of the message table; a reader
 * collects them in a TFileTrouble, FileTroubleText joins them, and TellFileTrouble shows the
 * result unless there is no problem. FlagFileTrouble is such a reader for flag files. The wording
 * is fixed when a sentence is built, so a later language change does not reach it.
 */
#include "filetrouble.h"

#include <cerrno>
#include <utility>

#include "files.h"
#include "kdmessage.h"
#include "services.h"

#include <cctype>

namespace {

// These are slots of the message table, so the numbers must agree with the text sets of each
// language.
constexpr int kUnreadableText = 6334;
constexpr int kEmptyText = 6335;
constexpr int kForeignLinesText = 6336;
constexpr int kCutText = 6337;
constexpr int kRefusedValuesText = 6338;
constexpr int kLineText = 6339;
constexpr int kUnreadableFromText = 6340;

std::string Text(int index) {
    return MessageTable().Text(index);
}

} // namespace

std::string UnreadableProblem(const std::string& reason) {
    return Text(kUnreadableText) + " (" + reason + ").";
}

std::string EmptyProblem() {
    return Text(kEmptyText);
}

std::string ForeignLinesProblem(const std::vector<int>& lines) {
    std::string text = Text(kForeignLinesText);
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? " " : ", ") + std::to_string(lines[i]);
    return text + ".";
}

std::string CutProblem() {
    return Text(kCutText);
}

std::string RefusedValuesProblem(const std::vector<TRefusedValue>& values) {
    std::string text = Text(kRefusedValuesText);
    for (const TRefusedValue& value : values)
        text += "\n" + Text(kLineText) + " " + std::to_string(value.Line) + ": " + value.Text + "  ->  " +
                value.Used;
    return text;
}

std::string UnreadableFromLineProblem(int line) {
    return Text(kUnreadableFromText) + " " + std::to_string(line) + ".";
}

std::string FileTroubleText(const TFileTrouble& trouble) {
    std::string text = trouble.File.string();
    for (const std::string& problem : trouble.Problems)
        text += "\n" + problem;
    // The empty line sets the replacement apart from the list of problems.
    if (!trouble.UsedInstead.empty()) text += "\n\n" + trouble.UsedInstead;
    return text;
}

void TellFileTrouble(const TFileTrouble& trouble) {
    if (!trouble.Any()) return;
    tavro::MessageBox(FileTroubleText(trouble), MessageTable().Caption, tavro::MsgButtons::Ok);
}

TFileTrouble FlagFileTrouble(const std::filesystem::path& file, int count, int usedInstead) {
    TFileTrouble trouble;
    trouble.File = file;
    std::string content, reason;
    switch (tavro::ReadWholeFile(file, content, &reason)) {
    case tavro::FileRead::Missing:
        // A missing file is no trouble: the result has no problems, so nothing is shown.
        return trouble;
    case tavro::FileRead::Unreadable:
        trouble.Problems.push_back(UnreadableProblem(reason));
        break;
    case tavro::FileRead::Read: {
        std::size_t at = 0;
        int line = 1;
        for (int flag = 0; flag < count && trouble.Problems.empty(); ++flag) {
            // The comparison adds 1 for each newline skipped, so line is that of the next word.
            // The cast is needed because isspace is undefined for negative char values.
            while (at < content.size() && std::isspace(static_cast<unsigned char>(content[at])))
                line += content[at++] == '\n';
            const std::size_t begin = at;
            while (at < content.size() && !std::isspace(static_cast<unsigned char>(content[at])))
                ++at;
            const std::string word = content.substr(begin, at - begin);
            if (word == "0" || word == "1") continue;
            // Only a file without a single word counts as empty; if the words run out later, the
            // line where the text ended is reported.
            trouble.Problems.push_back(flag == 0 && word.empty() ? EmptyProblem()
                                                                 : UnreadableFromLineProblem(line));
        }
        break;
    }
    }
    if (trouble.Any()) trouble.UsedInstead = Text(usedInstead);
    return trouble;
}

std::string SystemReasonText(int error) {
    static constexpr std::pair<int, int> kReasons[] = {
        {ENOSPC, 6360},  {EDQUOT, 6361}, {EROFS, 6362},  {EACCES, 6363}, {EPERM, 6364}, {ENOENT, 6365},
        {ENOTDIR, 6366}, {EISDIR, 6367}, {ELOOP, 6368},  {EIO, 6369},    {EFBIG, 6370}, {ENAMETOOLONG, 6371},
        {EEXIST, 6372},  {EMFILE, 6373}, {ENOMEM, 6374}, {EBUSY, 6375},
    };
    for (const auto& [number, text] : kReasons)
        if (number == error) return MessageTable().Text(text);
    // An empty result tells the caller that the error number is not in the list.
    return {};
}
