// Strict reading of a JSON profile: every key must be known, every value of
// the right type and range; the first problem ends the load with a message
// that names the file and the key ("sample.json: network.adapters[1].type:
// expected an unsigned 32-bit number").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace linux_platform {
// Members keep their file order (registry subkeys, adapters, drives).
using Json = nlohmann::ordered_json;
}  // namespace linux_platform

#include "profile/profile.h"

namespace linux_platform {

class ProfileNode {
 public:
  ProfileNode(const Json& value, std::string path, std::shared_ptr<const std::string> source);

  const std::string& path() const { return path_; }
  const Json& value() const { return *value_; }
  [[noreturn]] void Fail(const std::string& problem) const;

  // Object members. Each key read is marked as known; Finish() refuses any
  // other key. The node must be an object for these.
  bool Has(const std::string& key) const;
  ProfileNode Child(const std::string& key);  // required
  std::string String(const std::string& key, const std::string& fallback);
  std::string RequiredString(const std::string& key);
  bool Bool(const std::string& key, bool fallback);
  uint64_t Unsigned(const std::string& key, uint64_t fallback, uint64_t max = UINT32_MAX);
  int64_t Signed(const std::string& key, int64_t fallback, int64_t min = INT32_MIN, int64_t max = INT32_MAX);
  // Members of an array-valued key, each as its own node ([] when absent).
  std::vector<ProfileNode> Items(const std::string& key);
  // Marks a key as known without reading it.
  void Accept(const std::string& key);
  void Finish() const;

  // This node's own value.
  std::string AsString() const;
  uint64_t AsUnsigned(uint64_t max = UINT32_MAX) const;
  int64_t AsSigned(int64_t min = INT32_MIN, int64_t max = INT32_MAX) const;
  bool AsBool() const;
  // Bytes written as a text of hexadecimal pairs, blanks allowed between
  // pairs ("00 1A 2B"), or as an array of numbers 0 to 255.
  std::vector<uint8_t> AsBytes() const;
  std::vector<ProfileNode> AsItems() const;
  // The node's object members in file order.
  std::vector<std::pair<std::string, ProfileNode>> AsMembers();

 private:
  ProfileNode Member(const std::string& key);
  void RequireObject() const;

  const Json* value_;
  std::string path_;
  std::shared_ptr<const std::string> source_;
  std::shared_ptr<std::set<std::string>> known_;
};

// Each area of the machine reads its own top-level section.
using SectionLoader = std::function<void(ProfileNode& section, Machine& machine)>;

void LoadSystemSection(ProfileNode& section, Machine& machine);
void LoadStorageSection(ProfileNode& section, Machine& machine);
void LoadNetworkSection(ProfileNode& section, Machine& machine);
void LoadRegistrySection(ProfileNode& section, Machine& machine);
void LoadDesktopSection(ProfileNode& section, Machine& machine);

}  // namespace linux_platform
