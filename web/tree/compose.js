  // ----- composing the page -----

  function writeTree(o, L, th, up) {
    var Hh = L.h, nodes = L.nodes, i, n;
    var fy = up ? function (y) { return Hh - y; } : function (y) { return y; };
    for (i = 0; i < nodes.length; i++) o = writeEdges(o, nodes[i], th, fy);
    if (up) o += trunkSVG(nodes[0], Hh, th);
    for (i = 0; i < nodes.length; i++) {
      n = nodes[i];
      var y = up ? Hh - n.y - n.c.h : n.y;
      if (n.c.list) o = writeList(o, n.c, n.x, y, th, n.gen);
      else o = writeCard(o, n.c, n.x, y, th, n.gen);
    }
    return o;
  }

  function trunkSVG(root, tb, th) {
    var tx = root.x + root.c.w / 2, tw = Math.min(70, 0.45 * root.c.w);
    function p(x, y) { return num(x) + ',' + num(y); }
    return '<path d="M' + p(tx - tw / 2, tb + 2) + ' C' + p(tx - tw / 2 + 6, tb + 60) + ' ' + p(tx - tw, tb + 90) +
      ' ' + p(tx - 1.6 * tw, tb + 106) + ' L' + p(tx + 1.6 * tw, tb + 106) + ' C' + p(tx + tw, tb + 90) + ' ' +
      p(tx + tw / 2 - 6, tb + 60) + ' ' + p(tx + tw / 2, tb + 2) + 'Z" fill="' + th.line + '" opacity=".85"/>' +
      '<path d="M' + p(tx - 3 * tw, tb + 106) + ' Q' + p(tx, tb + 92) + ' ' + p(tx + 3 * tw, tb + 106) +
      '" fill="none" stroke="' + th.line + '" stroke-width="3" stroke-linecap="round"/>';
  }

  function ornaments(th, W, H, style) {
    var a = th.accent, out;
    function box(x, y, w, h, rest) {
      return '<rect' + (x === null ? '' : ' x="' + x + '" y="' + y + '"') + ' width="' + w + '" height="' + h + '"' +
        rest + '/>';
    }
    if (style === 'royal') {
      out = '<defs><radialGradient id="glow" cx="50%" cy="0%" r="90%">' +
        '<stop offset="0" stop-color="#1a4fc4" stop-opacity=".55"/>' +
        '<stop offset="1" stop-color="#0b1d4d" stop-opacity="0"/></radialGradient></defs>' +
        box(null, 0, W, H, ' fill="' + th.bg + '"') + box(null, 0, W, H, ' fill="url(#glow)"') +
        box(20, 20, W - 40, H - 40, ' rx="10" fill="none" stroke="' + a + '" stroke-width="2.5"') +
        box(28, 28, W - 56, H - 56, ' rx="6" fill="none" stroke="' + a + '" stroke-opacity=".45"');
      [[28, 28], [W - 28, 28], [28, H - 28], [W - 28, H - 28]].forEach(function (q) {
        out += '<path transform="translate(' + q[0] + ',' + q[1] + ')" d="M0,-9 L9,0 L0,9 L-9,0Z" fill="' + a + '"/>';
      });
      return out;
    }
    if (style === 'modern') return box(null, 0, W, H, ' fill="' + th.bg + '"');
    out = '<defs><filter id="paper" x="0" y="0" width="100%" height="100%">' +
      '<feTurbulence type="fractalNoise" baseFrequency=".9" numOctaves="2" seed="7"/>' +
      '<feColorMatrix values="0 0 0 0 .45  0 0 0 0 .3  0 0 0 0 .12  0 0 0 .09 0"/>' +
      '<feComposite in2="SourceGraphic" operator="in"/></filter>' +
      '<radialGradient id="burn" cx="50%" cy="50%" r="75%">' +
      '<stop offset=".62" stop-color="#f6ead0" stop-opacity="0"/>' +
      '<stop offset="1" stop-color="#b98a4a" stop-opacity=".55"/></radialGradient></defs>' +
      box(null, 0, W, H, ' fill="' + th.bg + '"') + box(null, 0, W, H, ' fill="#000" filter="url(#paper)"') +
      box(null, 0, W, H, ' fill="url(#burn)"') +
      box(22, 22, W - 44, H - 44, ' fill="none" stroke="' + a + '" stroke-width="3"') +
      box(31, 31, W - 62, H - 62, ' fill="none" stroke="' + a + '" stroke-width="1"');
    [[31, 31, 1, 1], [W - 31, 31, -1, 1], [31, H - 31, 1, -1], [W - 31, H - 31, -1, -1]].forEach(function (q) {
      out += '<g transform="translate(' + q[0] + ',' + q[1] + ') scale(' + q[2] + ',' + q[3] + ')" fill="none" stroke="' +
        a + '" stroke-width="1.6"><path d="M0,34 C14,30 30,14 34,0"/><path d="M8,46 C26,40 40,26 46,8"/>' +
        '<circle cx="14" cy="14" r="5" fill="' + a + '"/></g>';
    });
    return out;
  }

  function bannerSVG(th, W, ty, size, titleW) {
    var bw = titleW + 120, bx = (W - bw) / 2, bh = 1.35 * size, by = ty - 1.02 * size;
    var tail = '" fill="#c9a46a" stroke="' + th.accent + '"/>';
    return '<path d="M' + num(bx - 30) + ',' + num(by + 14) + ' l30,-6 v' + num(bh) + ' l-30,6 l14,-' + num(bh / 2) +
      'z' + tail +
      '<path d="M' + num(bx + bw + 30) + ',' + num(by + 14) + ' l-30,-6 v' + num(bh) + ' l30,6 l-14,-' + num(bh / 2) +
      'z' + tail +
      '<rect x="' + num(bx) + '" y="' + num(by) + '" width="' + num(bw) + '" height="' + num(bh) +
      '" fill="#e8d3a6" stroke="' + th.accent + '" stroke-width="1.6"/>';
  }

  function titleSVG(th, style, W, title, sub, size, titleW) {
    var mid = num(W / 2), out = '';
    if (!title) {
      // A subtitle alone takes the band counted for it instead of leaving that band empty.
      return sub ? '<text x="' + mid + '" y="' + one(70 + 0.45 * size) + '" font-size="' + one(0.42 * size) +
        '" fill="' + th.soft + '" text-anchor="middle" direction="rtl">' + esc(isolate(sub)) + '</text>' : '';
    }
    var ty = 70 + 0.95 * size;
    if (style === 'scroll') out += bannerSVG(th, W, ty, size, titleW);
    out += '<text x="' + mid + '" y="' + one(ty) + '" font-size="' + one(size) + '" font-weight="700" fill="' +
      th.title + '" text-anchor="middle" direction="rtl">' + esc(isolate(title)) + '</text>';
    if (sub) {
      out += '<text x="' + mid + '" y="' + one(ty + 0.8 * size) + '" font-size="' + one(0.42 * size) + '" fill="' +
        th.soft + '" text-anchor="middle" direction="rtl">' + esc(isolate(sub)) + '</text>';
    }
    return out;
  }

  // tally: the layout's count of the family, when it made one.
  function footerSVG(t, th, W, H, opt, extra, tally) {
    var fy = H - 41, mid = num(W / 2), out = '';
    if (opt.stats) {
      var n = tally || count(t), line = peopleText(n.people) + ' · ' + gensText(n.gens);
      if (extra.date) line += ' · ' + extra.date;
      out += '<text x="' + mid + '" y="' + num(fy - 18) + '" font-size="15" fill="' + th.soft +
        '" text-anchor="middle" direction="rtl">' + esc(line) + '</text>';
    }
    return out + '<text x="' + mid + '" y="' + num(fy + 6) + '" font-size="11" fill="' + th.soft +
      '" fill-opacity=".8" text-anchor="middle" direction="rtl">' + esc(extra.credit) + '</text>';
  }

  function drawOptions(t, extra) {
    var opt = {}, show = t.show;
    if (isRecord(show)) {
      for (var k in show) if (own(show, k)) opt[k] = show[k];
    }
    if (extra.aspect) opt.aspect = extra.aspect;
    return opt;
  }

  // Everything of the page but the tree's own pieces: its size, the opening of the outer svg
  // element, the ornaments and title, the opening of the tree group and the footer.
  function frame(t, extra, layout) {
    extra = extra || {};
    var style = own(THEMES, t.style) ? t.style : 'scroll', th = THEMES[style];
    var opt = drawOptions(t, extra);
    if (!rootOf(t)) return null;
    clipsUsed = new Set();
    var fan = t.layout === 'fan', up = t.layout === 'up';
    var L = layout || (fan ? layoutFan(t, th, opt) : layoutTree(t, th, opt));
    var title = textOf(t.title).trim(), sub = textOf(t.subtitle).trim();
    var size = Math.max(34, Math.min(80, L.w / 18));
    var band = title ? 1.5 * size + (sub ? 0.62 * size : 0) + 30 : sub ? 0.62 * size + 30 : 0;
    var trunk = up ? 120 : 0;
    var titleW = textW(title, size, true, th.font);
    var W = Math.round(Math.max(L.w, titleW + 220, 520) + 140);
    var H = Math.round(L.h + 140 + band + trunk + 46);
    var padY = 0, aspect = extra.aspect;
    if (aspect) {
      if (W / H < aspect) {
        W = Math.round(H * aspect);
      } else {
        var nh = Math.round(W / aspect);
        padY = (nh - H) / 2;
        H = nh;
      }
    }
    var ox = 70 + (W - 140 - L.w) / 2, oy = 70 + band + padY;
    return {
      th: th, L: L, fan: fan, up: up, w: W, h: H, ox: ox, oy: oy,
      open: '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="' + W +
        '" height="' + H + '" viewBox="0 0 ' + W + ' ' + H + '" font-family="' + esc(th.font) + '" direction="rtl">',
      deco: ornaments(th, W, H, style) + titleSVG(th, style, W, title, sub, size, titleW),
      group: '<g transform="translate(' + one(ox) + ',' + one(oy) + ')">',
      foot: footerSVG(t, th, W, H, opt, extra, L.count)
    };
  }

  var EMPTY_SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200"></svg>';

  function render(t, extra) {
    var f = frame(t, extra);
    if (!f) return { svg: EMPTY_SVG, w: 400, h: 200 };
    var o = f.open + f.deco + f.group;
    if (f.fan) o = writeFan(o, f.L, f.th);
    else o = writeTree(o, f.L, f.th, f.up);
    o += '</g>' + f.foot + '</svg>';
    return { svg: o, w: f.w, h: f.h };
  }

