#include "gedcom/family_tree.h"

#include <algorithm>

namespace gedcom {
namespace {

std::uint32_t partnerOf(const Family& family, std::uint32_t person) {
  if (family.partners[0] == person) return family.partners[1];
  if (family.partners[1] == person) return family.partners[0];
  return kNobody;
}

// The family members under `root` in the order they are reached (depth first, families in the
// person's order, children in the file's order), with the family each was reached through.
// A person already reached is never entered again, so a cycle of descent ends.
struct Members {
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> reachedThrough;  // per person: family index, or kNobody
  std::vector<std::uint32_t> stamp;           // per person: the walk that reached them
  std::vector<std::uint32_t> familyStamp;     // per family: the walk that counted it
};

void walkMembers(const Graph& g, std::uint32_t root, std::uint32_t walk, Members& m) {
  m.order.clear();
  std::vector<std::uint32_t> stack{root};
  m.stamp[root] = walk;
  m.reachedThrough[root] = kNobody;
  while (!stack.empty()) {
    std::uint32_t person = stack.back();
    stack.pop_back();
    m.order.push_back(person);
    // Children pushed in reverse, so the first child is walked first.
    std::size_t mark = stack.size();
    for (std::uint32_t f : g.people[person].families) {
      for (std::uint32_t child : g.families[f].children) {
        if (m.stamp[child] == walk) continue;
        m.stamp[child] = walk;
        m.reachedThrough[child] = f;
        stack.push_back(child);
      }
    }
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
  }
}

// People the tree under `root` holds: the members and each distinct spouse of theirs; and its
// cards: the members and one spouse entry per family with a partner.
FamilyChoice sizeUnder(const Graph& g, std::uint32_t root, std::uint32_t walk, Members& m,
                       std::vector<std::uint32_t>& spouseStamp) {
  walkMembers(g, root, walk, m);
  FamilyChoice out{root, std::string(g.people[root].key), "", static_cast<std::int64_t>(m.order.size()),
                   static_cast<std::int64_t>(m.order.size())};
  for (std::uint32_t person : m.order) {
    for (std::uint32_t f : g.people[person].families) {
      std::uint32_t partner = partnerOf(g.families[f], person);
      if (partner == kNobody) continue;
      if (m.familyStamp[f] != walk) m.familyStamp[f] = walk, ++out.cards;
      if (spouseStamp[partner] == walk) continue;
      spouseStamp[partner] = walk;
      if (m.stamp[partner] != walk) ++out.people;
    }
  }
  return out;
}

// The members of the tree under `root` and their partners, each once, into `out`.
void peopleUnder(const Graph& g, std::uint32_t root, std::uint32_t walk, Members& m, std::vector<std::uint32_t>& out) {
  walkMembers(g, root, walk, m);
  out = m.order;
  for (std::uint32_t person : m.order)
    for (std::uint32_t f : g.people[person].families)
      if (std::uint32_t partner = partnerOf(g.families[f], person); partner != kNobody && m.stamp[partner] != walk) {
        m.stamp[partner] = walk;  // counted once; the walk is over, so the stamp is free to reuse
        out.push_back(partner);
      }
}

std::string coupleName(const Graph& g, std::uint32_t root) {
  std::string name(g.people[root].name);
  for (std::uint32_t f : g.people[root].families) {
    std::uint32_t partner = partnerOf(g.families[f], root);
    if (partner != kNobody) return name + " + " + std::string(g.people[partner].name);
  }
  return name;
}

}  // namespace

std::vector<FamilyChoice> largestFamilies(const Graph& g, std::size_t few) {
  std::size_t n = g.people.size();
  std::vector<bool> isChild(n, false);
  // A child of a family with a parent, unless the family names them as its own partner.
  for (const Family& f : g.families)
    if (f.partners[0] != kNobody || f.partners[1] != kNobody)
      for (std::uint32_t child : f.children)
        if (child != f.partners[0] && child != f.partners[1]) isChild[child] = true;
  Members m{{}, std::vector<std::uint32_t>(n, kNobody), std::vector<std::uint32_t>(n, kNobody),
            std::vector<std::uint32_t>(g.families.size(), kNobody)};
  std::vector<std::uint32_t> spouseStamp(n, kNobody);
  std::vector<FamilyChoice> all;
  for (std::uint32_t p = 0; p < n; ++p) {
    if (isChild[p]) continue;
    // Someone who only married into families with parents of their own is drawn in the tree of
    // their partner's ancestors, which holds everything theirs would and more.
    const auto& families = g.people[p].families;
    bool marriedInOnly = !families.empty() && std::all_of(families.begin(), families.end(), [&](std::uint32_t f) {
      std::uint32_t partner = partnerOf(g.families[f], p);
      return partner != kNobody && isChild[partner];
    });
    if (marriedInOnly) continue;
    // The second of a founding couple with one marriage has a tree inside the first one's.
    if (families.size() == 1) {
      std::uint32_t partner = partnerOf(g.families[families[0]], p);
      if (partner != kNobody && partner < p && !isChild[partner]) continue;
    }
    all.push_back(sizeUnder(g, p, p, m, spouseStamp));
  }
  // Everyone is someone's child only when descent runs in a circle: start from the first person.
  if (all.empty() && n > 0) all.push_back(sizeUnder(g, 0, 0, m, spouseStamp));
  std::stable_sort(all.begin(), all.end(), [](const FamilyChoice& a, const FamilyChoice& b) { return a.people > b.people; });
  // Keep families not drawn inside a larger one already chosen, and not mostly made of the people
  // of those: legendary ancestors of one house, or a couple entered twice, are one family to a
  // user. Each family weighed costs a walk, so only the largest few hundred are weighed.
  constexpr std::size_t kWeighed = 256;
  std::vector<bool> covered(n, false);
  std::vector<FamilyChoice> chosen;
  std::vector<std::uint32_t> people;
  std::uint32_t walk = static_cast<std::uint32_t>(n);
  for (std::size_t i = 0; i < all.size() && i < kWeighed && chosen.size() < few; ++i) {
    FamilyChoice& choice = all[i];
    if (covered[choice.root]) continue;
    peopleUnder(g, choice.root, walk++, m, people);
    std::size_t shared = std::count_if(people.begin(), people.end(), [&](std::uint32_t p) { return covered[p]; });
    if (shared * 2 > people.size()) continue;
    for (std::uint32_t person : people) covered[person] = true;
    choice.name = coupleName(g, choice.root);
    chosen.push_back(std::move(choice));
  }
  return chosen;
}

TreeDoc treeUnder(const Graph& g, std::uint32_t root, std::int64_t* imported) {
  std::size_t n = g.people.size();
  Members m{{}, std::vector<std::uint32_t>(n, kNobody), std::vector<std::uint32_t>(n, kNobody), {}};
  walkMembers(g, root, 0, m);
  TreeDoc tree;
  // Room for every entry at once: a tree of hundreds of thousands is never moved while it grows.
  std::size_t unions = 0;
  for (std::uint32_t person : m.order) unions += g.people[person].families.size();
  tree.people.reserve(m.order.size() + unions);
  tree.unions.reserve(unions);
  std::vector<std::uint32_t> placed(n, kNobody);  // person → their entry as a family member
  std::vector<bool> counted(n, false);
  auto add = [&](std::uint32_t person, bool copy = false) {
    const Individual& who = g.people[person];
    // A copy's note is at most a line: a long note of this program's own comes once, whole.
    bool longNote = copy && who.note.size() > 80 && noteLine(who.note) != who.note;
    tree.people.push_back({std::string(who.name), std::string(who.honor), std::string(who.dates),
                           longNote ? noteLine(who.note) : std::string(who.note), {}, std::string(who.sex),
                           std::string(who.photo)});
    counted[person] = true;
    return static_cast<std::uint32_t>(tree.people.size() - 1);
  };
  for (std::uint32_t person : m.order) placed[person] = add(person);
  std::vector<bool> familyDone(g.families.size(), false);
  std::vector<bool> marriedIn(n, false), isKid(n, false);
  for (std::uint32_t person : m.order) {
    for (std::uint32_t f : g.people[person].families) {
      if (familyDone[f]) continue;  // drawn under the partner reached first
      familyDone[f] = true;
      const Family& family = g.families[f];
      TreeUnion u;
      u.a = placed[person];
      std::uint32_t partner = partnerOf(family, person);
      if (partner != kNobody) {
        // A married-in spouse belongs to one union only; anyone already drawn comes again as a copy.
        bool copy = m.stamp[partner] == 0 || marriedIn[partner];
        u.b = add(partner, copy);
        if (!copy) marriedIn[partner] = true;
      }
      for (std::uint32_t child : family.children) {
        // A child the family lists twice is still one child.
        if (m.stamp[child] != 0 || m.reachedThrough[child] != f || child == root || isKid[child]) continue;
        isKid[child] = true;
        u.kids.push_back(placed[child]);
      }
      tree.people[u.a].unions.push_back(static_cast<std::uint32_t>(tree.unions.size()));
      tree.unions.push_back(std::move(u));
    }
  }
  *imported = std::count(counted.begin(), counted.end(), true);
  const Individual& top = g.people[root];
  // The title this program wrote belongs to the family it wrote first; any other family of the
  // file is named after its top ancestor.
  if (root == 0 && !g.title.empty()) tree.title = g.title;
  else tree.title = top.surname.empty() ? std::string(top.name) : "משפחת " + std::string(top.surname);
  if (tree.title.empty()) tree.title = "עץ משפחה";
  return tree;
}

}  // namespace gedcom
