/*
 * Stands between the saving code and the kernel: each function in the table asks the shared plan
 * whether this call is to fail, then makes the real call, sets errno, or does both. PlanFaults
 * installs a new plan and must come before the calls it is meant for. Hit counts every call and
 * uses up the faults as they come due, and FaultyWrite and its like or Injected turn a due fault
 * into a result. Afterwards the plan still holds how many calls were made and how many faults
 * fired. It has no lock, so only one thread at a time may use the table.
 */
#pragma once

// A table of system calls for the save (posix_file::Calls) that makes chosen calls fail:
// the Nth call of a kind fails with a chosen errno, before or after doing its work, or
// writes less than asked. Shared by the save tests and the save fuzzer. The plan is global
// because the table holds plain function pointers.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/posix_file.h"

namespace testing_host {

// The values index both FaultPlan::counts and the names in CallName. Count is the size of the
// former, so it must stay last, and it is not a call to pass on.
enum class Call {
    Write,
    Pwrite,
    Read,
    Fsync,
    Fdatasync,
    Fallocate,
    Fstatvfs,
    Ftruncate,
    SyncFileRange,
    Rename,
    Renameat2,
    Linkat,
    Unlink,
    Fchown,
    Fchmod,
    Fsetxattr,
    Count,
};

inline const char* CallName(Call call) {
    // In the order of Call: Rename is 9 and kNames[9] is "rename". A new call needs its name at
    // the same place.
    static const char* const kNames[] = {
        "write",     "pwrite",          "read",   "fsync",     "fdatasync", "fallocate", "fstatvfs",
        "ftruncate", "sync_file_range", "rename", "renameat2", "linkat",    "unlink",    "fchown",
        "fchmod",    "fsetxattr",
    };
    return kNames[int(call)];
}

// Short has its own meaning only for write, pwrite, read and fstatvfs. The calls that go through
// Injected treat it like FailAfter.
enum class FaultKind {
    Fail,       // fails without doing anything
    FailAfter,  // does its work, then reports the error (as NFS may)
    // A write or read of half what was asked; fstatvfs reports no free room.
    Short,
};

struct Fault {
    Fault() = default;
    Fault(Call call, int occurrence, int err, FaultKind kind = FaultKind::Fail,
          std::string onlyAt = {})
        : call(call), occurrence(occurrence), err(err), kind(kind), onlyAt(std::move(onlyAt)) {}

    Call call = Call::Write;
    // Hit counts this down, and at 0 the fault is spent, so each fires at most once. To fail the
    // first three calls, plan three faults with 1, 2 and 3.
    int occurrence = 1;  // of the calls that count: 1 is the first
    int err = EIO;
    FaultKind kind = FaultKind::Fail;
    // When set, only calls on a file (or a path) whose name starts with this count.
    std::string onlyAt;
};

struct FaultPlan {
    std::vector<Fault> faults;
    // Calls of each kind since the last PlanFaults, whether or not a fault hit them. A run with an
    // empty plan thus tells how many occurrences there are to choose from.
    int counts[int(Call::Count)] = {};
    int injected = 0;
};

// The static inside an inline function gives one plan to the whole program, however many sources
// include this header.
inline FaultPlan& Plan() {
    static FaultPlan plan;
    return plan;
}

inline void PlanFaults(std::vector<Fault> faults) {
    // Replacing the whole plan also sets the counts back to 0, so occurrences are numbered from
    // here.
    Plan() = FaultPlan();
    Plan().faults = std::move(faults);
}

inline std::string NameOfFd(int fd) {
    std::string name(4096, '\0');
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name.data(), name.size());
    // readlink adds no terminating NUL, so the length comes from its result. A failure gives an
    // empty name, which matches only faults without `onlyAt`.
    name.resize(n > 0 ? std::size_t(n) : 0);
    return name;
}

// The fault that hits this call, if any. `name` is what the call works on.
inline const Fault* Hit(Call call, const std::string& name) {
    FaultPlan& plan = Plan();
    ++plan.counts[int(call)];
    const Fault* hit = nullptr;
    for (Fault& fault : plan.faults) {
        // Spent faults are passed over, or they would count on below zero.
        if (fault.call != call || fault.occurrence <= 0) continue;
        // A plain prefix comparison: descriptors are given as the absolute path from /proc, but
        // path calls as the caller wrote them, so `onlyAt` must be in the same form.
        if (!fault.onlyAt.empty() && name.compare(0, fault.onlyAt.size(), fault.onlyAt) != 0)
            continue;
        // With occurrence 2 the first matching call leaves 1 and the second reaches 0 and fires.
        // The loop goes on after a hit because the later faults must count this call too; if two
        // come due together, the first in the list decides and the other is spent.
        if (--fault.occurrence == 0 && !hit) {
            ++plan.injected;
            hit = &fault;
        }
    }
    return hit;
}

template <typename Real>
auto Injected(Call call, const std::string& name, Real real) -> decltype(real()) {
    const Fault* fault = Hit(call, name);
    if (!fault) return real();
    if (fault->kind != FaultKind::Fail) {
        const auto result = real();
        // The real call failed by itself: its own errno is kept, not the planned one.
        if (result < 0) return result;
    }
    // Set last, since the real call may have changed errno.
    errno = fault->err;
    return -1;
}

// Without faults there is no name to compare, so the readlink for each call is spared.
inline std::string FdName(int fd) { return Plan().faults.empty() ? std::string() : NameOfFd(fd); }

// A short write returns what was really written, 2048 of 4096 bytes, and ignores `err`. A single
// byte is written whole, as half of it would be no progress at all.
inline ssize_t FaultyWrite(int fd, const void* data, std::size_t size) {
    const Fault* fault = Hit(Call::Write, FdName(fd));
    if (fault && fault->kind == FaultKind::Short)
        return ::write(fd, data, size > 1 ? size / 2 : size);
    if (fault && fault->kind == FaultKind::FailAfter && ::write(fd, data, size) < 0) return -1;
    if (fault) {
        errno = fault->err;
        return -1;
    }
    return ::write(fd, data, size);
}

// After a short write the rest belongs further on: 100 bytes at offset 1000 write 50, and the
// caller must go on at 1050.
inline ssize_t FaultyPwrite(int fd, const void* data, std::size_t size, off_t offset) {
    const Fault* fault = Hit(Call::Pwrite, FdName(fd));
    if (fault && fault->kind == FaultKind::Short)
        return ::pwrite(fd, data, size > 1 ? size / 2 : size, offset);
    if (fault && fault->kind == FaultKind::FailAfter && ::pwrite(fd, data, size, offset) < 0)
        return -1;
    if (fault) {
        errno = fault->err;
        return -1;
    }
    return ::pwrite(fd, data, size, offset);
}

inline ssize_t FaultyRead(int fd, void* data, std::size_t size) {
    const Fault* fault = Hit(Call::Read, FdName(fd));
    if (fault && fault->kind == FaultKind::Short)
        return ::read(fd, data, size > 1 ? size / 2 : size);
    // Here the buffer is filled and the file position has moved, although the caller is told of an
    // error.
    if (fault && fault->kind == FaultKind::FailAfter && ::read(fd, data, size) < 0) return -1;
    if (fault) {
        errno = fault->err;
        return -1;
    }
    return ::read(fd, data, size);
}

inline int FaultyFstatvfs(int fd, struct statvfs* info) {
    const Fault* fault = Hit(Call::Fstatvfs, FdName(fd));
    if (fault && fault->kind == FaultKind::Short) {
        if (::fstatvfs(fd, info) != 0) return -1;
        // Only the room open to ordinary users is set to 0; the other fields keep their real
        // values.
        info->f_bavail = 0;
        return 0;
    }
    if (fault && fault->kind == FaultKind::FailAfter && ::fstatvfs(fd, info) != 0) return -1;
    if (fault) {
        errno = fault->err;
        return -1;
    }
    return ::fstatvfs(fd, info);
}

inline const posix_file::Calls& FaultyCalls() {
    // The lambdas capture nothing, which lets them become plain function pointers. The designated
    // initializers must follow the order in which posix_file::Calls declares its members.
    static const posix_file::Calls calls = {
        .write = FaultyWrite,
        .pwrite = FaultyPwrite,
        .read = FaultyRead,
        .fsync =
            [](int fd) { return Injected(Call::Fsync, FdName(fd), [&] { return ::fsync(fd); }); },
        .fdatasync =
            [](int fd) {
                return Injected(Call::Fdatasync, FdName(fd), [&] { return ::fdatasync(fd); });
            },
        .fallocate =
            [](int fd, int mode, off_t offset, off_t size) {
                return Injected(Call::Fallocate, FdName(fd),
                                [&] { return ::fallocate(fd, mode, offset, size); });
            },
        .fstatvfs = FaultyFstatvfs,
        .ftruncate =
            [](int fd, off_t size) {
                return Injected(Call::Ftruncate, FdName(fd), [&] { return ::ftruncate(fd, size); });
            },
        .syncFileRange =
            [](int fd, off_t offset, off_t size, unsigned flags) {
                return Injected(Call::SyncFileRange, FdName(fd),
                                [&] { return ::sync_file_range(fd, offset, size, flags); });
            },
        .rename =
            [](const char* from, const char* to) {
                // Matched by the new name, not the old one. With FailAfter the file has already
                // moved when the error is reported.
                return Injected(Call::Rename, to, [&] { return ::rename(from, to); });
            },
        .renameat2 =
            [](int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
                // `to` is compared as passed, without the path of `toFolder` before it.
                return Injected(Call::Renameat2, to,
                                [&] { return ::renameat2(fromFolder, from, toFolder, to, flags); });
            },
        .linkat =
            [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
                return Injected(Call::Linkat, to,
                                [&] { return ::linkat(fromFolder, from, toFolder, to, flags); });
            },
        .unlink =
            [](const char* path) {
                return Injected(Call::Unlink, path, [&] { return ::unlink(path); });
            },
        .fchown =
            [](int fd, uid_t owner, gid_t group) {
                return Injected(Call::Fchown, FdName(fd),
                                [&] { return ::fchown(fd, owner, group); });
            },
        .fchmod =
            [](int fd, mode_t mode) {
                return Injected(Call::Fchmod, FdName(fd), [&] { return ::fchmod(fd, mode); });
            },
        .fsetxattr =
            [](int fd, const char* name, const void* value, std::size_t size, int flags) {
                // `onlyAt` is compared with the file's path, not with the attribute's name.
                return Injected(Call::Fsetxattr, FdName(fd),
                                [&] { return ::fsetxattr(fd, name, value, size, flags); });
            },
    };
    return calls;
}

}  // namespace testing_host
