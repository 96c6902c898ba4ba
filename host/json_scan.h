#pragma once
// One strict pass over JSON text, without recursion and without building any values.
//
// The grammar is standard JSON with two allowances that the page's own text needs: bytes that are
// not valid UTF-8 are kept inside strings (the writer turns them into U+FFFD), and a \u escape of
// half a surrogate pair is a valid escape, as JSON's grammar says, even when its other half is
// missing. Nesting deeper than kMaxDepth is refused like invalid JSON.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/result.h"

namespace json {

constexpr std::size_t kMaxDepth = 10000;

// Where the objects of a scanned value stand, so that a rewrite can find each object's members
// without scanning its contents again. Offsets are byte indexes into the scanned text.
struct MemberSpan {
  std::uint32_t key, keyEnd;      // the key's string literal, quotes included
  std::uint32_t value, valueEnd;  // the raw value
};
struct ObjectSpan {
  std::uint32_t start, end;            // the "{" and the index past the "}"
  std::uint32_t firstMember, members;  // its members: index.members[firstMember...]
};
struct ObjectIndex {
  std::vector<ObjectSpan> objects;  // in the order their "{" stands in the text
  std::vector<MemberSpan> members;  // each object's members together, in the order written

  // The object whose "{" stands at `start`; it must be one of the scanned objects.
  const ObjectSpan& objectAt(std::size_t start) const;
};

// What the same pass notes about an outermost object, for a reader of a few of its members that
// must not walk the text again: where each member stands, and for a member whose value is an
// object, where the keys of that object stand.
struct KeySpan {
  std::uint32_t key, keyEnd;  // the key's string literal, quotes included
};
struct Outline {
  std::vector<MemberSpan> members;            // of the outermost object, in the order written
  std::vector<std::vector<KeySpan>> keysOf;   // for each of them: the keys of its object value
};

// The index of the first quote, backslash or control character (below 0x20) in `text` at or after
// `from`, or text.size() when there is none: where a string's run of bytes that stand for
// themselves ends.
std::size_t plainStringEnd(std::string_view text, std::size_t from);

// Length in bytes of the first JSON value of `text` (leading white space included), or the
// reader's description of why there is none. With `index`, also notes where every object and
// member stands; with `outline`, where the outermost object's members stand and the keys one
// level down (the text must then be shorter than 4 GiB).
Result<std::size_t> scanValue(std::string_view text, ObjectIndex* index = nullptr, Outline* outline = nullptr);

}  // namespace json
