#include "host/json_scan.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace json {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What a token scan found: the index past the token, or why the text is not JSON. Running out of
// text is told apart, since a small body cut by its limit ends that way.
struct Step {
  std::size_t end = 0;
  enum { Done, Short, Bad } state = Done;
};

Step shortText() { return {0, Step::Short}; }
Step badText() { return {0, Step::Bad}; }

Step scanString(std::string_view text, std::size_t at) {
  const std::size_t n = text.size();
  for (std::size_t i = at + 1; i < n;) {
    i = plainStringEnd(text, i);
    if (i >= n) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"') return {i + 1};
    if (c < 0x20) return badText();
    if (i + 1 >= n) return shortText();
    char e = text[i + 1];
    if (e == 'u') {
      for (std::size_t k = i + 2; k < i + 6; ++k) {
        if (k >= n) return shortText();
        if (!isHex(text[k])) return badText();
      }
      i += 6;  // half a surrogate pair alone is accepted: the reader writes U+FFFD for it
    } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
      i += 2;
    } else {
      return badText();
    }
  }
  return shortText();
}

// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
Step scanNumber(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  auto digits = [&](std::size_t& at) {
    std::size_t from = at;
    while (at < n && isDigit(text[at])) ++at;
    return at > from;
  };
  if (text[i] == '-') ++i;
  if (i >= n) return shortText();
  if (text[i] == '0') ++i;
  else if (!digits(i)) return badText();
  if (i < n && text[i] == '.') {
    ++i;
    if (i >= n) return shortText();
    if (!digits(i)) return badText();
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= n) return shortText();
    if (!digits(i)) return badText();
  }
  return {i};
}

Step scanWord(std::string_view text, std::size_t i, std::string_view word) {
  std::string_view have = text.substr(i, word.size());
  if (have == word) return {i + word.size()};
  return word.starts_with(have) ? shortText() : badText();
}

}  // namespace

std::size_t plainStringEnd(std::string_view text, std::size_t from) {
  // Eight bytes at a time: nearly all of a tree's bytes are long texts (photos above all) in which
  // none of the three occurs. (x - 0x01..) & ~x & 0x80.. is non-zero exactly when a byte of x is
  // zero, and (x - 0x20..) & ~x & 0x80.. when a byte is below 0x20.
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
  const std::size_t n = text.size();
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    std::uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
    std::uint64_t found = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | ((word - kOnes * 0x20) & ~word);
    if (found & kHighBits) break;
  }
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\' || c < 0x20) break;
  }
  return i;
}

const ObjectSpan& ObjectIndex::objectAt(std::size_t start) const {
  auto found = std::lower_bound(objects.begin(), objects.end(), start,
                                [](const ObjectSpan& o, std::size_t at) { return o.start < at; });
  return *found;
}

Result<std::size_t> scanValue(std::string_view text, ObjectIndex* index, Outline* outline) {
  const Fail cutShort{"unexpected end of JSON input"};
  auto invalid = [](const char* why) { return Fail{std::string("invalid JSON: ") + why}; };
  if ((index || outline) && text.size() >= std::numeric_limits<std::uint32_t>::max()) return invalid("text too long");
  const std::size_t n = text.size();

  // The open containers, innermost last: true for an object. With an index, each open object's
  // members wait in `pending` (one list per depth, reused) until the object closes, so the members
  // of one object end up side by side in the index.
  std::vector<bool> open;
  std::vector<std::size_t> openObject;  // its entry in index->objects
  std::vector<std::vector<MemberSpan>> pending;
  auto skip = [&](std::size_t i) {
    while (i < n && isSpace(text[i])) ++i;
    return i;
  };
  auto fail = [&](const Step& step, const char* why) -> Result<std::size_t> {
    if (step.state == Step::Short) return cutShort;
    return invalid(why);
  };

  std::size_t i = skip(0);
  for (;;) {
    // A value starts at i.
    if (i >= n) return cutShort;
    char c = text[i];
    if (c == '{' || c == '[') {
      if (open.size() >= kMaxDepth) return invalid("nested too deep");
      bool isObject = c == '{';
      open.push_back(isObject);
      if (index && isObject) {
        openObject.push_back(index->objects.size());
        index->objects.push_back({static_cast<std::uint32_t>(i), 0, 0, 0});
        if (pending.size() < openObject.size()) pending.emplace_back();
      }
      i = skip(i + 1);
      if (i >= n) return cutShort;
      if (text[i] != (isObject ? '}' : ']')) {
        if (!isObject) continue;  // the first element
        goto key;
      }
      // An empty container: closed below like any other.
    } else {
      Step step;
      if (c == '"') step = scanString(text, i);
      else if (c == '-' || isDigit(c)) step = scanNumber(text, i);
      else if (c == 't') step = scanWord(text, i, "true");
      else if (c == 'f') step = scanWord(text, i, "false");
      else if (c == 'n') step = scanWord(text, i, "null");
      else return invalid("unexpected character");
      if (step.state != Step::Done) return fail(step, "malformed value");
      i = step.end;
      goto valueDone;
    }

  closeContainer:
    // text[i] closes the innermost container.
    ++i;
    if (index && open.back()) {
      ObjectSpan& object = index->objects[openObject.back()];
      auto& members = pending[openObject.size() - 1];
      object.end = static_cast<std::uint32_t>(i);
      object.firstMember = static_cast<std::uint32_t>(index->members.size());
      object.members = static_cast<std::uint32_t>(members.size());
      index->members.insert(index->members.end(), members.begin(), members.end());
      members.clear();
      openObject.pop_back();
    }
    open.pop_back();

  valueDone:
    // A value ended at i.
    if (open.empty()) return i;
    if (index && open.back()) pending[openObject.size() - 1].back().valueEnd = static_cast<std::uint32_t>(i);
    if (outline && open.size() == 1 && open[0]) outline->members.back().valueEnd = static_cast<std::uint32_t>(i);
    i = skip(i);
    if (i >= n) return cutShort;
    if (text[i] == (open.back() ? '}' : ']')) goto closeContainer;
    if (text[i] != ',') return invalid("expected , or the end of the container");
    i = skip(i + 1);
    if (!open.back()) continue;  // the next element

  key:
    // A member starts at i: key, colon, value.
    {
      if (i >= n) return cutShort;
      if (text[i] != '"') return invalid("expected a key");
      Step step = scanString(text, i);
      if (step.state != Step::Done) return fail(step, "malformed key");
      std::size_t keyEnd = step.end;
      std::size_t colon = skip(keyEnd);
      if (colon >= n) return cutShort;
      if (text[colon] != ':') return invalid("expected :");
      std::size_t value = skip(colon + 1);
      if (index) {
        pending[openObject.size() - 1].push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(keyEnd),
                                                  static_cast<std::uint32_t>(value), 0});
      }
      if (outline && open[0]) {
        auto at = static_cast<std::uint32_t>(i);
        if (open.size() == 1) {
          outline->members.push_back({at, static_cast<std::uint32_t>(keyEnd), static_cast<std::uint32_t>(value), 0});
          outline->keysOf.emplace_back();
        } else if (open.size() == 2 && open[1]) {
          outline->keysOf.back().push_back({at, static_cast<std::uint32_t>(keyEnd)});
        }
      }
      i = value;
    }
  }
}

}  // namespace json
