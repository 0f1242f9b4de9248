#pragma once

// A home in which another user may have planted links to files of ours, as when root runs
// the program with a user's HOME (sudo keeping it): the links lead to a folder of root's
// with a secret in it, which no write of the program's may reach.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace testing_host {

inline void PutBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

enum class Planter {
    TheirHome,   // the home and everything in it belong to another user (needs root)
    TheirLinks,  // our home, but the links in it belong to another user (needs root)
    OpenHome,    // our home, but any user may change it (mode 0777)
};

inline const char* NameOf(Planter planter) {
    switch (planter) {
        case Planter::TheirHome:
            return "TheirHome";
        case Planter::TheirLinks:
            return "TheirLinks";
        case Planter::OpenHome:
            return "OpenHome";
    }
    return "";
}

inline bool NeedsRoot(Planter planter) { return planter != Planter::OpenHome; }

class ForeignHome {
public:
    // `root` is a fresh folder of the test's.
    ForeignHome(const std::filesystem::path& root, Planter planter)
        : planter_(planter), home_(root / "home"), victim_(root / "victim") {
        std::filesystem::create_directories(home_);
        std::filesystem::create_directories(victim_);
        ::chmod(victim_.c_str(), 0700);
        Put("secret", "secret\n");
        ::chmod(Secret().c_str(), 0600);
    }

    std::string Home() const { return home_.string(); }
    std::string Victim() const { return victim_.string(); }
    std::string Secret() const { return (victim_ / "secret").string(); }

    // A file in the victim's folder that a writer would take for one of its own.
    void Put(const std::string& name, const std::string& bytes) const {
        PutBytes((victim_ / name).string(), bytes);
    }

    // A link at `below` (folders made as needed) to `target`.
    void Plant(const std::string& below, const std::string& target) {
        const std::filesystem::path link = home_ / below;
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_symlink(target, link);
        links_.push_back(link.string());
    }

    // Hands the home over as the planter has it; call once everything is planted.
    void Hand() const {
        if (planter_ == Planter::OpenHome) {
            ::chmod(home_.c_str(), 0777);
            return;
        }
        if (planter_ == Planter::TheirHome) {
            ::lchown(home_.c_str(), kNobodyUid, kNogroupGid);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home_))
                ::lchown(entry.path().c_str(), kNobodyUid, kNogroupGid);
        }
        for (const std::string& link : links_) ::lchown(link.c_str(), kNobodyUid, kNogroupGid);
    }

    // The words a refusal gives, for the first link planted.
    std::string Reason() const {
        switch (planter_) {
            case Planter::TheirHome:
                return Home() + " belongs to another user";
            case Planter::TheirLinks:
                return "the link " + links_.front() + " belongs to another user";
            case Planter::OpenHome:
                return "any user may change " + Home();
        }
        return {};
    }

    // Every name in the victim's folder with its bytes and mode.
    std::map<std::string, std::string> VictimState() const {
        std::map<std::string, std::string> state;
        for (const auto& entry : std::filesystem::directory_iterator(victim_)) {
            struct stat st {};
            ::lstat(entry.path().c_str(), &st);
            state[entry.path().filename().string()] =
                std::to_string(st.st_mode) + ":" + ReadBytes(entry.path().string());
        }
        return state;
    }

private:
    Planter planter_;
    std::filesystem::path home_;
    std::filesystem::path victim_;
    std::vector<std::string> links_;
};

}  // namespace testing_host
