/*
 * Parses JSON in two passes: a SAX pass with DuplicateFinder enforces the nesting limit and
 * records the JSON Pointer of each object holding a repeated key, and only when it succeeds is the
 * tree built. parse_unique turns the first recorded pointer into an error; string_member and the
 * two dump functions are thin lookups and writers over ordered_json.
 */
#include "infra/json.hpp"

#include <set>

namespace zelq::json {
namespace {

// Finds repeated keys in one pass over the text, remembering where each container sits so the
// caller can tell a repeat at the top level from one deep inside an array element.
class DuplicateFinder : public nlohmann::json_sax<Json> {
 public:
  // One pointer per offending object, in the order the parser meets each object's first repeat.
  std::vector<std::string> found;
  std::string error;

  // Each scalar counts as one finished element, which advances the index of an enclosing array.
  bool null() override { return element_done(); }
  bool boolean(bool) override { return element_done(); }
  bool number_integer(number_integer_t) override { return element_done(); }
  bool number_unsigned(number_unsigned_t) override { return element_done(); }
  bool number_float(number_float_t, const string_t&) override { return element_done(); }
  bool string(string_t&) override { return element_done(); }
  bool binary(binary_t&) override { return element_done(); }

  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    Frame& top = m_stack.back();
    // The reported flag lists an object only once, however many keys repeat in it; current_key
    // records the member being read so pointer() can name the path into nested containers.
    if (!top.keys.insert(k).second && !top.reported) {
      top.reported = true;
      found.push_back(pointer());
    }
    top.current_key = k;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }

 private:
  // For an array, index counts finished elements, so while a child is open it equals that child's
  // position.
  struct Frame {
    bool is_array = false;
    std::size_t index = 0;
    std::string current_key;
    std::set<std::string, std::less<>> keys;
    bool reported = false;
  };
  std::vector<Frame> m_stack;

  bool open(bool is_array) {
    // Refused here, before any tree exists: building (and copying) a deep tree recurses once per
    // level and a hostile document would overflow the stack.
    if (m_stack.size() >= max_depth) {
      error = "nesting deeper than " + std::to_string(max_depth) + " levels";
      return false;
    }
    m_stack.emplace_back();
    m_stack.back().is_array = is_array;
    return true;
  }
  // A closed container is itself one finished element of its parent.
  bool close() {
    m_stack.pop_back();
    return element_done();
  }
  bool element_done() {
    // The empty check covers a top-level scalar, which opens no frame.
    if (!m_stack.empty() && m_stack.back().is_array) ++m_stack.back().index;
    return true;
  }

  // The pointer of the innermost open container.
  std::string pointer() const {
    std::string out;
    // The last frame is the container itself and adds no token; each outer frame gives the key or
    // index leading inward: {"tvs":[{"a":1,"a":2}]} gives /tvs/0.
    for (std::size_t i = 0; i + 1 < m_stack.size(); ++i) {
      const Frame& f = m_stack[i];
      std::string token = f.is_array ? std::to_string(f.index) : f.current_key;
      out += '/';
      // ~ and / inside a token become ~0 and ~1, as JSON Pointer requires.
      for (char c : token) {
        if (c == '~')
          out += "~0";
        else if (c == '/')
          out += "~1";
        else
          out += c;
      }
    }
    return out;
  }
};

}  // namespace

std::expected<Document, std::string> parse(std::string_view text) {
  DuplicateFinder finder;
  // strict=true rejects trailing text after the value; the last argument keeps comments
  // disallowed.
  if (!Json::sax_parse(text, &finder, nlohmann::detail::input_format_t::json, true, false)) {
    return std::unexpected(finder.error);
  }
  Document doc;
  // Built with exceptions off, so a failure shows as a discarded value instead of a throw.
  doc.value = Json::parse(text, nullptr, false, false);
  if (doc.value.is_discarded()) return std::unexpected(std::string("invalid JSON"));
  doc.objects_with_duplicate_keys = std::move(finder.found);
  return doc;
}

std::expected<Json, std::string> parse_unique(std::string_view text) {
  auto doc = parse(text);
  if (!doc) return std::unexpected(doc.error());
  if (!doc->objects_with_duplicate_keys.empty()) {
    // front() is the first offending object in parse order.
    return std::unexpected("duplicate key in object at '" + doc->objects_with_duplicate_keys.front()
                           + "'");
  }
  return std::move(doc->value);
}

const std::string* string_member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return nullptr;
  // The pointer refers into value and stays valid only while value is alive and unchanged.
  return it->get_ptr<const std::string*>();
}

std::string dump_compact(const Json& value) {
  // An indent of -1 means no line breaks; replace turns invalid UTF-8 into U+FFFD instead of
  // throwing.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dump_pretty(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zelq::json
