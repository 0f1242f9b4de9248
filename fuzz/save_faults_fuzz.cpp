// A save with one or two of its system calls failing (an errno of any kind, before or after
// the call did its work, or a short write), by a rename and by a rewrite in place: once the
// next start has finished or undone what the save left, the file holds exactly its old or
// its new bytes; a save reported Saved left the new ones, and a failed one the old ones
// unless its message names the copy that keeps them.
//
// Input: a byte of flags, the faults (four bytes each: call, occurrence, errno, kind), a
// byte saying where the old text ends, then the old and the new text; the texts may be
// repeated to some megabytes so that the save writes several blocks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/injected_faults.h"
#include "files/document_save.h"
#include "files/interrupted_rewrite.h"

namespace fs = std::filesystem;
using testing_host::Call;
using testing_host::Fault;
using testing_host::FaultKind;

namespace {

constexpr int kErrors[] = {EIO,        ENOSPC, EDQUOT, EFBIG, EACCES, EPERM,  EROFS, EINTR,
                           EOPNOTSUPP, EINVAL, ENOSYS, EBUSY, EXDEV,  ENOENT, EEXIST};
constexpr const char* kKinds[] = {"fails", "fails after its work", "is short"};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}
    std::uint8_t Byte() {
        if (rest_.empty()) return 0;
        const auto b = std::uint8_t(rest_[0]);
        rest_.remove_prefix(1);
        return b;
    }
    std::string_view Take(std::size_t n) {
        const std::string_view piece = rest_.substr(0, n);
        rest_.remove_prefix(piece.size());
        return piece;
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// `piece` over and over to `size` bytes, doubling as it goes.
std::string Repeated(std::string_view piece, std::size_t size) {
    std::string text(piece);
    while (text.size() < size) text.append(text, 0, std::min(text.size(), size - text.size()));
    return text;
}

std::string ReadFile(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    exists = bool(in);
    std::string bytes(exists ? std::size_t(std::max<std::streamoff>(in.tellg(), 0)) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// The folder all runs work in, on a memory file system where there is one.
const std::string& Root() {
    static const std::string root = [] {
        std::string templ = (fs::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                            std::string("/tagvane-save-fuzz-XXXXXX");
        if (!::mkdtemp(templ.data())) std::abort();
        return templ;
    }();
    return root;
}

struct Case {
    bool inPlace = false, named = false, exists = true;
    std::vector<Fault> faults;
    std::string old, text;
};

[[noreturn]] void Fail(const Case& run, const char* what, SaveStatus status,
                       const std::string& error, const std::string& now, bool exists) {
    std::fprintf(stderr, "save faults: %s\n", what);
    std::fprintf(stderr, "  case: %s%s%s, old %zu bytes, new %zu bytes\n",
                 run.exists ? (run.inPlace ? "in place" : "by a rename") : "a new file",
                 run.named ? ", named temporary" : "", "", run.old.size(), run.text.size());
    for (const Fault& fault : run.faults)
        std::fprintf(stderr, "  fault: %s #%d %s (%s)\n", testing_host::CallName(fault.call),
                     fault.occurrence, kKinds[int(fault.kind)], std::strerror(fault.err));
    std::fprintf(stderr, "  status %d, message: %s\n", int(status), error.c_str());
    std::fprintf(stderr, "  the file: %s\n",
                 !exists           ? "missing"
                 : now == run.text ? "the new text"
                 : now == run.old
                     ? "the old text"
                     : ("neither text, " + std::to_string(now.size()) + " bytes").c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Case run;
    const std::uint8_t flags = in.Byte();
    run.inPlace = flags & 1;
    run.named = flags & 2;
    run.exists = (flags & 4) == 0;
    const int faultCount = 1 + (flags >> 3 & 1);
    for (int i = 0; i < faultCount; ++i) {
        const Call call = Call(in.Byte() % int(Call::Count));
        const int occurrence = 1 + in.Byte() % 24;
        const int err = kErrors[in.Byte() % std::size(kErrors)];
        auto kind = FaultKind(in.Byte() % 3);
        // A call that did its work never says it was interrupted.
        if (err == EINTR && kind == FaultKind::FailAfter) kind = FaultKind::Fail;
        run.faults.emplace_back(call, occurrence, err, kind);
    }
    // Now and then texts of several write blocks, or of more than eight megabytes (the
    // write is then streamed to the disk as it goes).
    const int level = flags >> 4;
    const std::size_t wanted = level == 15   ? 9 << 20
                               : level == 14 ? 3 << 19
                               : level >= 12 ? 64 << 10
                                             : 0;
    const std::uint8_t split = in.Byte();
    const std::string_view rest = in.Rest();
    const std::size_t oldEnd = rest.size() * split / 255;
    const auto grown = [wanted](std::string_view piece) {
        if (wanted == 0 || piece.empty()) return std::string(piece);
        return Repeated(piece, wanted + piece.size());
    };
    run.old = grown(rest.substr(0, oldEnd));
    run.text = grown(rest.substr(oldEnd));

    const std::string dir = Root() + "/run";
    fs::remove_all(dir);
    fs::create_directory(dir);
    const std::string path = dir + "/page.html";
    if (run.exists) {
        std::ofstream(path, std::ios::binary) << run.old;
        if (run.inPlace && ::link(path.c_str(), (dir + "/link.html").c_str()) != 0) std::abort();
    }
    SaveOptions options;
    options.backupFolder = dir + "/backup";
    options.stateFolder = dir + "/state";
    options.namedTemporary = run.named;
    options.calls = &testing_host::FaultyCalls();

    testing_host::PlanFaults(run.faults);
    std::string error;
    const SaveStatus status = SaveDocumentBytes(path, run.text, error, options);
    testing_host::PlanFaults({});
    // As the next start would.
    const std::vector<RewriteOutcome> outcomes = RecoverInterruptedRewrites(options.stateFolder);

    bool exists = false;
    const std::string now = ReadFile(path, exists);
    bool finished = false;
    for (const RewriteOutcome& outcome : outcomes) {
        if (outcome.kind == RewriteOutcome::Kind::Finished) finished = true;
        if (outcome.kind != RewriteOutcome::Kind::Finished &&
            outcome.kind != RewriteOutcome::Kind::Untouched &&
            outcome.kind != RewriteOutcome::Kind::Restored)
            Fail(run, ("the recovery found " + outcome.error).c_str(), status, error, now, exists);
    }
    const bool isNew = exists && now == run.text;
    const bool isOld = run.exists ? exists && now == run.old : !exists;
    if (!isNew && !isOld) Fail(run, "the file holds neither text", status, error, now, exists);
    if (status == SaveStatus::Saved && !isNew)
        Fail(run, "a save told as done left the old text", status, error, now, exists);
    if (status != SaveStatus::Saved) {
        if (error.empty()) Fail(run, "a failed save says nothing", status, error, now, exists);
        const bool copyNamed = error.find("are kept in") != std::string::npos;
        if (isNew && !isOld && !(copyNamed && finished))
            Fail(run, "a save told as failed left the new text", status, error, now, exists);
    }
    if (run.inPlace && run.exists) {
        bool linked = false;
        if (ReadFile(dir + "/link.html", linked) != now)
            Fail(run, "the two names of the file differ", status, error, now, exists);
    }
    // Nothing of the save is left beside the file, and no record once the start is done.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "page.html" && name != "link.html" && name != "backup" && name != "state")
            Fail(run, ("a file was left beside it: " + name).c_str(), status, error, now, exists);
    }
    if (fs::exists(options.stateFolder) && !fs::is_empty(options.stateFolder))
        Fail(run, "a record was left", status, error, now, exists);
    return 0;
}
