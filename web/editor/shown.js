  // --- What of the drawing is in the page. The whole drawing's layout is made on every redraw, but
  // only the pieces that meet the view, and a margin around it, are put into the page: a family of
  // tens of thousands would otherwise have the browser style and lay out every name it holds.
  // From afar, when names are too small to read, cards are drawn as their shapes alone, a few
  // joined paths for each part of the drawing.

  // A name 17 units high is drawn as a shape below this many screen pixels: at 6 px its letters
  // are a grey line to the eye.
  var SHAPES_BELOW_PX = 6;
  var SHAPES_BELOW_ZOOM = SHAPES_BELOW_PX / 17;
  // Drawn beyond each edge of the view, as a part of its size: a pan of this much needs no work.
  var SHOWN_MARGIN = 0.35;
  // About this many parts of the grid over the whole drawing; each drawn as one group from afar.
  var GRID_PARTS = 2048;

  var shown = {
    scene: null,        // FT.scene of the drawing in the page
    frameText: '',      // the frame now in the page, to leave it alone when a redraw keeps it
    group: null,        // the tree group, which holds the pieces in the page
    grid: null,         // pieces by part of the drawing
    far: false,         // cards drawn as shapes
    grain: [],          // { el, filter, fill } of the frame's elements drawn through a filter (the paper's grain)
    grainFar: false,    // whether they are drawn as their flat tint
    area: null,         // what is drawn, in the tree group's units
    els: new Map()      // key -> { el, svg, order } of every piece in the page
  };

  // Puts a new drawing into the page, keeping every element whose text did not change.
  function showScene(s) {
    var canvas = $('canvas');
    shown.scene = s;
    if (s.empty) {
      canvas.innerHTML = s.empty;
      shown.frameText = '';
      shown.group = null;
      shown.els = new Map();
      shown.grid = null;
      shown.grain = [];
      return;
    }
    var frameText = s.open + s.deco + s.group + '</g>' + s.foot + '</svg>';
    if (frameText !== shown.frameText || !shown.group || !canvas.contains(shown.group)) {
      // The frame is the drawing's own markup, made and escaped by the tree library.
      canvas.innerHTML = s.open + s.deco + s.group.replace('<g ', '<g class="tree" ') + '</g>' + s.foot + '</svg>';
      shown.frameText = frameText;
      shown.group = canvas.querySelector('g.tree');
      shown.els.forEach(function (e) { shown.group.appendChild(e.el); });
      shown.grain = [];
      canvas.querySelectorAll('[filter]').forEach(function (el) {
        if (!shown.group.contains(el)) shown.grain.push({ el: el, filter: el.getAttribute('filter'), fill: el.getAttribute('fill') });
      });
      shown.grainFar = false;
    }
    // A drawing made from the last one keeps its pieces where they were.
    if (!shown.grid || s.pieces !== shown.grid.pieces) shown.grid = gridOf(s, shown.grid);
    shown.area = null;
    refreshShown(true);
  }

  // The pieces by the parts of the drawing they meet. From `old`, the grid of the last drawing, the
  // parts that hold the very same pieces keep their sketches.
  function gridOf(s, old) {
    var x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    s.pieces.forEach(function (p) {
      x0 = Math.min(x0, p.x); y0 = Math.min(y0, p.y);
      x1 = Math.max(x1, p.x + p.w); y1 = Math.max(y1, p.y + p.h);
    });
    var size = Math.max(300, Math.sqrt((x1 - x0) * (y1 - y0) / GRID_PARTS));
    var cols = Math.max(1, Math.ceil((x1 - x0) / size)), rows = Math.max(1, Math.ceil((y1 - y0) / size));
    var parts = new Array(cols * rows);
    for (var k = 0; k < parts.length; k++) parts[k] = [];
    // From afar each piece is drawn once, in the sketch of its home: the part of its top left
    // corner. A connector to children spread along a generation meets dozens of parts; drawn in
    // each, its long lines were painted over and over. `reach` lists, for each part, the homes of
    // the pieces that meet it: what must be put in for that part to look whole.
    var own = new Array(parts.length), reach = new Array(parts.length);
    for (k = 0; k < parts.length; k++) { own[k] = []; reach[k] = new Set(); }
    // The rings and the trunk reach across many parts: from afar each is put in once, on its own.
    var wide = [];
    s.pieces.forEach(function (p, i) {
      var c0 = Math.floor((p.x - x0) / size), c1 = Math.min(cols - 1, Math.floor((p.x + p.w - x0) / size));
      var r0 = Math.floor((p.y - y0) / size), r1 = Math.min(rows - 1, Math.floor((p.y + p.h - y0) / size));
      var home = r0 * cols + c0, sketched = p.kind !== 'ring' && p.kind !== 'trunk';
      if (sketched) own[home].push(i);
      else wide.push(i);
      for (var r = r0; r <= r1; r++) {
        for (var c = c0; c <= c1; c++) {
          parts[r * cols + c].push(i);
          if (sketched) reach[r * cols + c].add(home);
        }
      }
    });
    var g = { pieces: s.pieces, x0: x0, y0: y0, size: size, cols: cols, rows: rows, parts: parts, own: own, reach: reach,
      sketches: [], sketchEls: [], wide: wide };
    if (old) keepSketches(g, old);
    return g;
  }

  // A drawing made from the last one keeps the pieces that did not move, and a card widened by
  // typing moves only those after it: the parts whose own pieces are all kept, on a grid laid as
  // before, keep their sketches and the elements made of them. Sketched anew, a large family seen
  // from afar spent most of each redraw after typing on parts that had not changed.
  function keepSketches(g, old) {
    if (g.x0 !== old.x0 || g.y0 !== old.y0 || g.size !== old.size || g.cols !== old.cols || g.rows !== old.rows) return;
    for (var k = 0; k < g.own.length; k++) {
      if (old.sketches[k] === undefined || !samePieces(g, g.own[k], old, old.own[k])) continue;
      g.sketches[k] = old.sketches[k];
      if (old.sketchEls[k]) g.sketchEls[k] = old.sketchEls[k];
    }
  }

  function samePieces(g, at, old, oldAt) {
    if (at.length !== oldAt.length) return false;
    for (var i = 0; i < at.length; i++) if (g.pieces[at[i]] !== old.pieces[oldAt[i]]) return false;
    return true;
  }

  // Indexes of the parts of the grid that meet an area.
  function partsIn(g, a) {
    var out = [];
    var c0 = Math.max(0, Math.floor((a.x0 - g.x0) / g.size)), c1 = Math.min(g.cols - 1, Math.floor((a.x1 - g.x0) / g.size));
    var r0 = Math.max(0, Math.floor((a.y0 - g.y0) / g.size)), r1 = Math.min(g.rows - 1, Math.floor((a.y1 - g.y0) / g.size));
    for (var r = r0; r <= r1; r++) for (var c = c0; c <= c1; c++) out.push(r * g.cols + c);
    return out;
  }

  // Indexes of the pieces that meet an area, in drawing order.
  function piecesIn(a) {
    var g = shown.grid, s = shown.scene, seen = new Set(), out = [];
    partsIn(g, a).forEach(function (k) {
      g.parts[k].forEach(function (i) {
        if (seen.has(i)) return;
        seen.add(i);
        var p = s.pieces[i];
        if (p.x <= a.x1 && p.x + p.w >= a.x0 && p.y <= a.y1 && p.y + p.h >= a.y0) out.push(i);
      });
    });
    return out.sort(function (a, b) { return a - b; });
  }

  // The part of the drawing in the stage, in the tree group's units, grown by `margin` of its size.
  function viewArea(margin) {
    var s = shown.scene;
    var x0 = -S.panX / S.zoom - s.ox, y0 = -S.panY / S.zoom - s.oy;
    var w = stageBox.w / S.zoom, h = stageBox.h / S.zoom;
    return { x0: x0 - w * margin, y0: y0 - h * margin, x1: x0 + w * (1 + margin), y1: y0 + h * (1 + margin) };
  }

  function holds(outer, inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
  }

  // What is drawn may be this many times as wide as the view with its margin: zooming in further
  // takes out what has left the view, or the browser goes on painting, at the larger scale, all
  // that the view showed from afar (a whole family of tens of thousands, painted anew at each step).
  var SHOWN_SLACK = 1.5;

  // Whether what is drawn still serves the view: it holds the view and is not much larger.
  function serves(area) {
    var view = viewArea(0), needed = (view.x1 - view.x0) * (1 + 2 * SHOWN_MARGIN);
    return holds(area, view) && area.x1 - area.x0 <= SHOWN_SLACK * needed;
  }

  // Brings the pieces in the page up to the view. Nothing changes while what is drawn serves the
  // view; `always` looks again all the same (after a redraw or a new selection).
  function refreshShown(always) {
    var s = shown.scene;
    if (!s || s.empty || !shown.group) {
      markCards();
      return;
    }
    var far = S.zoom < SHAPES_BELOW_ZOOM;
    if (far !== shown.grainFar) grainFor(far);
    if (!always && far === shown.far && shown.area && serves(shown.area)) return;
    if (far !== shown.far) {
      shown.els.forEach(function (e) { e.el.remove(); });
      shown.els = new Map();
      shown.far = far;
    }
    shown.area = viewArea(SHOWN_MARGIN);
    var wanted = [];
    if (far) {
      // The rings and the trunk go under the parts.
      var a = shown.area;
      shown.grid.wide.forEach(function (i) {
        var p = s.pieces[i];
        if (p.x <= a.x1 && p.x + p.w >= a.x0 && p.y <= a.y1 && p.y + p.h >= a.y0) {
          wanted.push({ key: p.key, order: i - s.pieces.length, svg: p.kind === 'ring' ? ringSketch(p) : pieceSVG(p) });
        }
      });
      var homes = new Set();
      partsIn(shown.grid, shown.area).forEach(function (k) {
        shown.grid.reach[k].forEach(function (h) { homes.add(h); });
      });
      Array.from(homes).sort(function (a, b) { return a - b; }).forEach(function (k) {
        wanted.push({ key: 'g' + k, order: k, svg: sketchSVG(k), part: k });
      });
    } else {
      piecesIn(shown.area).forEach(function (i) {
        var p = s.pieces[i];
        var svg = p.kind === 'ring' ? FT.svgIn(s, p, shown.area) : pieceSVG(p);
        if (svg) wanted.push({ key: p.key, order: i, svg: svg });
      });
    }
    // The selected card is always in the page, on top from afar: the keyboard's stop and its outline.
    var sel = FT.pieceIndex(s).get(selectedCard());
    if (sel !== undefined && (far || !wanted.some(function (w) { return w.order === sel; }))) {
      wanted.push({ key: s.pieces[sel].key, order: far ? Infinity : sel, svg: pieceSVG(s.pieces[sel]) });
      if (!far) wanted.sort(function (a, b) { return a.order - b.order; });
    }
    // A card put in anew carries no mark yet; the selection's is set again.
    if (putPieces(wanted) || always) markCards();
  }

  // The paper's grain is a noise filter over the whole page, worked out anew for every pixel the
  // browser paints: from afar, where each pixel covers several of its grains, it took most of the
  // time of each step of the wheel. From afar the grain is drawn as the flat tint it averages to:
  // its colour (the filter's constants, worked in linear light) at its mean opacity.
  var GRAIN_TINT = { fill: 'rgb(179,149,97)', 'fill-opacity': '.045' };

  function grainFor(far) {
    shown.grain.forEach(function (g) {
      if (far) {
        g.el.removeAttribute('filter');
        for (var name in GRAIN_TINT) g.el.setAttribute(name, GRAIN_TINT[name]);
      } else {
        g.el.setAttribute('filter', g.filter);
        g.el.setAttribute('fill', g.fill);
        g.el.removeAttribute('fill-opacity');
      }
    });
    shown.grainFar = far;
  }

  // A piece as one element: connectors and the trunk are several, so they go in a group of their own.
  function pieceSVG(p) {
    var svg = FT.svgOf(shown.scene, p);
    return p.kind === 'card' || p.kind === 'list' ? svg : '<g>' + svg + '</g>';
  }

  // Makes the page hold exactly the wanted pieces, in their order; a piece already there with the
  // same text stays as it is. A part of the drawing from afar that was in the page before comes back
  // as the element it was: zooming out to a whole family of tens of thousands would otherwise have
  // the browser read its shapes' text again.
  function putPieces(wanted) {
    var els = shown.els, keep = new Map(), fresh = [], made = shown.grid ? shown.grid.sketchEls : [];
    wanted.forEach(function (w) {
      var old = els.get(w.key);
      if (old && old.svg === w.svg) {
        old.order = w.order;
        keep.set(w.key, old);
      } else {
        var e = { el: w.part !== undefined && made[w.part] || null, svg: w.svg, order: w.order, part: w.part };
        keep.set(w.key, e);
        if (!e.el) fresh.push(e);
      }
    });
    els.forEach(function (e, key) { if (keep.get(key) !== e) e.el.remove(); });
    if (fresh.length) {
      var scratch = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      scratch.innerHTML = fresh.map(function (e) { return e.svg; }).join('');
      var children = Array.prototype.slice.call(scratch.children);
      for (var i = 0; i < fresh.length; i++) {
        fresh[i].el = children[i];
        if (fresh[i].part !== undefined) made[fresh[i].part] = children[i];
      }
    }
    var group = shown.group, at = group.firstChild;
    wanted.forEach(function (w) {
      var e = keep.get(w.key);
      if (e.el === at) at = at.nextSibling;
      else group.insertBefore(e.el, at);
    });
    shown.els = keep;
    return fresh.length;
  }

  // A fan's ring from afar, undashed and as faint as its dashes look together. The dashes are a few
  // units long whatever the ring's size, and the browser draws every one of them on each paint: the
  // rings of a fan of tens of thousands, a million units across, held the page for seconds.
  function ringSketch(p) {
    return '<path d="' + FT.sketchOf(shown.scene, p) + '" fill="none" stroke="' + shown.scene.th.line + '" stroke-opacity=".08"/>';
  }

  // One part of the drawing from afar: its connectors as plain lines and its cards as filled
  // boxes, a path for each outline colour. Made once for each drawing.
  function sketchSVG(k) {
    var g = shown.grid, s = shown.scene;
    if (g.sketches[k] !== undefined) return g.sketches[k];
    var lines = '', boxes = new Map();
    g.own[k].forEach(function (i) {
      var p = s.pieces[i];
      if (p.kind === 'card' || p.kind === 'list') {
        var b = p.box;
        boxes.set(p.line, (boxes.get(p.line) || '') + 'M' + b.x.toFixed(1) + ',' + b.y.toFixed(1) + 'h' + b.w.toFixed(1) +
          'v' + b.h.toFixed(1) + 'h' + (-b.w).toFixed(1) + 'z');
      } else if (p.kind === 'edges' || p.kind === 'fanEdges') {
        lines += FT.sketchOf(s, p);
      }
    });
    var th = s.th, out = '<g>';
    if (lines) {
      out += '<path d="' + lines + '" fill="none" stroke="' + th.line + '" stroke-width="' + th.lineW + '"/>';
    }
    boxes.forEach(function (d, line) {
      out += '<path d="' + d + '" fill="' + th.card + '" stroke="' + line + '" stroke-width="1.6"/>';
    });
    g.sketches[k] = out + '</g>';
    return g.sketches[k];
  }

  // The family member whose card stands for the selection (a married-in spouse has none).
  function selectedCard() {
    return S.tree ? selectedMember() : '';
  }

  // A person's card on screen: the card's own element when it is in the page (its shadow and frame
  // included), else from the layout.
  function cardRect(id) {
    var marks = cardsOf(id);
    if (marks.length) return marks[marks.length - 1].getBoundingClientRect();
    var s = shown.scene;
    var b = s && s.cards && s.cards.get(id);
    if (!b) return null;
    var c = $('canvas').getBoundingClientRect();
    var left = c.left + (s.ox + b.x) * S.zoom, top = c.top + (s.oy + b.y) * S.zoom;
    var w = b.w * S.zoom, h = b.h * S.zoom;
    return { left: left, top: top, right: left + w, bottom: top + h, width: w, height: h };
  }

  // The person whose card is under a point of the screen, or "".
  function cardAt(x, y) {
    var s = shown.scene;
    if (!s || s.empty) return '';
    var c = $('canvas').getBoundingClientRect();
    var tx = (x - c.left) / S.zoom - s.ox, ty = (y - c.top) / S.zoom - s.oy;
    var found = '';
    piecesIn({ x0: tx, y0: ty, x1: tx, y1: ty }).forEach(function (i) {
      (s.pieces[i].ids || []).forEach(function (id) {
        var b = s.cards.get(id);
        if (tx >= b.x && tx <= b.x + b.w && ty >= b.y && ty <= b.y + b.h) found = id;
      });
    });
    return found;
  }
