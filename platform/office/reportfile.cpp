/*
 * Puts report bytes into new files in the report folder and words the message when that fails. The
 * workbook and document overloads of SaveReport wrap Pack in a writer and hand it to the general
 * overload, which makes the folder, runs the writer, writes under a free name and opens the file.
 * A failing step returns early with Ok still false and a reason in Error; TellUnsaved turns such a
 * result into a message box.
 */
#include "reportfile.h"

#include "files.h"
#include "localclock.h"
#include "opener.h"
#include "services.h"

#include <QBuffer>
#include <QImage>
#include <QString>

#include <cerrno>

namespace tavro::office {
namespace {

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string Stamp(const LocalTime& t) {
    return std::to_string(t.Year) + "-" + TwoDigits(t.Month) + "-" + TwoDigits(t.Day) + " " +
           TwoDigits(t.Hour) + "-" + TwoDigits(t.Minute) + "-" + TwoDigits(t.Second);
}

} // namespace

std::string ReportDate() {
    const LocalTime t = LocalNow();
    return std::to_string(t.Year) + "/" + std::to_string(t.Month) + "/" + std::to_string(t.Day);
}

std::optional<ReportPicture> LoadReportPicture(const std::filesystem::path& bitmap) {
    QImage image;
    if (!image.load(QString::fromStdString(bitmap.string()), "BMP") || image.isNull()) return std::nullopt;
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes must be declared first and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return ReportPicture{bytes.toStdString(), image.width(), image.height()};
}

std::filesystem::path ReportFolder() {
    return MachineFolder() / "reports";
}

SavedReport SaveReport(const std::string& kind, const std::string& extension, const ReportWriter& write) {
    SavedReport result;
    const std::filesystem::path folder = ReportFolder();
    // The clock is read once, so numbered names share one stamp.
    const std::string base = kind + " " + Stamp(LocalNow());
    // The name the report was to have, until it has one.
    result.File = folder / (base + extension);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.Error = SystemReason(ec.value());
        return result;
    }
    std::string bytes;
    // The writer puts its own reason into result.Error, and nothing has been written to the
    // reports folder yet.
    if (!write(bytes, &result.Error)) return result;
    // Written like every other file: without a name until it is whole, then under the first free
    // name, never over another report.
    int error = 0;
    // 1 gives the plain name; 2 gives "SPC 2026-03-01 00-30-00 (2).xlsx".
    const auto name = [&](int n) {
        return base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + extension;
    };
    if (!WriteNewFile(folder, name, bytes, &result.File, &error)) {
        result.Error = error == EEXIST ? "too many reports of that name" : SystemReason(error);
        return result;
    }
    // Ok means the file is written; whether the desktop could open it changes nothing here.
    result.Ok = true;
    OpenDocument(result.File);
    return result;
}

SavedReport SaveReport(const std::string& kind, const Workbook& book) {
    return SaveReport(kind, ".xlsx",
                      [&book](std::string& bytes, std::string* error) { return book.Pack(bytes, error); });
}

bool TellUnsaved(const SavedReport& report, const std::string& failureText, const std::string& caption) {
    if (report.Ok) return true;
    const std::string name = report.File.string();
    // The reason is what lets the operator mend it (a full disk, a folder in the way).
    const std::string why = report.Error.empty() ? std::string() : "\n(" + report.Error + ")";
    // With no file name the message starts at failureText.
    tavro::MessageBox((name.empty() ? failureText : name + "\n" + failureText) + why, caption);
    return false;
}

SavedReport SaveReport(const std::string& kind, const Document& document) {
    return SaveReport(kind, ".docx", [&document](std::string& bytes, std::string* error) {
        return document.Pack(bytes, error);
    });
}

} // namespace tavro::office
