// The SSID of an interface's association, from the kernel's nl80211
// generic netlink family: resolve the family's number, then ask
// NL80211_CMD_GET_INTERFACE for the interface and read NL80211_ATTR_SSID,
// which the kernel adds while a station is associated. No library: two
// requests on a raw socket that is closed before the function returns.
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

#include "live/system_queries.h"

namespace linux_platform::live {
namespace {

class NetlinkSocket {
 public:
  NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_GENERIC)) {
    if (fd_ >= 0) {
      timeval wait{0, 200 * 1000};  // the kernel answers at once; never hang a caller
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
  }
  ~NetlinkSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;
  bool valid() const { return fd_ >= 0; }

  // Sends one generic netlink request with one attribute and gives the
  // attributes of the answer, or nothing on an error answer.
  std::optional<std::string> Ask(uint16_t family, uint8_t command, uint16_t attribute, const void* value,
                                 size_t value_size) {
    char request[256] = {};
    auto* header = reinterpret_cast<nlmsghdr*>(request);
    auto* generic = reinterpret_cast<genlmsghdr*>(request + NLMSG_HDRLEN);
    auto* attr = reinterpret_cast<nlattr*>(request + NLMSG_HDRLEN + GENL_HDRLEN);
    if (value_size > sizeof request - NLMSG_HDRLEN - GENL_HDRLEN - NLA_HDRLEN) return std::nullopt;
    attr->nla_type = attribute;
    attr->nla_len = static_cast<uint16_t>(NLA_HDRLEN + value_size);
    std::memcpy(reinterpret_cast<char*>(attr) + NLA_HDRLEN, value, value_size);
    generic->cmd = command;
    generic->version = 1;
    header->nlmsg_len = static_cast<uint32_t>(NLMSG_HDRLEN + GENL_HDRLEN + NLA_ALIGN(attr->nla_len));
    header->nlmsg_type = family;
    header->nlmsg_flags = NLM_F_REQUEST;
    header->nlmsg_seq = ++sequence_;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd_, request, header->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
      return std::nullopt;
    }
    char answer[8192];
    const ssize_t n = ::recv(fd_, answer, sizeof answer, 0);
    if (n < static_cast<ssize_t>(NLMSG_HDRLEN + GENL_HDRLEN)) return std::nullopt;
    const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
    if (reply->nlmsg_len > static_cast<size_t>(n) || reply->nlmsg_len < NLMSG_HDRLEN + GENL_HDRLEN ||
        reply->nlmsg_type == NLMSG_ERROR || reply->nlmsg_seq != sequence_) {
      return std::nullopt;
    }
    return std::string(answer + NLMSG_HDRLEN + GENL_HDRLEN, reply->nlmsg_len - NLMSG_HDRLEN - GENL_HDRLEN);
  }

 private:
  int fd_;
  uint32_t sequence_ = 0;
};

}  // namespace

namespace {

std::optional<uint16_t> ResolveFamily(NetlinkSocket& socket, const std::string& name) {
  const auto answer = socket.Ask(GENL_ID_CTRL, CTRL_CMD_GETFAMILY, CTRL_ATTR_FAMILY_NAME, name.c_str(), name.size() + 1);
  if (!answer) return std::nullopt;
  const auto id = FindNetlinkAttribute(*answer, CTRL_ATTR_FAMILY_ID);
  if (!id || id->size() < 2) return std::nullopt;
  uint16_t family = 0;
  std::memcpy(&family, id->data(), sizeof family);
  return family;
}

}  // namespace

std::optional<uint16_t> GenericNetlinkFamily(const std::string& name) {
  NetlinkSocket socket;
  if (!socket.valid()) return std::nullopt;
  return ResolveFamily(socket, name);
}

std::optional<std::vector<uint8_t>> QueryNl80211Ssid(uint32_t ifindex) {
  NetlinkSocket socket;
  if (!socket.valid()) return std::nullopt;
  const auto family = ResolveFamily(socket, NL80211_GENL_NAME);
  if (!family) return std::nullopt;
  const auto interface_answer = socket.Ask(*family, NL80211_CMD_GET_INTERFACE, NL80211_ATTR_IFINDEX, &ifindex,
                                           sizeof ifindex);
  if (!interface_answer) return std::nullopt;
  const auto ssid = FindNetlinkAttribute(*interface_answer, NL80211_ATTR_SSID);
  if (!ssid || ssid->size() > 32) return std::nullopt;
  return std::vector<uint8_t>(ssid->begin(), ssid->end());
}

}  // namespace linux_platform::live
