  // ===== model: tree document, operations, names and the quick list =====
  // (model section: owned by the tree model work)

  // --- Safe reading. A document from a relative's file may break every rule the editor keeps
  // (cycles among kids, a child under two parents, members missing or of the wrong type), so the
  // readers look records up only through these helpers and never trust a member's type.

  var NO_RECORDS = Object.freeze({});

  function own(obj, key) {
    return Object.prototype.hasOwnProperty.call(obj, key);
  }

  function isRecord(x) {
    return x !== null && typeof x === 'object' && !Array.isArray(x);
  }

  // obj[key] when it is a record of obj's own, else null. The one object a plain object inherits
  // under a key is Object.prototype (under "__proto__"), so ruling that out stands in for the
  // own-property test, which would cost the walks a second lookup per person.
  function ownRecord(obj, key) {
    var x = obj[key];
    return x !== null && typeof x === 'object' && x !== Object.prototype && !Array.isArray(x) ? x : null;
  }

  // The document's people or unions object, or an empty one when it is missing or not an object.
  function records(t, key) {
    return isRecord(t) && isRecord(t[key]) ? t[key] : NO_RECORDS;
  }

  // Own-property lookups, so an id such as "constructor" or "__proto__" finds nothing inherited.
  function personOf(t, id) {
    var people = records(t, 'people');
    return typeof id === 'string' && own(people, id) && isRecord(people[id]) ? people[id] : null;
  }

  function unionOf(t, id) {
    var unions = records(t, 'unions');
    return typeof id === 'string' && own(unions, id) && isRecord(unions[id]) ? unions[id] : null;
  }

  function listOf(x) {
    return Array.isArray(x) ? x : [];
  }

  function hasSpouse(u) {
    return typeof u.b === 'string' && u.b !== '';
  }

  // The root's id when it names a person, else "".
  function rootOf(t) {
    return personOf(t, isRecord(t) ? t.root : '') ? t.root : '';
  }

  // The children of person pid that name a person and are not in seen yet; marks them seen.
  // Every traversal of the family (walk, removal, the layouts) takes children only through this,
  // with the root put into seen first, so it ends on any document and meets each person once:
  // a child listed under two parents stays with whichever parent claims it first.
  function unseenKids(t, pid, seen) {
    var out = [];
    claimKids(t, pid, seen, out);
    return out;
  }

  // unseenKids appending to out, which a caller may reuse from one person to the next.
  function claimKids(t, pid, seen, out) {
    var p = personOf(t, pid), ids = listOf(p && p.unions);
    for (var i = 0; i < ids.length; i++) {
      var u = unionOf(t, ids[i]);
      var kids = listOf(u && u.kids);
      for (var j = 0; j < kids.length; j++) {
        var k = kids[j];
        if (personOf(t, k) && seen.add(k)) out.push(k);
      }
    }
  }

  // --- Visit marks: a set of ids whose add says whether the id is new. The walk of a large family
  // is mostly marking who has been met, and a Set of strings costs several times the rest of the
  // walk. This table of its own is open-addressed in one list of slots (0 for an empty one), which
  // a walk touches once an id, and remembers the slots it filled, so that emptying it costs what
  // was put in; one kept for the life of the page serves every walk without being made again.

  // Differs from page to page, so that no document can be made to fill one chain of the table.
  var MARK_SEED = (Math.random() * 0x7fffffff) | 0;

  function IdMarks() {
    this.size = 0;
    this.slots = new Array(64).fill(0);
    this.filled = new Int32Array(32);   // the slots filled, in the order their ids came
  }

  function idHash(s) {
    var h = MARK_SEED;
    for (var i = 0; i < s.length; i++) h = Math.imul(h ^ s.charCodeAt(i), 0x01000193);
    return h ^ (h >>> 16);
  }

  IdMarks.prototype.clear = function () {
    for (var i = 0; i < this.size; i++) this.slots[this.filled[i]] = 0;
    this.size = 0;
  };

  IdMarks.prototype.has = function (id) {
    var slots = this.slots, mask = slots.length - 1, x;
    for (var at = idHash(id) & mask; (x = slots[at]) !== 0; at = (at + 1) & mask) {
      if (x === id) return true;
    }
    return false;
  };

  // True when id was not marked yet.
  IdMarks.prototype.add = function (id) {
    var slots = this.slots, mask = slots.length - 1, at = idHash(id) & mask, x;
    for (; (x = slots[at]) !== 0; at = (at + 1) & mask) {
      if (x === id) return false;
    }
    slots[at] = id;
    this.filled[this.size++] = at;
    if (this.size * 2 > mask) this.grow();
    return true;
  };

  IdMarks.prototype.grow = function () {
    var slots = this.slots, filled = this.filled, size = this.size;
    this.slots = new Array(slots.length * 2).fill(0);
    this.filled = new Int32Array(slots.length);
    this.size = 0;
    for (var i = 0; i < size; i++) this.add(slots[filled[i]]);
  };

  // fn(id) for each id marked, in the order they were marked.
  IdMarks.prototype.forEach = function (fn) {
    for (var i = 0; i < this.size; i++) fn(this.slots[this.filled[i]]);
  };

  // The page's one table, lent to a walk that gives it back when done; a walk that starts while
  // it is out (one inside another) gets a table of its own.
  var sharedMarks = new IdMarks(), sharedMarksOut = false;

  function borrowMarks() {
    if (sharedMarksOut) return new IdMarks();
    sharedMarksOut = true;
    sharedMarks.clear();
    return sharedMarks;
  }

  function returnMarks(m) {
    if (m === sharedMarks) sharedMarksOut = false;
  }

  // --- Walk stamps: marks kept on the person records themselves, for walk and count, which every
  // change of the family's shape runs. A stamp costs one store where a table costs hashing the id.
  // Each walk takes a new number, so older stamps never need clearing. The stamp sits under a
  // symbol no document can name, as a property that JSON, for-in, Object.keys, copies and deep
  // comparisons never see. Marks of the same kind as IdMarks: add(id, record) says whether the
  // person is new. walk and count also stamp the children they claim in their own loops (stampOf).

  var WALKED = Symbol('walked');
  var walkStamps = 0;

  function WalkStamps() {
    this.stamp = ++walkStamps;
    this.strays = null;   // ids that name no person (a spouse in a broken document), counted once
  }

  // rec is the person's record as ownRecord finds it, null for an id that names none.
  WalkStamps.prototype.add = function (id, rec) {
    if (rec === null) {
      if (!this.strays) this.strays = new IdMarks();
      if (!this.strays.add(id)) return false;
    } else {
      var was = rec[WALKED];
      if (was === this.stamp) return false;
      if (was === undefined) firstStamp(rec, this.stamp);
      else rec[WALKED] = this.stamp;
    }
    return true;
  };

  // A record's first stamp from any walk is defined rather than set, so that it is not enumerable.
  function firstStamp(rec, stamp) {
    Object.defineProperty(rec, WALKED, { value: stamp, writable: true });
  }

  // The stamp walk and count write themselves, for the children they claim, when seen is
  // WalkStamps; 0 when it is a table of ids, which they ask through seen.add. A call per child
  // cost them a thirtieth of their time.
  function stampOf(seen) {
    return seen instanceof WalkStamps ? seen.stamp : 0;
  }

  // fn(t, marks) with walk stamps, or with the page's table of ids when a record refuses a stamp
  // (a frozen document throws). Any other fault throws again from the second run.
  function withWalkMarks(t, fn) {
    try {
      return fn(t, new WalkStamps());
    } catch (refused) {
      // walked again below
    }
    var seen = borrowMarks();
    try {
      return fn(t, seen);
    } finally {
      returnMarks(seen);
    }
  }

  // --- Ids: time in base 36, a page-long counter, four random digits; one space for people and unions.

  var idCounter = 0;
  var idClock = -1;
  var idClockText = '';

  function uid() {
    idCounter = (idCounter + 1) % 1000000;
    var now = Date.now();
    if (now !== idClock) {
      idClock = now;
      idClockText = now.toString(36);
    }
    return idClockText + idCounter.toString(36) + Math.random().toString(36).slice(2, 6);
  }

  // The people or unions object to write into; a document from a file may lack it.
  function writable(t, key) {
    if (!isRecord(t[key])) t[key] = {};
    return t[key];
  }

  // --- Making.

  function blank(id) {
    return {
      v: 1,
      id: id,
      title: '',
      subtitle: '',
      modified: Date.now(),
      style: 'scroll',
      layout: 'down',
      show: { dates: true, photos: true, notes: false, compact: true, stats: true, spouses: true },
      root: '',
      people: {},
      unions: {}
    };
  }

  function person(t, name) {
    var id = uid();
    writable(t, 'people')[id] = {
      name: typeof name === 'string' ? name : '',
      honor: '',
      dates: '',
      note: '',
      photo: '',
      unions: []
    };
    return id;
  }

  function union(t, a, b) {
    var id = uid();
    writable(t, 'unions')[id] = { a: a, b: typeof b === 'string' ? b : '', kids: [] };
    var p = personOf(t, a);
    if (p) {
      if (!Array.isArray(p.unions)) p.unions = [];
      p.unions.push(id);
    }
    return id;
  }

  // --- Reading.

  // The document's own Union records (not copies), in the order of the person's unions array.
  function unionsOf(t, pid) {
    var p = personOf(t, pid);
    if (!p) return [];
    var out = [];
    var ids = listOf(p.unions);
    for (var i = 0; i < ids.length; i++) {
      var u = unionOf(t, ids[i]);
      if (u) out.push(u);
    }
    return out;
  }

  function kidsOf(t, pid) {
    var out = [];
    var us = unionsOf(t, pid);
    for (var i = 0; i < us.length; i++) {
      var kids = listOf(us[i].kids);
      for (var j = 0; j < kids.length; j++) out.push(kids[j]);
    }
    return out;
  }

  // Depth first, parents before children, first union's children first. Iterative with an explicit
  // stack, so a family of any depth walks without exhausting the call stack.
  function walk(t) {
    return withWalkMarks(t, walkWith);
  }

  // walk and count each run a loop of their own rather than visitFamily's: a call per person, or
  // a test per person of what to gather, costs them a third of their time, and every change of the
  // family's shape runs both over the whole family. The loops claim children exactly as
  // visitFamily does.
  function walkWith(t, seen) {
    var out = [];
    var root = rootOf(t);
    if (!root) return out;
    var people = records(t, 'people');
    var unions = records(t, 'unions');
    seen.add(root, people[root]);
    var stamp = stampOf(seen);
    // Those claimed and not met yet: each one's entry of the walk and their list of unions, both
    // taken as they are claimed, while their record is at hand: met later, after the descendants
    // of the children before them, the record would be read from memory again. The top is a
    // number of its own, so the lists never shrink and grow again.
    var entries = [{ id: root, gen: 0 }];
    var unionLists = [people[root].unions];
    var top = 1;
    while (top > 0) {
      var entry = entries[--top];
      var uids = unionLists[top];
      out.push(entry);
      if (!Array.isArray(uids)) continue;
      var first = top;
      var gen = entry.gen + 1;
      for (var i = 0; i < uids.length; i++) {
        var ks = typeof uids[i] === 'string' ? kidsOfUnion(ownRecord(unions, uids[i])) : null;
        if (ks === null) continue;
        for (var q = 0; q < ks.length; q++) {
          var k = ks[q];
          var rec = typeof k === 'string' ? ownRecord(people, k) : null;
          if (rec === null) continue;
          if (stamp === 0) {
            if (!seen.add(k, rec)) continue;
          } else {
            var was = rec[WALKED];
            if (was === stamp) continue;
            if (was === undefined) firstStamp(rec, stamp);
            else rec[WALKED] = stamp;
          }
          entries[top] = { id: k, gen: gen };
          unionLists[top++] = rec.unions;
        }
      }
      takeInOrder(entries, unionLists, first, top);
    }
    return out;
  }

  // The children just claimed, at first to top - 1, turned around in a and (when given) b, so that
  // the stack gives them back in the order they were claimed.
  function takeInOrder(a, b, first, top) {
    for (var i = first, z = top - 1; i < z; i++, z--) {
      var x = a[i];
      a[i] = a[z];
      a[z] = x;
      if (b === null) continue;
      x = b[i];
      b[i] = b[z];
      b[z] = x;
    }
  }

  // The union's list of children, or null when u is no union or its kids no list.
  function kidsOfUnion(u) {
    return u !== null && Array.isArray(u.kids) ? u.kids : null;
  }

  // Calls visit(id, generation, unions, n) for each family member in walk order, where the first
  // n entries of unions are the person's unions, leaving every family member marked in seen
  // (IdMarks or WalkStamps). The list of unions is reused from one call to the next. The lookups of
  // personOf, unionsOf and claimKids are written out here, with the document's people and unions
  // taken once: every redraw walks the whole family, twice.
  function visitFamily(t, seen, visit) {
    var root = rootOf(t);
    if (!root) return;
    var people = records(t, 'people');
    var unions = records(t, 'unions');
    seen.add(root, people[root]);
    // Each person's record goes on the stack with their id, as it was found when they were claimed.
    var ids = [root];
    var recs = [people[root]];
    var gens = [0];
    var us = [];
    var kids = [];
    var kidRecs = [];
    while (ids.length) {
      var id = ids.pop();
      var gen = gens.pop();
      var uids = recs.pop().unions;
      var n = 0;
      if (Array.isArray(uids)) {
        for (var i = 0; i < uids.length; i++) {
          var u = typeof uids[i] === 'string' ? ownRecord(unions, uids[i]) : null;
          if (u !== null) us[n++] = u;
        }
      }
      visit(id, gen, us, n);
      var found = 0;
      for (var j = 0; j < n; j++) {
        var ks = us[j].kids;
        if (!Array.isArray(ks)) continue;
        for (var q = 0; q < ks.length; q++) {
          var k = ks[q];
          if (typeof k !== 'string') continue;
          var rec = ownRecord(people, k);
          if (rec !== null && seen.add(k, rec)) {
            kids[found] = k;
            kidRecs[found++] = rec;
          }
        }
      }
      for (var m = found - 1; m >= 0; m--) {
        ids.push(kids[m]);
        recs.push(kidRecs[m]);
        gens.push(gen + 1);
      }
    }
  }

  // Family members plus the spouses of their unions. A spouse id is counted once even when a
  // broken document names it in two unions or also has it as a family member.
  function count(t) {
    return withWalkMarks(t, countWith);
  }

  // Claims children in walk order, so that in a broken document a child listed twice falls in the
  // generation the drawing shows it in; lists of unions and their generations are all it keeps.
  function countWith(t, counted) {
    var root = rootOf(t);
    if (!root) return { people: 0, gens: 0 };
    var people = records(t, 'people');
    var unions = records(t, 'unions');
    counted.add(root, people[root]);
    var stamp = stampOf(counted);
    var size = 1;
    // Those claimed and not met yet, as walkWith keeps them, with their generations. A child with
    // no unions is counted as it is claimed and never stacked: in most families, most people have
    // none.
    var unionLists = [people[root].unions];
    var gens = [0];
    var top = 1;
    var most = 0;
    var spouses = [];
    while (top > 0) {
      var gen = gens[--top];
      var uids = unionLists[top];
      if (gen >= most) most = gen + 1;
      if (!Array.isArray(uids)) continue;
      var first = top;
      for (var i = 0; i < uids.length; i++) {
        var u = typeof uids[i] === 'string' ? ownRecord(unions, uids[i]) : null;
        if (u === null) continue;
        if (hasSpouse(u)) spouses.push(u.b);
        var ks = kidsOfUnion(u);
        if (ks === null) continue;
        for (var q = 0; q < ks.length; q++) {
          var k = ks[q];
          var rec = typeof k === 'string' ? ownRecord(people, k) : null;
          if (rec === null) continue;
          if (stamp === 0) {
            if (!counted.add(k, rec)) continue;
          } else {
            var was = rec[WALKED];
            if (was === stamp) continue;
            if (was === undefined) firstStamp(rec, stamp);
            else rec[WALKED] = stamp;
          }
          size++;
          var theirs = rec.unions;
          if (!Array.isArray(theirs) || theirs.length === 0) {
            if (gen + 2 > most) most = gen + 2;
            continue;
          }
          gens[top] = gen + 1;
          unionLists[top++] = theirs;
        }
      }
      takeInOrder(unionLists, null, first, top);
    }
    // Added only after the walk, which must not take a spouse for a family member already met.
    for (var j = 0; j < spouses.length; j++) {
      if (counted.add(spouses[j], ownRecord(people, spouses[j]))) size++;
    }
    return { people: size, gens: most };
  }

  // --- Changing.

  // Into the union unionId when it is one of pid's, else into pid's last union (opened when none).
  function addChild(t, pid, unionId, name) {
    if (!unionsOf(t, pid).length) union(t, pid, '');
    var u = unionOf(t, unionId);
    if (!u || u.a !== pid) {
      var us = unionsOf(t, pid);
      u = us[us.length - 1];
    }
    var id = person(t, name);
    if (!Array.isArray(u.kids)) u.kids = [];
    u.kids.push(id);
    return id;
  }

  // Fills the first union that has no spouse, else opens a new union at the end.
  function addSpouse(t, pid, name) {
    var id = person(t, name);
    var us = unionsOf(t, pid);
    for (var i = 0; i < us.length; i++) {
      if (!hasSpouse(us[i])) {
        us[i].b = id;
        return id;
      }
    }
    union(t, pid, id);
    return id;
  }

  // The union that lists pid among its kids: the first in the member order of the unions object.
  function parentUnion(t, pid) {
    if (typeof pid !== 'string' || pid === '') return '';
    var unions = records(t, 'unions');
    for (var id in unions) {
      if (!own(unions, id) || !isRecord(unions[id])) continue;
      if (listOf(unions[id].kids).indexOf(pid) >= 0) return id;
    }
    return '';
  }

  // For a married-in spouse, the family member of the first union that names them as b.
  function spouseOf(t, pid) {
    if (typeof pid !== 'string' || pid === '') return '';
    var unions = records(t, 'unions');
    for (var id in unions) {
      if (!own(unions, id) || !isRecord(unions[id])) continue;
      if (unions[id].b === pid) return typeof unions[id].a === 'string' ? unions[id].a : '';
    }
    return '';
  }

  // A new generation above the root: the old root becomes the only child of the new person.
  function addParents(t, name) {
    var id = person(t, name);
    var u = unionOf(t, union(t, id, ''));
    u.kids.push(t.root);
    t.root = id;
    return id;
  }

  function deleteUnionsOf(t, pid) {
    var p = personOf(t, pid);
    var ids = listOf(p && p.unions);
    for (var i = 0; i < ids.length; i++) if (unionOf(t, ids[i])) delete t.unions[ids[i]];
  }

  // The root can go only when it leaves exactly one child to take its place.
  function removeRoot(t, root) {
    var kids = kidsOf(t, root);
    var heir = kids.length === 1 ? kids[0] : '';
    if (!heir || heir === root || !personOf(t, heir)) return false;
    var family = new IdMarks();
    visitFamily(t, family, function () {});
    var us = unionsOf(t, root);
    for (var i = 0; i < us.length; i++) {
      // A broken document may name a family member (even the heir) as a spouse; they stay.
      if (hasSpouse(us[i]) && !family.has(us[i].b)) delete t.people[us[i].b];
    }
    deleteUnionsOf(t, root);
    delete t.people[root];
    t.root = heir;
    return true;
  }

  // Every union that names the spouse loses them; the unions keep their children.
  function removeSpouse(t, pid) {
    var unions = records(t, 'unions');
    for (var id in unions) {
      if (own(unions, id) && isRecord(unions[id]) && unions[id].b === pid) unions[id].b = '';
    }
    delete t.people[pid];
    return true;
  }

  // The person and everyone below them: the part of the walk under pid, so neither a cycle nor a
  // child listed twice can reach up into the rest of the family. A person the walk never meets
  // (only in a broken document) takes with them whoever below them the walk never meets either.
  function branchOf(t, pid) {
    var family = new IdMarks();
    var entries = [];
    visitFamily(t, family, function (id, gen) {
      entries.push({ id: id, gen: gen });
    });
    var at = -1;
    for (var i = 0; i < entries.length && at < 0; i++) if (entries[i].id === pid) at = i;
    var branch = [];
    if (at >= 0) {
      branch.push(pid);
      for (var j = at + 1; j < entries.length && entries[j].gen > entries[at].gen; j++) branch.push(entries[j].id);
    } else {
      var seen = new IdMarks();
      family.forEach(function (id) { seen.add(id); });
      seen.add(pid);
      var todo = [pid];
      while (todo.length) {
        var id = todo.pop();
        branch.push(id);
        var kids = unseenKids(t, id, seen);
        for (var k = 0; k < kids.length; k++) todo.push(kids[k]);
      }
    }
    return { branch: new Set(branch), family: family };
  }

  function removeBranch(t, pid) {
    var found = branchOf(t, pid);
    found.branch.forEach(function (id) {
      var us = unionsOf(t, id);
      for (var i = 0; i < us.length; i++) {
        var b = us[i].b;
        if (hasSpouse(us[i]) && (found.branch.has(b) || !found.family.has(b))) delete t.people[b];
      }
    });
    found.branch.forEach(function (id) {
      deleteUnionsOf(t, id);
      delete t.people[id];
    });
    var up = parentUnion(t, pid);
    if (up) t.unions[up].kids = t.unions[up].kids.filter(function (k) { return k !== pid; });
    return true;
  }

  function remove(t, pid) {
    if (!personOf(t, pid)) return false;
    if (pid === t.root) return removeRoot(t, pid);
    if (spouseOf(t, pid)) return removeSpouse(t, pid);
    return removeBranch(t, pid);
  }

  // Swaps a child with its neighbour in its own union; never across unions or past either end.
  function move(t, pid, dir) {
    var up = parentUnion(t, pid);
    if (!up) return false;
    var kids = t.unions[up].kids;
    var i = kids.indexOf(pid);
    var j = i + dir;
    if (!(j >= 0 && j < kids.length)) return false;
    kids[i] = kids[j];
    kids[j] = pid;
    return true;
  }

