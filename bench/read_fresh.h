#pragma once

// The open's floor in both benchmarks: the whole file read with read(2) into new memory,
// whose pages the read itself brings in.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <memory>

namespace bench {

// The file's bytes, or none when it cannot be opened; `size` is what was read.
inline std::unique_ptr<char[]> ReadFresh(const char* path, std::size_t& size) {
    size = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const auto length = std::size_t(::lseek(fd, 0, SEEK_END));
    ::lseek(fd, 0, SEEK_SET);
    std::unique_ptr<char[]> data(new char[length]);
    while (size < length) {
        const ssize_t n = ::read(fd, data.get() + size, length - size);
        if (n <= 0) break;
        size += std::size_t(n);
    }
    ::close(fd);
    return data;
}

}  // namespace bench
