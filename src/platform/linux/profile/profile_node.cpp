#include "profile_node.h"

#include <cctype>

namespace linux_platform {

ProfileNode::ProfileNode(const Json& value, std::string path,
                         std::shared_ptr<const std::string> source)
    : value_(&value),
      path_(std::move(path)),
      source_(std::move(source)),
      known_(std::make_shared<std::set<std::string>>()) {}

void ProfileNode::Fail(const std::string& problem) const {
  throw ProfileError(*source_ + ": " + (path_.empty() ? std::string("(top)") : path_) + ": " + problem);
}

void ProfileNode::RequireObject() const {
  if (!value_->is_object()) Fail("expected an object");
}

bool ProfileNode::Has(const std::string& key) const {
  RequireObject();
  return value_->contains(key);
}

ProfileNode ProfileNode::Member(const std::string& key) {
  RequireObject();
  known_->insert(key);
  return ProfileNode(value_->at(key), path_.empty() ? key : path_ + "." + key, source_);
}

ProfileNode ProfileNode::Child(const std::string& key) {
  if (!Has(key)) {
    ProfileNode(*value_, path_.empty() ? key : path_ + "." + key, source_).Fail("missing");
  }
  return Member(key);
}

void ProfileNode::Accept(const std::string& key) { known_->insert(key); }

std::string ProfileNode::String(const std::string& key, const std::string& fallback) {
  return Has(key) ? Member(key).AsString() : fallback;
}

std::string ProfileNode::RequiredString(const std::string& key) { return Child(key).AsString(); }

bool ProfileNode::Bool(const std::string& key, bool fallback) {
  return Has(key) ? Member(key).AsBool() : fallback;
}

uint64_t ProfileNode::Unsigned(const std::string& key, uint64_t fallback, uint64_t max) {
  return Has(key) ? Member(key).AsUnsigned(max) : fallback;
}

int64_t ProfileNode::Signed(const std::string& key, int64_t fallback, int64_t min, int64_t max) {
  return Has(key) ? Member(key).AsSigned(min, max) : fallback;
}

std::vector<ProfileNode> ProfileNode::Items(const std::string& key) {
  if (!Has(key)) return {};
  return Member(key).AsItems();
}

void ProfileNode::Finish() const {
  if (!value_->is_object()) return;
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    if (known_->count(it.key()) == 0) {
      ProfileNode(it.value(), path_.empty() ? it.key() : path_ + "." + it.key(), source_).Fail("unknown key");
    }
  }
}

std::string ProfileNode::AsString() const {
  if (!value_->is_string()) Fail("expected a string");
  return value_->get<std::string>();
}

uint64_t ProfileNode::AsUnsigned(uint64_t max) const {
  if (!value_->is_number_integer() || (value_->is_number_integer() && !value_->is_number_unsigned() &&
                                       value_->get<int64_t>() < 0)) {
    Fail("expected an unsigned number");
  }
  const uint64_t v = value_->get<uint64_t>();
  if (v > max) Fail("value " + std::to_string(v) + " is above " + std::to_string(max));
  return v;
}

int64_t ProfileNode::AsSigned(int64_t min, int64_t max) const {
  if (!value_->is_number_integer()) Fail("expected a whole number");
  if (value_->is_number_unsigned() && value_->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    Fail("value is out of range");
  }
  const int64_t v = value_->get<int64_t>();
  if (v < min || v > max) Fail("value " + std::to_string(v) + " is out of range");
  return v;
}

bool ProfileNode::AsBool() const {
  if (!value_->is_boolean()) Fail("expected true or false");
  return value_->get<bool>();
}

std::vector<uint8_t> ProfileNode::AsBytes() const {
  std::vector<uint8_t> bytes;
  if (value_->is_array()) {
    size_t i = 0;
    for (const auto& item : *value_) {
      ProfileNode node(item, path_ + "[" + std::to_string(i++) + "]", source_);
      bytes.push_back(static_cast<uint8_t>(node.AsUnsigned(255)));
    }
    return bytes;
  }
  if (!value_->is_string()) Fail("expected bytes: a text of hexadecimal pairs or an array of numbers");
  const std::string text = value_->get<std::string>();
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == ':') {
      if (high >= 0) Fail("a hexadecimal pair is cut by a separator");
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) Fail(std::string("not a hexadecimal digit: '") + c + "'");
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) Fail("odd number of hexadecimal digits");
  return bytes;
}

std::vector<ProfileNode> ProfileNode::AsItems() const {
  if (!value_->is_array()) Fail("expected an array");
  std::vector<ProfileNode> items;
  size_t i = 0;
  for (const auto& item : *value_) items.emplace_back(item, path_ + "[" + std::to_string(i++) + "]", source_);
  return items;
}

std::vector<std::pair<std::string, ProfileNode>> ProfileNode::AsMembers() {
  RequireObject();
  std::vector<std::pair<std::string, ProfileNode>> members;
  members.reserve(value_->size());
  // Each member as it stands, not looked up by its name again: an object's
  // members are searched one by one, and a registry key may have many.
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    known_->insert(it.key());
    members.emplace_back(it.key(), ProfileNode(it.value(), path_.empty() ? it.key() : path_ + "." + it.key(), source_));
  }
  return members;
}

}  // namespace linux_platform
