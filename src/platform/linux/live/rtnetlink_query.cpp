// The kernel's list of network interfaces over rtnetlink (RTM_GETLINK as a
// dump): the facts that sysfs does not show, each interface's link kind
// and permanent address. Any process may ask for it; no library, one raw
// socket that is closed before the function returns.
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

#include "live/system_queries.h"

namespace linux_platform::live {
namespace {

class RouteSocket {
 public:
  RouteSocket() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
    if (fd_ >= 0) {
      timeval wait{0, 200 * 1000};  // the kernel answers at once; never hang a caller
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
  }
  ~RouteSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RouteSocket(const RouteSocket&) = delete;
  RouteSocket& operator=(const RouteSocket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> QueryLinkDump() {
  RouteSocket socket;
  if (socket.fd() < 0) return std::nullopt;
  struct {
    nlmsghdr header;
    ifinfomsg info;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETLINK;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.info.ifi_family = AF_UNSPEC;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(socket.fd(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
    return std::nullopt;
  }
  std::string messages;
  alignas(nlmsghdr) char answer[32 * 1024];
  // A dump comes in parts; the last one is NLMSG_DONE. A bound keeps a
  // kernel that never ends it from holding the caller.
  for (int part = 0; part < 4096; ++part) {
    const ssize_t n = ::recv(socket.fd(), answer, sizeof answer, 0);
    if (n <= 0) return std::nullopt;
    size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= static_cast<size_t>(n)) {
      nlmsghdr header;
      std::memcpy(&header, answer + offset, sizeof header);
      if (header.nlmsg_len < sizeof header || offset + header.nlmsg_len > static_cast<size_t>(n)) return std::nullopt;
      if (header.nlmsg_type == NLMSG_DONE) return messages;
      if (header.nlmsg_type == NLMSG_ERROR || header.nlmsg_seq != request.header.nlmsg_seq) return std::nullopt;
      messages.append(answer + offset, header.nlmsg_len);
      offset += NLMSG_ALIGN(header.nlmsg_len);
    }
  }
  return std::nullopt;
}

}  // namespace linux_platform::live
