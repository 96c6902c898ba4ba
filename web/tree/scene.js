  // ----- the drawing in pieces, for a viewer that puts in the page only what it shows -----

  // The same drawing as render, as the frame and a list of pieces in the order render writes them.
  // Each piece knows the box it covers in the tree group's units and writes its own text only
  // when asked (svgOf), so a viewer of a large family makes the text of what it shows alone.
  // Joined in order inside the frame, the pieces' texts are render's text exactly.
  // With `before`, the scene of this same tree before an edit, and `changed`, the ids of the people
  // whose texts alone that edit changed (and perhaps the title and subtitle), the scene is made from
  // `before` when it can be: see sceneAfter.
  function scene(t, extra, before, changed) {
    var again = before && changed ? sceneAfter(t, extra, before, changed) : null;
    if (again) return again;
    var f = frame(t, extra);
    if (!f) return { w: 400, h: 200, empty: EMPTY_SVG, pieces: [], cards: new Map() };
    return withPieces(f, t, extra);
  }

  // A frame made into a scene: the pieces of its layout. With `before`, a scene of the same nodes
  // before they were placed again, its pieces are brought to where the nodes stand (placedAgain).
  function withPieces(f, t, extra, before) {
    f.tree = t;
    f.made = madeOf(t, extra);
    f.title = textOf(t.title);
    f.subtitle = textOf(t.subtitle);
    var L = f.L, nodes = L.nodes, pieces = [], i, n;
    // Photo clip ids in the order render gives them out: node order.
    for (i = 0; i < nodes.length; i++) if (!nodes[i].c.list && nodes[i].c.photos.length) nodes[i].c.clip = clipBase(nodes[i].c.id);
    if (before) return placedAgain(f, before);
    f.cards = new Map();   // person id -> its card's box, for finding and picking without the page
    var pad = f.th.lineW;
    if (f.fan) {
      for (i = 1; i < L.radius.length; i++) {
        var r = L.radius[i];
        pieces.push(piece('r' + i, 'ring', L.ox - r - 1, L.oy - r - 1, 2 * r + 2, r + 2, i));
      }
      for (i = 0; i < nodes.length; i++) {
        n = nodes[i];
        if (n.kids.length) pieces.push(fanEdgesPiece(L, n, pad));
      }
    } else {
      for (i = 0; i < nodes.length; i++) {
        n = nodes[i];
        if (n.kids.length) pieces.push(edgesPiece(f, n, edgesBox(f, n, pad)));
      }
      if (f.up) pieces.push(trunkPiece(f));
    }
    for (i = 0; i < nodes.length; i++) pieces.push(cardPiece(f, nodes[i]));
    f.pieces = pieces;
    return f;
  }

  // The pieces of `before`, whose nodes were placed again (the top-down layouts alone): a piece
  // whose card, or whose connectors' ends, stand where they stood is kept with the text it made;
  // the others are made anew. Made all anew, the pieces of 50,000 people took more than half of
  // the redraw of a typed name that widened its card. The scene before is spent: its map of cards
  // becomes this one's, its entries for the cards that moved replaced.
  function placedAgain(f, before) {
    var nodes = f.L.nodes, old = before.pieces, pieces = new Array(old.length), pad = f.th.lineW, i, n, p;
    var cardsAt = old.length - nodes.length, shifted = new Set(), k = 0;
    f.cards = before.cards;
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      p = old[cardsAt + i];
      var y = f.up ? f.L.h - n.y - n.c.h : n.y;
      if (p.at.x === n.x && p.at.y === y && p.at.w === n.c.w && p.at.h === n.c.h) {
        pieces[cardsAt + i] = p;
      } else {
        shifted.add(n);
        pieces[cardsAt + i] = cardPiece(f, n);
      }
    }
    // A node's connectors run from its card to its children's, down its spine when it has rows.
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      if (!n.kids.length) continue;
      p = old[k];
      var same = !shifted.has(n) && p.spine === n.spineX;
      for (var j = 0; j < n.kids.length && same; j++) same = !shifted.has(n.kids[j]);
      pieces[k++] = same ? p : edgesPiece(f, n, edgesBox(f, n, pad));
    }
    if (f.up) {
      var trunk = trunkPiece(f);
      p = old[k];
      pieces[k] = p.x === trunk.x && p.y === trunk.y && p.w === trunk.w && p.h === trunk.h ? p : trunk;
    }
    f.pieces = pieces;
    // The same pieces in the same order: each person's stays at its index.
    if (before.pieceOf) f.pieceOf = before.pieceOf;
    return f;
  }

  // The box a node's connectors cover.
  function edgesBox(f, n, pad) {
    var pts = edgePoints(n, f.up, f.L.h), x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    for (var i = 0; i < pts.length; i += 2) {
      if (pts[i] < x0) x0 = pts[i];
      if (pts[i] > x1) x1 = pts[i];
      if (pts[i + 1] < y0) y0 = pts[i + 1];
      if (pts[i + 1] > y1) y1 = pts[i + 1];
    }
    return { x: x0 - pad, y: y0 - pad, w: x1 - x0 + 2 * pad, h: y1 - y0 + 2 * pad };
  }

  // A node's connectors, with the spine they were made along, to tell when it moves.
  function edgesPiece(f, n, box) {
    var p = piece('e' + keyOf(n), 'edges', box.x, box.y, box.w, box.h, n);
    p.spine = n.spineX;
    return p;
  }

  function trunkPiece(f) {
    var root = f.L.nodes[0], tx = root.x + root.c.w / 2, tw = Math.min(70, 0.45 * root.c.w);
    return piece('t', 'trunk', tx - 3 * tw - 2, f.L.h, 6 * tw + 4, 110, root);
  }

  // A node's card or list box, entered in the scene's map of cards.
  function cardPiece(f, n) {
    var y = f.up ? f.L.h - n.y - n.c.h : n.y;
    var p = piece((n.c.list ? 'l' : 'c') + keyOf(n), n.c.list ? 'list' : 'card', n.x - 2, y - 2, n.c.w + 5, n.c.h + 6, n);
    // One box serves as the card's place, its outline and its entry in cards: none is changed.
    var box = { x: n.x, y: y, w: n.c.w, h: n.c.h };
    p.at = box;
    p.box = box;
    p.ids = n.c.list ? n.c.ids : [n.c.id];
    p.line = outline(f.th, n.gen);
    if (n.c.list) listBoxes(n.c, n.x, y, f.cards);
    else f.cards.set(n.c.id, box);
    return p;
  }

  // What a scene was made of, besides the people: a scene made of the same may be reused.
  function madeOf(t, extra) {
    extra = extra || {};
    return JSON.stringify([t.style, t.layout, drawOptions(t, extra), textOf(extra.credit), textOf(extra.date)]);
  }

  // The cards that show the changed people's texts are made again; every other card stays as it
  // was made and measured. While each keeps its size, so does the layout: the other pieces stay as
  // they are, and the frame too unless the title or subtitle changed. A card of a new size has the
  // top-down layout placed again from the cards as they are. Null when the scene must be made anew
  // (the fan, whose rings follow the cards, or a change in photos).
  function sceneAfter(t, extra, before, changed) {
    if (before.empty || before.tree !== t || before.made !== madeOf(t, extra)) return null;
    var L = before.L, th = before.th, opt = drawOptions(t, extra || {});
    // The fan and the list boxes show spouses and dates alone.
    var plain = { spouses: opt.spouses, dates: opt.dates };
    var at = pieceIndex(before);
    var remade = new Map(), resized = false, i, j;   // piece -> the card or list box made again
    for (i = 0; i < changed.length; i++) {
      var shownOn = cardsShowing(t, L, changed[i]);
      for (j = 0; j < shownOn.length; j++) {
        var id = shownOn[j], p = before.pieces[at.get(id)];
        if (!p) continue;
        var n = p.of, c;
        if (p.kind === 'card') {
          c = card(t, id, th, L.fan ? plain : opt);
          if (c.photos.length !== n.c.photos.length) return null;
          if (c.w !== n.c.w || c.h !== n.c.h) resized = true;
          c.clip = n.c.clip;
        } else {
          var k = n.c.ids.indexOf(id), old = n.c.cards[k], same = true;
          c = card(t, id, th, plain);
          c.lh = old.lh;
          if (c.w !== old.w || c.rows.length !== old.rows.length) same = false;
          for (var r = 0; r < c.rows.length && same; r++) if (c.rows[r].style.size !== old.rows[r].style.size) same = false;
          if (!same) resized = true;
          c = same ? replaced(remade.get(p) || n.c, k, c) : listBox(t, n.c.ids, th, opt);
        }
        remade.set(p, c);
      }
    }
    if (resized && L.fan) return null;
    remade.forEach(function (c, p) {
      p.of.c = c;
      p.svg = null;
    });
    if (resized) {
      var nodes = L.nodes, genH = [];
      // As the nodes were built: each generation's slot is as high as its highest card.
      for (i = 0; i < nodes.length; i++) if (!nodes[i].c.list && !(genH[nodes[i].gen] >= nodes[i].c.h)) genH[nodes[i].gen] = nodes[i].c.h;
      var sized = [];
      remade.forEach(function (c, p) { sized.push(p.of); });
      var fit = chooseLimitAgain(nodes, genH, L.fit, sized) || chooseLimit(nodes, genH, opt);
      place(nodes, genH);
      var again = { nodes: nodes, w: nodes[0].w, h: nodes[0].h, count: L.count, fit: fit, married: L.married };
      return withPieces(frame(t, extra, again), t, extra, before);
    }
    var s = {};
    for (var key in before) if (own(before, key)) s[key] = before[key];
    if (textOf(t.title) !== before.title || textOf(t.subtitle) !== before.subtitle) {
      var f = frame(t, extra, L);
      s.w = f.w; s.h = f.h; s.ox = f.ox; s.oy = f.oy; s.open = f.open; s.deco = f.deco; s.group = f.group; s.foot = f.foot;
      s.title = textOf(t.title); s.subtitle = textOf(t.subtitle);
    }
    return s;
  }

  // A person's texts show on their own card and on the card of each family member they married.
  function cardsShowing(t, L, id) {
    var partners = marriedTo(t, L).get(id);
    return partners ? [id].concat(partners) : [id];
  }

  // The family members each person married, by the person's id, in the order of the unions. Made
  // once for a layout and kept with the scenes made from it, whose unions are those it was made
  // from: looked up in all the unions at each redraw after typing, it took a large family 6-9 ms.
  function marriedTo(t, L) {
    if (!L.married) {
      var married = new Map(), unions = records(t, 'unions');
      for (var u in unions) {
        if (!own(unions, u) || !isRecord(unions[u]) || typeof unions[u].b !== 'string' || typeof unions[u].a !== 'string') continue;
        var partners = married.get(unions[u].b);
        if (partners) partners.push(unions[u].a);
        else married.set(unions[u].b, [unions[u].a]);
      }
      L.married = married;
    }
    return L.married;
  }

  // A list box with entry k made again at the same size.
  function replaced(L, k, c) {
    var out = {};
    for (var key in L) if (own(L, key)) out[key] = L[key];
    out.cards = L.cards.slice();
    out.cards[k] = c;
    return out;
  }

  // Each person's piece in a scene, by id: made once for a scene's pieces, and kept by a scene made
  // from it with the same pieces in the same order.
  function pieceIndex(s) {
    return s.pieceOf || (s.pieceOf = piecesByPerson(s.pieces));
  }

  // Person id -> the index of the piece that draws their card or list entry.
  function piecesByPerson(pieces) {
    var at = new Map();
    for (var i = 0; i < pieces.length; i++) {
      var ids = pieces[i].ids;
      if (ids) for (var j = 0; j < ids.length; j++) at.set(ids[j], i);
    }
    return at;
  }

  function piece(key, kind, x, y, w, h, of) {
    return { key: key, kind: kind, x: x, y: y, w: w, h: h, of: of, at: null, box: null, ids: null, line: '', svg: null };
  }

  function keyOf(n) {
    return n.c.list ? n.c.ids[0] : n.c.id;
  }

  // The entries of a list box, each the box that outlines it when selected.
  function listBoxes(L, x, y, cards) {
    var cur = 8;
    for (var i = 0; i < L.cards.length; i++) {
      cards.set(L.cards[i].id, { x: x + 4, y: y + cur - 3, w: L.w - 8, h: L.cards[i].lh });
      cur += L.cards[i].lh;
    }
  }

  // The points a node's connectors pass through, as x, y pairs in the tree group's units.
  function edgePoints(n, up, Hh) {
    var pts = [n.x + n.c.w / 2, n.y + n.c.h];
    if (n.rows.length > 1) pts.push(n.spineX, n.y + n.c.h);
    for (var i = 0; i < n.kids.length; i++) pts.push(n.kids[i].x + n.kids[i].c.w / 2, n.kids[i].y);
    if (up) for (var j = 1; j < pts.length; j += 2) pts[j] = Hh - pts[j];
    return pts;
  }

  // The piece of a fan node's connectors: the box of the points its curves pass through, found
  // without a list of them, since a large fan has tens of thousands of these.
  function fanEdgesPiece(L, n, pad) {
    var x1 = n.x + n.c.w / 2, y1 = n.y + n.c.h / 2, bx0 = x1, bx1 = x1, by0 = y1, by1 = y1;
    for (var i = 0; i < n.kids.length; i++) {
      var k = n.kids[i], x2 = k.x + k.c.w / 2, y2 = k.y + k.c.h / 2, mx = (x1 + x2) / 2;
      var qx = mx + 0.08 * (mx - L.ox), qy = (y1 + y2) / 2;   // a curve stays inside its points
      if (x2 < bx0) bx0 = x2;
      if (x2 > bx1) bx1 = x2;
      if (y2 < by0) by0 = y2;
      if (y2 > by1) by1 = y2;
      if (qx < bx0) bx0 = qx;
      if (qx > bx1) bx1 = qx;
      if (qy < by0) by0 = qy;
      if (qy > by1) by1 = qy;
    }
    return piece('e' + n.c.id, 'fanEdges', bx0 - pad, by0 - pad, bx1 - bx0 + 2 * pad, by1 - by0 + 2 * pad, n);
  }

  // The connectors of a piece as plain straight lines, path data alone: how they look from afar. A
  // fan's ring is its half circle undashed.
  function sketchOf(s, p) {
    var n = p.of, out = '', x1, y1, flip = s.up ? s.L.h : 0;
    if (p.kind === 'ring') return ringPath(s.L, n);
    if (p.kind === 'fanEdges') {
      x1 = n.x + n.c.w / 2; y1 = n.y + n.c.h / 2;
    } else if (p.kind === 'edges') {
      x1 = n.x + n.c.w / 2; y1 = n.y + n.c.h;
    } else {
      return '';
    }
    for (var i = 0; i < n.kids.length; i++) {
      var k = n.kids[i], y2 = p.kind === 'fanEdges' ? k.y + k.c.h / 2 : k.y;
      out += 'M' + one(x1) + ',' + one(flip ? flip - y1 : y1) + 'L' + one(k.x + k.c.w / 2) + ',' + one(flip ? flip - y2 : y2);
    }
    return out;
  }

  // The text of the part of a piece that meets the box {x0, y0, x1, y1}: a fan's long rings are cut
  // to it, every other piece is whole.
  function svgIn(s, p, box) {
    return p.kind === 'ring' ? ringIn(s.L, p.of, s.th, box) : svgOf(s, p);
  }

  // The text of one piece of a scene, made once.
  function svgOf(s, p) {
    if (p.svg !== null) return p.svg;
    var th = s.th, n = p.of;
    if (p.kind === 'card') p.svg = cardSVG(n.c, p.at.x, p.at.y, th, n.gen);
    else if (p.kind === 'list') p.svg = listSVG(n.c, p.at.x, p.at.y, th, n.gen);
    else if (p.kind === 'edges') p.svg = edges(n, th, s.up ? function (y) { return s.L.h - y; } : function (y) { return y; });
    else if (p.kind === 'fanEdges') p.svg = fanEdges(s.L, n, th);
    else if (p.kind === 'ring') p.svg = ringSVG(s.L, n, th);
    else p.svg = trunkSVG(n, s.L.h, th);
    return p.svg;
  }

