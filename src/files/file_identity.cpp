/*
 * Fills an identity from one stat call, which follows symbolic links; on failure it returns before
 * writing anything, so the caller's identity keeps its earlier values.
 */
#include "files/file_identity.h"

#include <sys/stat.h>

bool StatIdentity(const std::string& path, std::uint64_t checksum, FileIdentity& identity) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    identity.known = true;
    identity.size = std::uint64_t(st.st_size);
    identity.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    identity.inode = std::uint64_t(st.st_ino);
    identity.device = std::uint64_t(st.st_dev);
    identity.checksum = checksum;
    return true;
}
