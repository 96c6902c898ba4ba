  // ----- top-down layout -----

  // Builds every node once, parent before children, with an explicit stack so that a very
  // deep family cannot exhaust the call stack. Cards are made (and measured) here only.
  function buildNodes(t, th, opt) {
    var seen = borrowMarks();
    try {
      return buildNodesMarking(t, th, opt, seen);
    } finally {
      returnMarks(seen);
    }
  }

  function buildNodesMarking(t, th, opt, seen) {
    var w = familyWalk(t, seen, opt.stats), nodes = [], genH = [];
    seen.add(t.root);
    // Nodes still to be filled in, with their people's ids and records (a list box is complete).
    var todo = [treeNode(null, 0, -1)], todoIds = [t.root], todoRecs = [w.people[t.root]];
    while (todo.length) {
      var n = todo.pop(), id = todoIds.pop(), p = todoRecs.pop();
      n.at = nodes.length;
      nodes.push(n);
      if (n.c) continue;
      meet(w, p, n.gen);
      n.c = cardOf(w, id, p, th, opt);
      if (!(genH[n.gen] >= n.c.h)) genH[n.gen] = n.c.h;
      claim(w);
      var gen = n.gen + 1, found = w.found, i;
      if (opt.compact && found >= 2 && !anyListsKids(w)) {
        n.kids = [treeNode(listBoxOf(w, w.kids, w.kidRecs, found, gen, th, opt), gen, n.at)];
        todo.push(n.kids[0]);
        todoIds.push('');
        todoRecs.push(null);
        continue;
      }
      n.kids = new Array(found);
      for (i = 0; i < found; i++) n.kids[i] = treeNode(null, gen, n.at);
      for (i = found - 1; i >= 0; i--) {
        todo.push(n.kids[i]);
        todoIds.push(w.kids[i]);
        todoRecs.push(w.kidRecs[i]);
      }
    }
    return { nodes: nodes, genH: genH, count: tallyOf(w) };
  }

  // Every member a node will get, present from the start so that all nodes share one shape.
  // A node with children gets a list of its own, made to their number.
  // `at`: the node's index in the list of nodes; `up`: its parent's, -1 for the first.
  function treeNode(c, gen, up) {
    return { c: c, gen: gen, kids: NO_KIDS, w: 0, h: 0, rows: null, sp: 0, inner: 0, x: 0, y: 0, spineX: 0, at: 0, up: up };
  }

  // The children and rows of every node without children, shared by all of them.
  var NO_KIDS = Object.freeze([]), NO_ROWS = Object.freeze([]);

  // Whether any of the children the walk claimed last lists a child in any union, whether or not
  // the child exists.
  function anyListsKids(w) {
    var unions = w.unions;
    for (var i = 0; i < w.found; i++) {
      var uids = w.kidRecs[i].unions;
      if (!Array.isArray(uids)) continue;
      for (var j = 0; j < uids.length; j++) {
        var uid = uids[j], u = typeof uid === 'string' && own(unions, uid) ? unions[uid] : null;
        if (isRecord(u) && listOf(u.kids).length) return true;
      }
    }
    return false;
  }

  function slotH(n, genH) {
    return n.c.list ? n.c.h : genH[n.gen];
  }

  // Sizes every subtree under row limit m (0: unlimited), children before parents:
  // in pre-order every child stands after its parent, so walking backwards meets it first.
  // perAt[i] remembers how many children a row of node i held in the last pass, so a family
  // whose rows do not change between passes keeps its row records and is only summed again.
  // Each node's width and height under the limit of index li are kept in `sizes` (see fitOf).
  function measure(nodes, genH, m, perAt, sizes, li) {
    for (var i = nodes.length - 1; i >= 0; i--) measureNode(nodes, i, genH, m, perAt, sizes, li);
    return nodes[0];
  }

  // One node sized from its children's sizes under the same limit.
  function measureNode(nodes, i, genH, m, perAt, sizes, li) {
    var n = nodes[i], K = n.kids.length, at = 2 * (li * nodes.length + i), j, r;
    if (!K) {
      if (perAt[i] !== 0) {
        n.w = n.c.w; n.h = slotH(n, genH); n.rows = NO_ROWS; n.sp = 0; n.inner = 0;
        perAt[i] = 0;
      }
      sizes[at] = n.w;
      sizes[at + 1] = n.h;
      return;
    }
    var per = m ? Math.ceil(K / Math.ceil(K / m)) : K;
    if (perAt[i] !== per) {
      // One row holds the node's own list of children, which nothing changes.
      n.rows = new Array(Math.ceil(K / per));
      for (j = 0; j < K; j += per) {
        n.rows[j / per] = { kids: per >= K ? n.kids : n.kids.slice(j, j + per), w: 0, h: 0, top: 0 };
      }
      perAt[i] = per;
    }
    var inner = 0, h = slotH(n, genH), kidsAt = 2 * li * nodes.length;
    for (var q = 0; q < n.rows.length; q++) {
      r = n.rows[q];
      var w = 0, rh = 0;
      for (j = 0; j < r.kids.length; j++) {
        var k = kidsAt + 2 * r.kids[j].at, kh = sizes[k + 1];
        w += sizes[k] + (j ? GAP_X : 0);
        if (kh > rh) rh = kh;
      }
      r.w = w; r.h = rh;
      if (w > inner) inner = w;
      h += GAP_Y + rh;
    }
    n.sp = n.rows.length > 1 ? SPINE : 0;
    n.inner = inner;
    n.w = Math.max(n.c.w, inner + n.sp);
    n.h = h;
    sizes[at] = n.w;
    sizes[at + 1] = n.h;
  }

  // The row limits tried and what each gave: every node's width and height under each limit, in
  // pairs, limit by limit; the rows each node holds now (perAt); the limit chosen (best); and the
  // generations' heights it was chosen with. Kept with the layout, so that a card that changes
  // size has only the nodes above it summed again (chooseLimitAgain).
  function fitOf(nodes, genH, opt) {
    var limits = opt.oneRow ? [0] : ROW_LIMITS;
    return { limits: limits, target: opt.aspect ? opt.aspect : 1.414, best: -1, genH: genH.slice(),
      sizes: new Float64Array(2 * nodes.length * limits.length), perAt: new Int32Array(nodes.length).fill(-1) };
  }

  // Picks the row limit whose page comes closest to the paper's shape; every step down the
  // list costs 0.04, so a limit that changes nothing never beats the larger one before it.
  function chooseLimit(nodes, genH, opt) {
    var fit = fitOf(nodes, genH, opt), last = fit.limits.length - 1;
    for (var i = 0; i <= last; i++) measure(nodes, genH, fit.limits[i], fit.perAt, fit.sizes, i);
    fit.best = bestLimit(fit, nodes.length);
    if (fit.best !== last) measure(nodes, genH, fit.limits[fit.best], fit.perAt, fit.sizes, fit.best);
    return fit;
  }

  function bestLimit(fit, count) {
    var best = -1, bestScore = Infinity;
    for (var i = 0; i < fit.limits.length; i++) {
      var top = 2 * i * count;   // the first node's, the whole tree's
      var score = Math.abs(Math.log((fit.sizes[top] + 140) / (fit.sizes[top + 1] + 260) / fit.target)) + 0.04 * i;
      if (best < 0 || score < bestScore) { best = i; bestScore = score; }
    }
    return best;
  }

  // The limit chosen again once the cards of the `changed` nodes have changed size, as
  // chooseLimit would choose it: while every generation keeps its height, only the changed nodes
  // and the nodes above them are sized again under each limit. Null when a height changed.
  function chooseLimitAgain(nodes, genH, fit, changed) {
    if (!fit || genH.length !== fit.genH.length) return null;
    for (var g = 0; g < genH.length; g++) if (genH[g] !== fit.genH[g]) return null;
    var above = new Set(), i, n;
    for (i = 0; i < changed.length; i++) {
      fit.perAt[changed[i].at] = -1;   // its size is taken from its card again
      for (n = changed[i]; !above.has(n.at); n = nodes[n.up]) {
        above.add(n.at);
        if (n.up < 0) break;
      }
    }
    var order = Array.from(above).sort(function (a, b) { return b - a; }), was = fit.best, li, k;
    for (li = 0; li < fit.limits.length; li++) {
      for (k = 0; k < order.length; k++) measureNode(nodes, order[k], genH, fit.limits[li], fit.perAt, fit.sizes, li);
    }
    fit.best = bestLimit(fit, nodes.length);
    if (fit.best !== was) {
      measure(nodes, genH, fit.limits[fit.best], fit.perAt, fit.sizes, fit.best);
    } else {
      for (k = 0; k < order.length; k++) measureNode(nodes, order[k], genH, fit.limits[was], fit.perAt, fit.sizes, was);
    }
    return fit;
  }

  function place(nodes, genH) {
    var i, n, j, k;
    nodes[0].x = 0; nodes[0].y = 0;
    // Parents first: each node's x is for now the left edge of its subtree box.
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      if (!n.kids.length) continue;
      var x0 = n.x + (n.w - n.inner - n.sp) / 2 + n.sp, ry = n.y + slotH(n, genH) + GAP_Y;
      for (j = 0; j < n.rows.length; j++) {
        var r = n.rows[j], rx = x0 + (n.inner - r.w) / 2;
        r.top = ry;
        for (k = 0; k < r.kids.length; k++) {
          r.kids[k].x = rx; r.kids[k].y = ry;
          rx += r.kids[k].w + GAP_X;
        }
        ry += r.h + GAP_Y;
      }
      n.spineX = x0 - n.sp / 2;
    }
    // Children first: a parent over one row is centred on its first and last child's cards.
    for (i = nodes.length - 1; i >= 0; i--) {
      n = nodes[i];
      if (n.rows.length === 1) {
        var first = n.kids[0], last = n.kids[n.kids.length - 1];
        var mid = ((first.x + first.c.w / 2) + (last.x + last.c.w / 2)) / 2;
        n.x = mid - n.c.w / 2;
      } else {
        n.x = n.x + (n.w - n.c.w) / 2;
      }
    }
    // Mirror: the first child goes to the right, as Hebrew reads.
    var W = nodes[0].w;
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      n.x = W - n.x - n.c.w;
      if (n.kids.length) n.spineX = W - n.spineX;
    }
  }

  function layoutTree(t, th, opt) {
    var b = buildNodes(t, th, opt);
    var fit = chooseLimit(b.nodes, b.genH, opt);
    place(b.nodes, b.genH);
    return { nodes: b.nodes, w: b.nodes[0].w, h: b.nodes[0].h, count: b.count, fit: fit };
  }

  // Likewise the attributes of every connector of one style, remade when the style changes.
  var connectorAttrs = { line: null, lineW: null, text: '' };
  function connectorEnd(th) {
    var c = connectorAttrs;
    if (c.line !== th.line || c.lineW !== th.lineW) {
      c.line = th.line;
      c.lineW = th.lineW;
      c.text = '" fill="none" stroke="' + th.line + '" stroke-width="' + num(th.lineW) +
        '" stroke-linecap="round" stroke-linejoin="round"/>';
    }
    return c.text;
  }

  function edges(n, th, fy) {
    return writeEdges('', n, th, fy);
  }

  // A connector's path data is written in pieces that its neighbours share: the children of one
  // row have one top, so the texts of the heights are made once a row, and each child adds only
  // its own x. ",y" of the height y through fy (which turns the drawing upside down or not), then
  // the text that follows it.
  function heightThen(y, fy, next) {
    return ',' + one(fy(y)) + next;
  }

  function writeEdges(o, n, th, fy) {
    var kids = n.kids;
    if (!kids.length) return o;
    var px = n.x + n.c.w / 2, pb = n.y + n.c.h, end = connectorEnd(th), i, k, cx, top = 0, toMid = '', toTop = '';
    if (n.rows.length === 1) {
      // M parent's foot, then through the height halfway down to the child's top: curved or square.
      var joint = th.curve ? ' C' : ' L', between = th.curve ? ' ' : ' L', start = '';
      for (i = 0; i < kids.length; i++) {
        k = kids[i];
        if (i === 0 || k.y !== top) {
          top = k.y;
          var mid = (pb + top) / 2;
          start = '<path d="M' + one(px) + heightThen(pb, fy, joint) + one(px) + heightThen(mid, fy, between);
          toMid = heightThen(mid, fy, between);
          toTop = heightThen(top, fy, end);
        }
        cx = one(k.x + k.c.w / 2);
        o += start;
        o += cx;
        o += toMid;
        o += cx;
        o += toTop;
      }
      return o;
    }
    // Several rows: a drop from the parent, a spine down its lane and one bar per row.
    var first = n.rows[0].top - GAP_Y / 2, last = n.rows[n.rows.length - 1].top - GAP_Y / 2;
    o = writeSegment(o, px, pb, px, first, end, fy);
    o = writeSegment(o, n.spineX, first, n.spineX, last, end, fy);
    for (var j = 0; j < n.rows.length; j++) {
      var r = n.rows[j], bar = r.top - GAP_Y / 2, lo = n.spineX, hi = n.spineX;
      if (j === 0) { lo = Math.min(lo, px); hi = Math.max(hi, px); }
      for (i = 0; i < r.kids.length; i++) {
        cx = r.kids[i].x + r.kids[i].c.w / 2;
        if (cx < lo) lo = cx;
        if (cx > hi) hi = cx;
      }
      o = writeSegment(o, lo, bar, hi, bar, end, fy);
      // A drop from the bar to each child.
      var fromBar = heightThen(bar, fy, ' L');
      for (i = 0; i < r.kids.length; i++) {
        k = r.kids[i];
        if (i === 0 || k.y !== top) {
          top = k.y;
          toTop = heightThen(top, fy, end);
        }
        cx = one(k.x + k.c.w / 2);
        o += '<path d="M';
        o += cx;
        o += fromBar;
        o += cx;
        o += toTop;
      }
    }
    return o;
  }

  function writeSegment(o, x1, y1, x2, y2, end, fy) {
    o += '<path d="M' + one(x1) + heightThen(y1, fy, ' L') + one(x2) + heightThen(y2, fy, end);
    return o;
  }
