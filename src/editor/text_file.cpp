#include "editor/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/text_buffer.h"

namespace {

std::string Reason(int err) { return std::strerror(err); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& bytes, std::string& error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = Reason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = Reason(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = Reason(EISDIR);
        return false;
    }
    std::string data;
    if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    // Read until end of file rather than trusting the size: the file may grow or be a pipe.
    std::vector<char> chunk(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Reason(errno);
            return false;
        }
        if (n == 0) break;
        data.append(chunk.data(), static_cast<std::size_t>(n));
    }
    if (std::memchr(data.data(), '\0', data.size()) != nullptr) {
        error = "it contains NUL bytes";
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool WriteTextFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    // Write through a link to the file it names, so the link itself survives.
    std::string target = path;
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            error = Reason(EISDIR);
            return false;
        }
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
    }

    std::string name = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    std::string temp = DirectoryOf(target) + "/." + name + ".XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    Fd fd(::mkostemp(templ.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        error = Reason(errno);
        return false;
    }
    std::string tempPath(templ.data());
    auto fail = [&](int err) {
        error = Reason(err);
        ::unlink(tempPath.c_str());
        return false;
    };

    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) return fail(errno);

    int err = 0;
    if (!WriteAll(fd.get(), bytes.data(), bytes.size(), err)) return fail(err);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (::close(fd.release()) != 0) return fail(errno);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) return fail(errno);
    return true;
}

bool LoadDocumentFile(CTextBuffer& buffer, CBufferView* source, const std::string& path,
                      std::string& error) {
    std::string bytes;
    if (!ReadTextFile(path, bytes, error)) return false;
    buffer.LoadWholeText(source, bytes);
    buffer.SetSavePoint();
    return true;
}

bool SaveDocumentFile(CTextBuffer& buffer, const std::string& path, std::string& error) {
    if (!WriteTextFileAtomically(path, buffer.GetWholeText(), error)) return false;
    buffer.SetSavePoint();
    return true;
}
