  // ----- fan layout -----

  function layoutFan(t, th, opt) {
    // This walk's order is not FT.walk's: a child listed under two parents may go to the other one,
    // and so to another generation. Where no child is listed twice, each is claimed by the one parent
    // that lists it whatever the order, so the generations are FT.walk's and the footer's count is
    // this walk's own; else it is FT.count's.
    var o = { spouses: opt.spouses, dates: opt.dates }, seen = borrowMarks(), w = familyWalk(t, seen, opt.stats), tally;
    // Breadth first, each parent's children in order: generation by generation, in angle order, so
    // the children of a member are met one after another. Each member is an index into these lists;
    // the nodes are made at the end, once their places are known: a number later stored over a
    // node's first one would make the engine rebuild every node of a large fan, on its first drawing.
    var cards = [], gens = [0], firstKid = [], kidCount = [], pids = [t.root], recs = [w.people[t.root]], i, j, k;
    try {
      seen.add(t.root);
      for (i = 0; i < pids.length; i++) {
        meet(w, recs[i], gens[i]);
        cards.push(cardOf(w, pids[i], recs[i], th, o));
        claim(w);
        firstKid.push(pids.length);
        kidCount.push(w.found);
        for (j = 0; j < w.found; j++) {
          pids.push(w.kids[j]);
          recs.push(w.kidRecs[j]);
          gens.push(gens[i] + 1);
        }
      }
      tally = w.shared ? null : tallyOf(w);
    } finally {
      returnMarks(seen);
    }
    var count = cards.length, leaves = new Float64Array(count), maxH = 0, c;
    for (i = count - 1; i >= 0; i--) {
      if (kidCount[i]) for (j = 0; j < kidCount[i]; j++) leaves[i] += leaves[firstKid[i] + j];
      else leaves[i] = 1;
      if (cards[i].h > maxH) maxH = cards[i].h;
    }
    var step = Math.max(maxH + 40, 110);
    // Each share is split among the children by their leaves, from its start angle on.
    var a = new Float64Array(count), b = new Float64Array(count);
    a[0] = Math.PI; b[0] = 2 * Math.PI;
    for (i = 0; i < count; i++) {
      var at = a[i];
      for (j = 0; j < kidCount[i]; j++) {
        k = firstKid[i] + j;
        a[k] = at;
        at += (b[i] - a[i]) * leaves[k] / leaves[i];
        b[k] = at;
      }
    }
    // A ring lies one step beyond the last, or further out when a share is too narrow for its
    // card: the arc of a share at radius r is r x its angle.
    var radius = [0];
    for (i = 1; i < count; i = j) {
      var g = gens[i];
      var need = radius[g - 1] + (g === 1 ? cards[0].h / 2 + maxH / 2 + 34 : step);
      for (j = i; j < count && gens[j] === g; j++) {
        need = Math.max(need, (Math.max(cards[j].w, cards[j].h) + 14) / (b[j] - a[j]));
      }
      radius[g] = need;
    }
    var cx = new Float64Array(count), cy = new Float64Array(count);
    var minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
    for (i = 0; i < count; i++) {
      c = cards[i];
      var m = (a[i] + b[i]) / 2, r = radius[gens[i]];
      cx[i] = -(Math.cos(m) * r);                // negated: the first child on the right
      cy[i] = Math.sin(m) * r;
      minX = Math.min(minX, cx[i] - c.w / 2); maxX = Math.max(maxX, cx[i] + c.w / 2);
      minY = Math.min(minY, cy[i] - c.h / 2); maxY = Math.max(maxY, cy[i] + c.h / 2);
    }
    // The rings are drawn too: on a lopsided fan the outer ones reach past every card, and the
    // page must hold them inside its frame. Each is a half circle above the centre.
    for (i = 1; i < radius.length; i++) {
      minX = Math.min(minX, -radius[i]); maxX = Math.max(maxX, radius[i]);
      minY = Math.min(minY, -radius[i]);
    }
    // Children before their parents, so each parent's list of children is made with it.
    var nodes = new Array(count);
    for (i = count - 1; i >= 0; i--) {
      c = cards[i];
      var kids = NO_KIDS;
      if (kidCount[i]) {
        kids = new Array(kidCount[i]);
        for (j = 0; j < kids.length; j++) kids[j] = nodes[firstKid[i] + j];
      }
      nodes[i] = { c: c, gen: gens[i], kids: kids, x: cx[i] - c.w / 2 - minX, y: cy[i] - c.h / 2 - minY };
    }
    // By node: the leaves under it, its share of the half circle from angle a to b, and its centre's
    // x from the fan's centre.
    return {
      nodes: nodes, w: maxX - minX, h: maxY - minY, fan: true, radius: radius, ox: -minX, oy: -minY, count: tally,
      leaves: leaves, a: a, b: b, cx: cx
    };
  }

  function writeFan(o, L, th) {
    var i, n;
    for (i = 1; i < L.radius.length; i++) o += ringSVG(L, i, th);
    for (i = 0; i < L.nodes.length; i++) o = writeFanEdges(o, L, L.nodes[i], th);
    for (i = 0; i < L.nodes.length; i++) {
      n = L.nodes[i];
      o = writeCard(o, n.c, n.x, n.y, th, n.gen);
    }
    return o;
  }

  // The dashed half circle of generation i.
  function ringSVG(L, i, th) {
    return '<path d="' + ringPath(L, i) + '" fill="none" stroke="' + th.line + '" stroke-opacity=".18" stroke-dasharray="4 6"/>';
  }

  // A ring whose dashes are this many or fewer is always drawn whole.
  var RING_DASHES_WHOLE = 2000;
  var RING_DASH = 10;

  // The part of ring i that meets the box {x0, y0, x1, y1}, as the same dashes in the same places:
  // the arc from the first point of the ring in the box to the last, its dashes shifted by the
  // length of the ring before it. The browser draws every dash of a path on each paint, so a ring
  // of a large fan, a million units across, is drawn only where it is seen. Whole when it is short;
  // '' when it misses the box.
  function ringIn(L, i, th, box) {
    var r = L.radius[i], cx = L.ox, cy = L.oy;
    if (Math.PI * r / RING_DASH <= RING_DASHES_WHOLE) return ringSVG(L, i, th);
    // Along the ring, angle a from its left end over the top: (cx - r cos a, cy - r sin a).
    var from = Infinity, to = -Infinity;
    function meet(a) {
      if (!(a >= 0 && a <= Math.PI)) return;
      var x = cx - r * Math.cos(a), y = cy - r * Math.sin(a);
      if (x >= box.x0 - 1e-6 && x <= box.x1 + 1e-6 && y >= box.y0 - 1e-6 && y <= box.y1 + 1e-6) {
        if (a < from) from = a;
        if (a > to) to = a;
      }
    }
    meet(0);
    meet(Math.PI);
    [box.x0, box.x1].forEach(function (x) { var c = (cx - x) / r; if (Math.abs(c) <= 1) meet(Math.acos(c)); });
    [box.y0, box.y1].forEach(function (y) {
      var v = (cy - y) / r;
      if (Math.abs(v) <= 1) { meet(Math.asin(v)); meet(Math.PI - Math.asin(v)); }
    });
    if (from > to) return '';
    var at = function (a) { return one(cx - r * Math.cos(a)) + ',' + one(cy - r * Math.sin(a)); };
    return '<path d="M' + at(from) + ' A' + num(r) + ',' + num(r) + ' 0 0 1 ' + at(to) + '" fill="none" stroke="' + th.line +
      '" stroke-opacity=".18" stroke-dasharray="4 6" stroke-dashoffset="' + one((r * from) % RING_DASH) + '"/>';
  }

  function ringPath(L, i) {
    var cx0 = L.ox, cy0 = L.oy, r = L.radius[i];
    return 'M' + num(cx0 - r) + ',' + num(cy0) + ' A' + num(r) + ',' + num(r) + ' 0 0 1 ' + num(cx0 + r) + ',' + num(cy0);
  }

  // The curves from one person of the fan to each of their children.
  function fanEdges(L, n, th) {
    return writeFanEdges('', L, n, th);
  }

  function writeFanEdges(o, L, n, th) {
    var cx0 = L.ox, x1 = n.x + n.c.w / 2, y1 = n.y + n.c.h / 2;
    for (var j = 0; j < n.kids.length; j++) {
      var k = n.kids[j], x2 = k.x + k.c.w / 2, y2 = k.y + k.c.h / 2;
      var mx = (x1 + x2) / 2, qx = mx + 0.08 * (mx - cx0), qy = (y1 + y2) / 2;
      o += '<path d="M' + one(x1) + ',' + one(y1) + ' Q' + one(qx) + ',' + one(qy) + ' ' + one(x2) + ',' + one(y2) +
        '" fill="none" stroke="' + th.line + '" stroke-width="' + num(th.lineW) + '" stroke-linecap="round"/>';
    }
    return o;
  }

