  // ----- the family as a layout meets it -----

  // A layout meets each family member once, and what it looks up about them then serves three
  // ends: the member's card (their spouses' texts and photos), the claim of their children, and
  // the count of people and generations that the page's footer prints. The document's people and
  // unions are taken once, and the walk's lists are filled again for each member, so a large
  // family is looked up once a drawing and leaves no list per person behind.
  // It meets whom FT.walk meets, children claimed as claimKids claims them: the root is marked in
  // seen first, and a child listed under two parents stays with whichever claims it first. So a
  // walk in FT.walk's own order (depth first) meets each member in the same generation too.
  function familyWalk(t, seen, counting) {
    return {
      people: records(t, 'people'), unions: records(t, 'unions'), seen: seen,
      us: [], n: 0,                    // the union records of the member met last, n of them
      kids: [], kidRecs: [], found: 0,   // their children claimed, with their records
      shared: 0,                         // children found already claimed, by another parent or twice
      spouses: counting ? [] : null, gens: 0
    };
  }

  // Meets family member p of generation gen: their union records, in the order of their unions.
  function meet(w, p, gen) {
    var uids = p.unions, unions = w.unions, n = 0;
    if (Array.isArray(uids)) {
      for (var i = 0; i < uids.length; i++) {
        var uid = uids[i];
        if (typeof uid !== 'string') continue;
        var u = ownRecord(unions, uid);
        if (!u) continue;
        w.us[n++] = u;
        if (w.spouses && hasSpouse(u)) w.spouses.push(u.b);
      }
    }
    w.n = n;
    if (gen >= w.gens) w.gens = gen + 1;
  }

  // The person record a spouse id names, or null.
  function spouseRecord(w, u) {
    return typeof u.b === 'string' ? ownRecord(w.people, u.b) : null;
  }

  // The children of the member met last that no one has claimed yet, claimed now.
  function claim(w) {
    var people = w.people, seen = w.seen, found = 0;
    for (var j = 0; j < w.n; j++) {
      var ks = w.us[j].kids;
      if (!Array.isArray(ks)) continue;
      for (var q = 0; q < ks.length; q++) {
        var k = ks[q];
        if (typeof k !== 'string') continue;
        var rec = ownRecord(people, k);
        if (!rec) continue;
        if (seen.add(k)) {
          w.kids[found] = k;
          w.kidRecs[found++] = rec;
        } else {
          w.shared++;
        }
      }
    }
    w.found = found;
  }

  // The count FT.count gives, for a walk that counted and met the whole family in FT.walk's order
  // (or in any order, when no child was claimed twice): its members and their spouses, each id once, the spouses added only now so that none is taken
  // for a member.
  function tallyOf(w) {
    if (!w.spouses) return null;
    for (var i = 0; i < w.spouses.length; i++) w.seen.add(w.spouses[i]);
    return { people: w.seen.size, gens: w.gens };
  }
