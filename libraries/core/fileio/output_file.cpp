// The output that replaces a file whole or not at all.

#include "fileio/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fileio/input_file.h"
#include "fileio/output_faults.h"
#include "fileio/platform.h"

namespace kanji::fileio {

namespace {

output_fault fault = nullptr;

// The step's result as a test made it: -1 with errno where it fails.
int faulted(output_step step)
{
    if (fault == nullptr)
        return 0;
    if (const int err = fault(step); err != 0) {
        errno = err;
        return -1;
    }
    return 0;
}

constexpr std::size_t write_size = 64 * 1024;

// How much of the output's name the temporary file's name repeats: a name
// near the system's limit (255 bytes on Linux, 85 kanji in UTF-8) leaves no
// room for more, and the process id and the attempt make it unique.
constexpr std::size_t temp_name_size = 32;

// The name's first bytes, up to temp_name_size, not cutting a UTF-8
// character.
std::string_view name_start(std::string_view name)
{
    if (name.size() <= temp_name_size)
        return name;
    std::size_t cut = temp_name_size;
    while (cut > temp_name_size - 3 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// Devices and the process's own descriptors are written where they are,
// even when a link leads to a regular file (/dev/stdout into a redirect).
bool is_special_path(const std::string& target)
{
    return target.rfind("/dev/", 0) == 0 || target.rfind("/proc/", 0) == 0;
}

} // namespace

void set_output_fault(output_fault f)
{
    fault = f;
}

output_file::~output_file()
{
    if (fd_ >= 0)
        kio_close(fd_);
    if (!temp_.empty())
        platform::unlink_path(temp_);
}

std::string output_file::open_in_place(const std::string& path)
{
    fd_ = faulted(output_step::open) == 0
              ? platform::open_path(path, O_WRONLY | O_CREAT | O_TRUNC | kio_binary, kio_mode)
              : -1;
    if (fd_ < 0)
        return platform::error_text(errno);
    return {};
}

std::string output_file::open(const std::string& path, bool in_place)
{
    target_ = platform::target_of(path);
    if (is_special_path(target_))
        return open_in_place(path);
    kio_stat st{};
    int mode = 0;
    if (platform::stat_path(target_, st) != 0)
        mode = platform::new_file_mode();
    else if (platform::is_regular(st))
        mode = static_cast<int>(st.st_mode & 07777);
    else
        return open_in_place(path);

    // A new file beside the target, in the same folder, so that the rename
    // cannot cross file systems.
    const std::size_t slash = target_.find_last_of(platform::path_separators);
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = folder + "." + std::string(name_start(name)) + "." +
                                 std::to_string(kio_getpid()) + "." + std::to_string(attempt) + ".tmp";
        fd_ = faulted(output_step::open) == 0
                  ? platform::open_path(temp, O_WRONLY | O_CREAT | O_EXCL | kio_binary, kio_mode)
                  : -1;
        if (fd_ >= 0) {
            temp_ = temp;
            break;
        }
        err = errno;
        if (err != EEXIST)
            break;
    }
    if (fd_ < 0) {
        // A folder that takes no new file while the file itself may be
        // writable: write in place, as without a temporary file.
        if ((err == EACCES || err == EPERM) && in_place)
            return open_in_place(path);
        return platform::error_text(err);
    }
    if (platform::set_mode(fd_, mode) != 0)
        return platform::error_text(errno);
    return {};
}

std::string output_file::write(std::string_view bytes)
{
    if (used_ + bytes.size() > write_size) {
        if (auto reason = flush(); !reason.empty())
            return reason;
    }
    // A large piece goes out from where it lies, without a copy, only where
    // the system copies from there at full speed: elsewhere the copy through
    // the buffer costs less than the system's slow one.
    if (bytes.size() >= write_size && aligned_block::aligned(bytes.data()))
        return write_through(bytes);
    if (buffer_.size() == 0)
        buffer_ = aligned_block(write_size);
    while (!bytes.empty()) {
        if (used_ == write_size) {
            if (auto reason = flush(); !reason.empty())
                return reason;
        }
        const std::size_t take = std::min(bytes.size(), write_size - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), take);
        used_ += take;
        bytes.remove_prefix(take);
    }
    return {};
}

std::string output_file::copy_from(const input_file& in, std::uint64_t offset, std::uint64_t size)
{
    if (auto reason = flush(); !reason.empty())
        return reason;
    if (!failed_.empty())
        return failed_;
#ifdef __linux__
    while (size > 0) {
        auto from = static_cast<loff_t>(offset);
        const auto n = faulted(output_step::write) == 0 ? ::copy_file_range(in.fd_, &from, fd_, nullptr, size, 0) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        // The system cannot copy between these two: the buffer does.
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
            break;
        if (n <= 0) {
            failed_ = platform::error_text(n < 0 ? errno : EIO);
            return failed_;
        }
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
    }
#endif
    if (size > 0 && buffer_.size() == 0)
        buffer_ = aligned_block(write_size);
    while (size > 0) {
        std::size_t got = 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, write_size));
        if (auto reason = in.read_at(offset, buffer_.data(), want, got); !reason.empty() || got == 0) {
            failed_ = reason.empty() ? platform::error_text(EIO) : reason;
            return failed_;
        }
        used_ = got;
        if (auto reason = flush(); !reason.empty())
            return reason;
        offset += got;
        size -= got;
    }
    return {};
}

std::string output_file::write_through(std::string_view bytes)
{
    // After a failed write the output is short: it stays failed, so that
    // close() never puts a torn file in the old one's place.
    if (!failed_.empty())
        return failed_;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto put = faulted(output_step::write) == 0
                             ? kio_write(fd_, bytes.data() + done, static_cast<kio_size>(bytes.size() - done))
                             : -1;
        if (put < 0) {
            if (errno == EINTR)
                continue;
            failed_ = platform::error_text(errno);
            return failed_;
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

std::string output_file::flush()
{
    std::string reason =
        write_through(std::string_view(reinterpret_cast<const char*>(buffer_.data()), used_));
    used_ = 0;
    return reason;
}

std::string output_file::sync()
{
    if (fd_ < 0)
        return {};
    if (auto reason = flush(); !reason.empty())
        return reason;
    if (!temp_.empty() && (faulted(output_step::sync) != 0 || kio_sync(fd_) != 0))
        return platform::error_text(errno);
    return {};
}

std::string output_file::close(bool take_name)
{
    if (fd_ < 0)
        return {};
    // A replacement is on disk before it takes the old file's name, so that
    // a crash leaves the old file or the new one, never a torn one.
    std::string reason = sync();
    const int fd = fd_;
    fd_ = -1;
    if ((kio_close(fd) != 0 || faulted(output_step::close) != 0) && reason.empty())
        reason = platform::error_text(errno);
    if (!reason.empty()) {
        failed_ = reason;
        return reason;
    }
    return take_name ? this->take_name() : std::string();
}

std::string output_file::take_name()
{
    if (!failed_.empty() || temp_.empty())
        return failed_;
    if (const int err = faulted(output_step::rename) != 0 ? errno : platform::replace_file(temp_, target_);
        err != 0)
        return platform::error_text(err);
    temp_.clear();
    return {};
}

std::string remove_file(const std::string& path, bool& removed)
{
    removed = platform::unlink_path(path) == 0;
    if (removed || errno == ENOENT)
        return {};
    return platform::error_text(errno);
}

std::string write_file(const std::string& path, std::string_view bytes)
{
    output_file out;
    if (auto reason = out.open(path); !reason.empty())
        return reason;
    if (auto reason = out.write(bytes); !reason.empty())
        return reason;
    return out.close();
}

} // namespace kanji::fileio
