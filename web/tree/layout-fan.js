  // ----- fan layout -----

  function layoutFan(t, th, opt) {
    // This walk's order is not FT.walk's: a child listed under two parents may go to the other one,
    // and so to another generation. Where no child is listed twice, each is claimed by the one parent
    // that lists it whatever the order, so the generations are FT.walk's and the footer's count is
    // this walk's own; else it is FT.count's.
    var o = { spouses: opt.spouses, dates: opt.dates }, seen = borrowMarks(), w = familyWalk(t, seen, opt.stats), tally;
    var top = fanNode(0), nodes = [top], pids = [t.root], recs = [w.people[t.root]], i, j, n, k;
    // Breadth first, each parent's children in order: generation by generation, in angle order.
    try {
      seen.add(t.root);
      for (i = 0; i < nodes.length; i++) {
        n = nodes[i];
        meet(w, recs[i], n.gen);
        n.c = cardOf(w, pids[i], recs[i], th, o);
        claim(w);
        if (w.found) n.kids = new Array(w.found);
        for (j = 0; j < w.found; j++) {
          k = fanNode(n.gen + 1);
          n.kids[j] = k;
          nodes.push(k);
          pids.push(w.kids[j]);
          recs.push(w.kidRecs[j]);
        }
      }
      tally = w.shared ? null : tallyOf(w);
    } finally {
      returnMarks(seen);
    }
    var maxH = 0;
    for (i = nodes.length - 1; i >= 0; i--) {
      n = nodes[i];
      if (n.kids.length) for (j = 0; j < n.kids.length; j++) n.leaves += n.kids[j].leaves;
      else n.leaves = 1;
      if (n.c.h > maxH) maxH = n.c.h;
    }
    var step = Math.max(maxH + 40, 110);
    // Each share is split among the children by their leaves, from its start angle on.
    top.a = Math.PI; top.b = 2 * Math.PI;
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var at = n.a;
      for (j = 0; j < n.kids.length; j++) {
        k = n.kids[j];
        k.a = at;
        at += (n.b - n.a) * k.leaves / n.leaves;
        k.b = at;
      }
    }
    // A ring lies one step beyond the last, or further out when a share is too narrow for its
    // card: the arc of a share at radius r is r x its angle.
    var radius = [0];
    for (i = 1; i < nodes.length; i = j) {
      var g = nodes[i].gen;
      var need = radius[g - 1] + (g === 1 ? top.c.h / 2 + maxH / 2 + 34 : step);
      for (j = i; j < nodes.length && nodes[j].gen === g; j++) {
        need = Math.max(need, (Math.max(nodes[j].c.w, nodes[j].c.h) + 14) / (nodes[j].b - nodes[j].a));
      }
      radius[g] = need;
    }
    var minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var m = (n.a + n.b) / 2, r = radius[n.gen];
      n.cx = -(Math.cos(m) * r);                // negated: the first child on the right
      n.cy = Math.sin(m) * r;
      minX = Math.min(minX, n.cx - n.c.w / 2); maxX = Math.max(maxX, n.cx + n.c.w / 2);
      minY = Math.min(minY, n.cy - n.c.h / 2); maxY = Math.max(maxY, n.cy + n.c.h / 2);
    }
    // The rings are drawn too: on a lopsided fan the outer ones reach past every card, and the
    // page must hold them inside its frame. Each is a half circle above the centre.
    for (i = 1; i < radius.length; i++) {
      minX = Math.min(minX, -radius[i]); maxX = Math.max(maxX, radius[i]);
      minY = Math.min(minY, -radius[i]);
    }
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      n.x = n.cx - n.c.w / 2 - minX;
      n.y = n.cy - n.c.h / 2 - minY;
    }
    return { nodes: nodes, w: maxX - minX, h: maxY - minY, fan: true, radius: radius, ox: -minX, oy: -minY, count: tally };
  }

  // The card is made when the walk meets the person, the list of children when they are claimed.
  function fanNode(gen) {
    return { c: null, gen: gen, kids: NO_KIDS, leaves: 0, a: 0, b: 0, cx: 0, cy: 0, x: 0, y: 0 };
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

