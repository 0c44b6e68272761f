#pragma once
// For tests run as root: the files of another user, and the process acting
// as a user who is not root for the length of a scope (its effective user
// and group and the groups it is a member of; the real user stays root, so
// the scope's end can go back).
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

// The system's user without rights (nobody, in its group nogroup).
struct OtherUser {
  uid_t uid = 65534;
  gid_t gid = 65534;
  static OtherUser Nobody() {
    OtherUser u;
    if (const passwd* pw = ::getpwnam("nobody")) {
      u.uid = pw->pw_uid;
      u.gid = pw->pw_gid;
    }
    return u;
  }
};

class AsUser {
 public:
  AsUser(const OtherUser& user, const std::vector<gid_t>& groups = {}) {
    const int n = ::getgroups(0, nullptr);
    saved_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0) ::getgroups(n, saved_.data());
    savedGid_ = ::getegid();
    acting_ = ::setgroups(groups.size(), groups.data()) == 0 && ::setegid(user.gid) == 0 && ::seteuid(user.uid) == 0;
  }
  ~AsUser() {
    (void)::seteuid(0);
    (void)::setegid(savedGid_);
    (void)::setgroups(saved_.size(), saved_.data());
  }
  AsUser(const AsUser&) = delete;
  AsUser& operator=(const AsUser&) = delete;
  bool Acting() const { return acting_; }

 private:
  std::vector<gid_t> saved_;
  gid_t savedGid_ = 0;
  bool acting_ = false;
};
