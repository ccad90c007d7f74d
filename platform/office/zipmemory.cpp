/*
 * Builds or edits a zip archive in a memory buffer and hands back the finished bytes. Both
 * constructors go through Open, which leaves either a live archive or a message in error_; the
 * archive is then changed through its handle and Close yields the result. SavePackage joins a
 * packing callback to the file write.
 */
#include "zipmemory.h"

#include "files.h"

#include <zip.h>

#include <cstdio>

namespace tavro::office {

MemoryZip::MemoryZip() {
    Open(nullptr, 0, ZIP_TRUNCATE);
}

MemoryZip::MemoryZip(const std::string& bytes) {
    Open(bytes.data(), bytes.size(), 0);
}

void MemoryZip::Open(const char* data, std::size_t size, int flags) {
    zip_error_t error;
    zip_error_init(&error);
    // The source copies nothing: the bytes given must outlive the opening, which reads them all.
    source_ = zip_source_buffer_create(data, size, 0, &error);
    if (source_) {
        // Kept past the archive's close, which writes the new archive into it.
        zip_source_keep(source_);
        zip_ = zip_open_from_source(source_, flags, &error);
    }
    // The text belongs to error, so it is copied before the next line frees it.
    if (!zip_) error_ = zip_error_strerror(&error);
    zip_error_fini(&error);
}

MemoryZip::~MemoryZip() {
    if (zip_) zip_discard(zip_);
    if (source_) zip_source_free(source_);
}

bool MemoryZip::Close(std::string& bytes, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!zip_) return fail(error_);
    if (zip_close(zip_) < 0) return fail(zip_strerror(zip_));
    // A successful zip_close frees the archive, so the destructor must not discard it again; after
    // a failed one it still must.
    zip_ = nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source_, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(source_) < 0)
        return fail(zip_error_strerror(zip_source_error(source_)));
    bytes.assign(st.size, '\0');
    const zip_int64_t got = zip_source_read(source_, bytes.data(), st.size);
    zip_source_close(source_);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
        return fail("the archive could not be read back");
    return true;
}

bool SavePackage(const std::filesystem::path& path,
                 const std::function<bool(std::string&, std::string*)>& pack, std::string* error) {
    // The file is touched only once pack has succeeded.
    std::string bytes, why;
    if (pack(bytes, &why)) return WriteFileAtomically(path, bytes, error);
    if (error) *error = "cannot write " + path.string() + ": " + why;
    return false;
}

} // namespace tavro::office
