#include "profile_document.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace linux_platform {
namespace {

// Up to this many members, a name given twice is found by looking at the
// members placed so far; from then on through an index of their names.
constexpr size_t kIndexedFrom = 16;

// Builds the document from the parser's events (nlohmann's SAX interface).
class DocumentBuilder {
 public:
  explicit DocumentBuilder(Json& document) : document_(document) {}

  bool null() { return Value(Json(nullptr)); }
  bool boolean(bool value) { return Value(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Value(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Value(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return Value(Json(value)); }
  bool string(std::string& value) { return Value(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return Value(Json::binary(std::move(value))); }

  bool start_object(size_t) {
    Open(true);
    return true;
  }
  bool key(std::string& name) {
    frames_[depth_ - 1].name = std::move(name);
    return true;
  }
  bool end_object() {
    Frame& frame = frames_[--depth_];
    Json object = Json::object();
    Place(frame.members, object.get_ref<Json::object_t&>());
    frame.members.clear();
    return Value(std::move(object));
  }
  bool start_array(size_t) {
    Open(false);
    return true;
  }
  bool end_array() {
    Frame& frame = frames_[--depth_];
    Json array = Json::array();
    array.get_ref<Json::array_t&>().swap(frame.items);
    return Value(std::move(array));
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // An object or array being read. The frames stay when their values are
  // done, and serve the next values read as deep.
  struct Frame {
    bool object = false;
    std::string name;  // of the member whose value comes next
    std::vector<std::pair<std::string, Json>> members;
    std::vector<Json> items;
  };

  void Open(bool object) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    frames_[depth_++].object = object;
  }

  bool Value(Json value) {
    if (depth_ == 0) {
      document_ = std::move(value);
      return true;
    }
    Frame& frame = frames_[depth_ - 1];
    if (frame.object) {
      frame.members.emplace_back(std::move(frame.name), std::move(value));
    } else {
      frame.items.push_back(std::move(value));
    }
    return true;
  }

  // Puts the members into `object` in their order, each name once.
  void Place(std::vector<std::pair<std::string, Json>>& members, Json::object_t& object) {
    // Room for all of them first: the places of those put in stay.
    Json::object_t::Container& placed = object;
    placed.reserve(members.size());
    index_.clear();
    for (auto& [name, value] : members) {
      size_t at = placed.size();
      if (placed.size() < kIndexedFrom) {
        for (size_t i = 0; i < placed.size(); ++i) {
          if (placed[i].first == name) at = i;
        }
      } else {
        if (index_.empty()) {
          for (size_t i = 0; i < placed.size(); ++i) index_.emplace(placed[i].first, i);
        }
        const auto found = index_.find(name);
        if (found != index_.end()) at = found->second;
      }
      if (at < placed.size()) {
        placed[at].second = std::move(value);
        continue;
      }
      placed.emplace_back(std::move(name), std::move(value));
      if (!index_.empty()) index_.emplace(placed.back().first, placed.size() - 1);
    }
  }

  Json& document_;
  std::vector<Frame> frames_;
  size_t depth_ = 0;
  std::unordered_map<std::string_view, size_t> index_;  // names of one object's members placed so far
};

}  // namespace

bool ParseProfileDocument(const std::string& text, Json& document) {
  DocumentBuilder builder(document);
  return Json::sax_parse(text, &builder);
}

}  // namespace linux_platform
