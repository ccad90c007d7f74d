#include "reportfile.h"

#include "files.h"
#include "localclock.h"
#include "opener.h"
#include "services.h"

#include <QBuffer>
#include <QImage>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace tavro::office {
namespace {

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string Stamp(const LocalTime& t) {
    return std::to_string(t.Year) + "-" + TwoDigits(t.Month) + "-" + TwoDigits(t.Day) + " " +
           TwoDigits(t.Hour) + "-" + TwoDigits(t.Minute) + "-" + TwoDigits(t.Second);
}

bool Synced(const std::filesystem::path& file, std::string* error) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (error) *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Gives the temporary file the first free name; a hard link never replaces an existing file,
// unlike a rename.
bool Publish(const std::filesystem::path& temporary, const std::filesystem::path& folder,
             const std::string& base, const std::string& extension, std::filesystem::path* published,
             std::string* error) {
    for (int n = 1; n < 1000; ++n) {
        const std::string suffix = n == 1 ? "" : " (" + std::to_string(n) + ")";
        const std::filesystem::path name = folder / (base + suffix + extension);
        if (::link(temporary.c_str(), name.c_str()) == 0) {
            *published = name;
            return true;
        }
        if (errno != EEXIST) {
            if (error) *error = "cannot write " + name.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    if (error)
        *error = "cannot write " + (folder / (base + extension)).string() + ": too many reports of that name";
    return false;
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
    const std::string base = kind + " " + Stamp(LocalNow());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.File = folder / (base + extension);
        result.Error = "cannot write " + result.File.string() + ": " + ec.message();
        return result;
    }
    std::random_device rd;
    const std::filesystem::path temporary =
        folder / ("." + base + " " + std::to_string(rd() % 1000000) + ".tmp");
    // A killed report leaves its temporary behind; the note lets the next start remove it.
    const SaveNote note(temporary);
    const bool written = write(temporary, &result.Error) && Synced(temporary, &result.Error) &&
                         Publish(temporary, folder, base, extension, &result.File, &result.Error);
    std::filesystem::remove(temporary, ec);
    if (!written) {
        result.File = folder / (base + extension);
        if (result.Error.empty()) result.Error = "cannot write " + result.File.string();
        return result;
    }
    result.Ok = true;
    OpenDocument(result.File);
    return result;
}

SavedReport SaveReport(const std::string& kind, const Workbook& book) {
    return SaveReport(kind, ".xlsx", [&book](const std::filesystem::path& file, std::string* error) {
        return book.Save(file, error);
    });
}

bool TellUnsaved(const SavedReport& report, const std::string& failureText, const std::string& caption) {
    if (report.Ok) return true;
    const std::string name = report.File.string();
    // The reason is what lets the operator mend it (a full disk, a folder in the way).
    const std::string why = report.Error.empty() ? std::string() : "\n(" + report.Error + ")";
    tavro::MessageBox((name.empty() ? failureText : name + "\n" + failureText) + why, caption);
    return false;
}

SavedReport SaveReport(const std::string& kind, const Document& document) {
    return SaveReport(kind, ".docx", [&document](const std::filesystem::path& file, std::string* error) {
        return document.Save(file, error);
    });
}

} // namespace tavro::office
