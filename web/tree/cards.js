  // ===== drawing: styles, cards, layouts, composition =====
  // Every drawing function returns a piece of SVG text; the pieces are joined with no separators.

  var SERIF = "David, 'Frank Ruhl Libre', 'Times New Roman', serif";
  var THEMES = {
    scroll: {
      font: SERIF, bg: '#f2e3c2', ink: '#3b2410', soft: '#7a5530', card: '#fbf3df', cardLine: '#8a5a2b',
      line: '#7a4f24', lineW: 2.4, title: '#4a2a0c', accent: '#a5671f', curve: true
    },
    royal: {
      font: SERIF, bg: '#0b1d4d', ink: '#ffffff', soft: '#c7d2ec', card: '#12296a', cardLine: '#f0c04f',
      line: '#d9a034', lineW: 1.8, title: '#f0c04f', accent: '#f0c04f', curve: false
    },
    modern: {
      font: "'Segoe UI', Arial, sans-serif", bg: '#ffffff', ink: '#1f2937', soft: '#6b7280', card: '#ffffff',
      cardLine: '#cbd5e1', line: '#94a3b8', lineW: 1.6, title: '#0f172a', accent: '#2563eb', curve: false,
      // Having `gens` is what makes a style colour its cards by generation.
      gens: ['#2563eb', '#059669', '#d97706', '#db2777', '#7c3aed', '#0891b2', '#65a30d']
    }
  };

  var NO_NAME = 'ללא שם';
  var GAP_X = 22, GAP_Y = 54, SPINE = 20;
  var ROW_LIMITS = [0, 10, 8, 6, 5, 4, 3, 2];   // 0: every family in one row

  // The texts of numbers are kept once made: a drawing repeats its numbers (a generation's cards
  // share their top, most cards one of a few widths, every redraw the same places), and a new text
  // for every use was much of the garbage that a large drawing left behind. Each table is emptied
  // when it grows past a bound, so a long session cannot fill the memory with them.
  var NUMBER_TEXTS_MAX = 100000;
  var numberTexts = new Map(), tenthTexts = new Map();

  // Default number form: the shortest text that reads back as the same value.
  function num(v) {
    var s = numberTexts.get(v);
    if (s === undefined) {
      if (numberTexts.size >= NUMBER_TEXTS_MAX) numberTexts.clear();
      s = String(v);
      numberTexts.set(v, s);
    }
    return s;
  }

  // Translations, baselines and connector points carry exactly one decimal, half away from zero.
  // toFixed rounds the exact binary value and breaks ties away from zero, as wanted. Away from a
  // tie, the nearest count of tenths says the same and its text is kept; near one, the product
  // v x 10 may have been rounded across it, and toFixed decides.
  function one(v) {
    var k = v * 10, n = Math.floor(k + 0.5), past = k + 0.5 - n;
    if (n >= 0 && n < 1e9 && past > 1e-6 && past < 1 - 1e-6) {
      var s = tenthTexts.get(n);
      if (s === undefined) {
        if (tenthTexts.size >= NUMBER_TEXTS_MAX) tenthTexts.clear();
        s = (n - n % 10) / 10 + '.' + n % 10;
        tenthTexts.set(n, s);
      }
      return s;
    }
    var fixed = v.toFixed(1);
    return fixed === '-0.0' ? '0.0' : fixed;
  }

  // Characters that XML 1.0 forbids would make the whole drawing unreadable as an image or
  // a print page, so they are dropped along with the escaping.
  // Half of a surrogate pair without its other half is no character either.
  var XML_BAD = new RegExp('[\\u0000-\\u0008\\u000B\\u000C\\u000E-\\u001F\\uFFFE\\uFFFF]|' +
    '[\\uD800-\\uDBFF](?![\\uDC00-\\uDFFF])|(?<![\\uD800-\\uDBFF])[\\uDC00-\\uDFFF]', 'g');
  // Every character that either escaping or dropping could touch, without the pattern's look-arounds:
  // most texts hold none, and this is all they are put through.
  var ESC_ANY = /[&<>"\u0000-\u001F\uD800-\uDFFF\uFFFE\uFFFF]/;
  // Short texts that needed it, escaped: a redraw escapes the same dates and names again (Hebrew
  // dates hold a quotation mark), and each time made five texts of garbage. A long text (a photo)
  // is escaped anew rather than kept twice.
  var escapedTexts = new Map(), ESCAPED_KEPT_LENGTH = 200;
  function esc(s) {
    if (s == null) return '';
    s = String(s);
    if (!ESC_ANY.test(s)) return s;
    if (s.length > ESCAPED_KEPT_LENGTH) return escaped(s);
    var e = escapedTexts.get(s);
    if (e === undefined) {
      if (escapedTexts.size >= NUMBER_TEXTS_MAX) escapedTexts.clear();
      escapedTexts.set(s, e = escaped(s));
    }
    return e;
  }

  function escaped(s) {
    return s.replace(XML_BAD, '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  }

  // --- Texts that join Hebrew words with names, titles and numbers.

  // Letters of the scripts written left to right. A text holding one is set apart (first strong
  // isolate ... pop directional isolate) inside the drawing's and the page's right-to-left lines,
  // so a Latin name cannot carry a neighbouring "ו", count or quotation mark over to its own side.
  // A text in Hebrew alone is left as it is, character for character.
  var LTR_LETTER = /[A-Za-z\u00C0-\u024F\u0370-\u03FF\u0400-\u04FF]/;
  function isolate(s) {
    s = s == null ? '' : String(s);
    return LTR_LETTER.test(s) ? '\u2068' + s + '\u2069' : s;
  }

  // "ו" before a name, as Hebrew writes it before a foreign word: "ו-Mary".
  function andName(s) {
    return LTR_LETTER.test(s) ? 'ו-' + isolate(s) : 'ו' + s;
  }

  // Counts as Hebrew says them: one is written as a word, after the noun.
  function peopleText(n) {
    return n === 1 ? 'נפש אחת' : n + ' נפשות';
  }

  function gensText(n) {
    return n === 1 ? 'דור אחד' : n + ' דורות';
  }

  function full(p, and) {
    var s = textOf(p.name) || NO_NAME;
    var honor = textOf(p.honor);
    s = and ? andName(s) : isolate(s);
    return honor ? s + ' ' + honor : s;
  }

  // A photo is a picture carried inside the document. Any other source (an address on the web,
  // a file path) would make the page fetch it when a relative's file is opened, so it is not drawn.
  var PICTURE = /^data:image\//i;
  function photoOf(p) {
    var s = textOf(p.photo);
    return PICTURE.test(s) ? s : '';
  }

  // How a kind of row is written in a style: its size, weight, colour and slant, with the
  // attributes that say so in the markup, made once. Every row of that kind and style shares it.
  function rowStyle(size, bold, color, italic) {
    return {
      size: size, bold: bold, color: color, italic: italic,
      attrs: rowAttrs(size, bold, color, italic),
      upright: rowAttrs(size, bold, color, false)   // where no row is slanted: a list box's entries
    };
  }

  // A row's attributes after its baseline.
  function rowAttrs(size, bold, color, italic) {
    return '" font-size="' + num(size) + '"' + (bold ? ' font-weight="700"' : '') + (italic ? ' font-style="italic"' : '') +
      ' fill="' + color + '" text-anchor="middle" direction="rtl"';
  }

  // The kinds of row of each style, made when the style is first drawn.
  var rowStyles = new Map();
  function rowStylesOf(th) {
    var kinds = rowStyles.get(th);
    if (!kinds) {
      kinds = {
        name: rowStyle(17, true, th.ink, false),
        spouse: rowStyle(14.5, false, th.soft, false),
        dates: rowStyle(11.5, false, th.soft, false),
        note: rowStyle(11.5, false, th.soft, true)
      };
      rowStyles.set(th, kinds);
    }
    return kinds;
  }

  // A row of a card: its text, measured in its kind's size and weight.
  function row(s, style, th) {
    return { s: s, w: textW(s, style.size, style.bold, th.font), style: style };
  }

  // The photos of a card without any, shared by all of them.
  var NO_PHOTOS = Object.freeze([]);

  var rowsMade = [];

  // The card of one person, looked up by id.
  function card(t, id, th, opt) {
    var w = familyWalk(t, null, false), p = personOf(t, id);
    meet(w, p, 0);
    return cardOf(w, id, p, th, opt);
  }

  // The card of family member p, whom walk w met last: their unions are the walk's, looked up
  // once for the card and the claim of their children alike.
  function cardOf(w, id, p, th, opt) {
    // The rows are gathered in one list that serves every card (emptying it would give away its
    // room), and the card keeps a copy made to their number.
    var kinds = rowStylesOf(th), rows = rowsMade, n = 0, photos = NO_PHOTOS, spousePhotos = null, i, s, photo;
    rows[n++] = row(full(p), kinds.name, th);
    if (opt.spouses || opt.photos) {
      for (i = 0; i < w.n; i++) {
        s = spouseRecord(w, w.us[i]);
        if (!s) continue;
        if (opt.spouses && (textOf(s.name) || textOf(s.honor))) rows[n++] = row(full(s, true), kinds.spouse, th);
        photo = opt.photos ? photoOf(s) : '';
        if (photo) (spousePhotos || (spousePhotos = [])).push(photo);
      }
    }
    if (opt.dates && textOf(p.dates)) rows[n++] = row(textOf(p.dates), kinds.dates, th);
    if (opt.notes && textOf(p.note)) rows[n++] = row(textOf(p.note), kinds.note, th);
    if (opt.photos) {
      // The person's own photo first, then their spouses' in the order of the unions.
      photo = photoOf(p);
      if (photo) photos = spousePhotos ? [photo].concat(spousePhotos) : [photo];
      else if (spousePhotos) photos = spousePhotos;
    }
    rows = rowsMade.slice(0, n);
    var widest = 0, h = 14;
    for (i = 0; i < rows.length; i++) {
      if (rows[i].w > widest) widest = rows[i].w;
      h += rows[i].style.size * 1.32;
    }
    if (photos.length) h += 52;
    var cw = Math.min(Math.max(widest + 26, 104, photos.length * 52 + 16), 240);
    // lh, an entry's height in a list box, and clip, the photos' clip id, are set by their users.
    return { id: id, rows: rows, photos: photos, w: cw, h: h, lh: 0, clip: '' };
  }

  function outline(th, gen) {
    return th.gens ? th.gens[gen % th.gens.length] : th.cardLine;
  }

  // The drawing is written as one text that each write* function takes, adds to and gives back:
  // added to at its end only, it stays a chain of pieces that the engine flattens once, when the
  // text is used, where a list of pieces joined at the end took several times as long. The *SVG
  // functions give one piece's text alone.

  // The opening of a row's text element, kept by its attributes and place (a list box's rows
  // stand at a few places, a card's at a few more), after the end of the row before if any.
  var rowOpenings = [new TextTable(), new TextTable()];
  function rowOpening(r, x, y, maxW, italic, after) {
    var attrs = italic ? r.style.attrs : r.style.upright, openings = rowOpenings[after ? 1 : 0];
    // A row wider than the room is squeezed in rather than spilling over the frame.
    if (r.w > maxW) {
      return (after ? '</text>' : '') + '<text x="' + num(x) + '" y="' + one(y) + attrs + ' textLength="' + num(maxW) +
        '" lengthAdjust="spacingAndGlyphs">';
    }
    return openings.get(attrs, x, y) ||
      openings.set(attrs, x, y, (after ? '</text>' : '') + '<text x="' + num(x) + '" y="' + one(y) + attrs + '>');
  }

  // The rows of a card or list entry, centred on x, within maxW, from cur down: each baseline
  // lead times its size below the end of the row before, which ends gap times its size below
  // that. Closes the card's group too.
  function writeRows(o, rows, x, cur, maxW, italic, lead, gap) {
    for (var i = 0; i < rows.length; i++) {
      var r = rows[i];
      cur += r.style.size * lead;
      o += rowOpening(r, x, cur, maxW, italic, i > 0);
      o += esc(r.s);
      cur += r.style.size * gap;
    }
    o += rows.length ? '</text></g>' : '</g>';
    return o;
  }

  // Clip ids given out in the drawing being made. Ids from a file may differ only in characters
  // an id cannot hold ("a-1", "a1"), and "a1" with photo 10 would meet "a11" with photo 0; so the
  // photo's number follows a "-", which no cleaned id holds, and a cleaned id met before gets a
  // ".", which none holds either, and a number of its own.
  var clipsUsed = new Set();
  function clipBase(id) {
    var base = 'ph' + String(id).replace(/[^A-Za-z0-9_]/g, ''), unique = base;
    for (var k = 2; clipsUsed.has(unique); k++) unique = base + '.' + k;
    clipsUsed.add(unique);
    return unique;
  }

  function writePhotos(o, c, line) {
    // A drawing made in pieces gave each card its clip id beforehand, in the order of the whole.
    var n = c.photos.length, start = (c.w - (n * 50 - 6)) / 2, clip = c.clip || clipBase(c.id);
    for (var i = 0; i < n; i++) {
      var cx = start + i * 50 + 22, cid = clip + '-' + i;
      o += '<clipPath id="' + cid + '"><circle cx="' + num(cx) + '" cy="30" r="22"/></clipPath>' +
        '<image href="' + esc(c.photos[i]) + '" x="' + num(cx - 22) + '" y="8" width="44" height="44"' +
        ' preserveAspectRatio="xMidYMid slice" clip-path="url(#' + cid + ')"/>' +
        '<circle cx="' + num(cx) + '" cy="30" r="22" fill="none" stroke="' + line + '" stroke-width="1.5"/>';
    }
    return o;
  }

  // The frame's attributes after its height, made once for each outline colour of a style.
  var frameAttrText = new Map();
  function frameAttrs(th, line) {
    var f = frameAttrText.get(line), width = th.gens ? '2' : '1.6';
    if (!f || f.card !== th.card || f.width !== width) {
      f = { card: th.card, width: width, text: '" rx="12" fill="' + th.card + '" stroke="' + line + '" stroke-width="' +
        width + '"/>' };
      frameAttrText.set(line, f);
    }
    return f.text;
  }

  function cardSVG(c, x, y, th, gen) {
    return writeCard('', c, x, y, th, gen);
  }

  // A card's markup from the end of its place to its first row: its shadow, frame and the
  // style's marks, the same for every card of one size and outline colour.
  var cardFrames = new Map();   // style -> its frames by outline, width and height
  function cardFrame(c, th, line) {
    var frames = cardFrames.get(th);
    if (!frames) cardFrames.set(th, frames = new TextTable());
    return frames.get(line, c.w, c.h) || frames.set(line, c.w, c.h, cardFrameText(c, th, line));
  }

  function cardFrameText(c, th, line) {
    var w = num(c.w), h = num(c.h), o = ')">';
    if (th === THEMES.scroll) {
      o += '<rect x="2" y="3" width="' + w + '" height="' + h + '" rx="12" fill="#6b4318" opacity=".18"/>';
    }
    o += '<rect class="box" x="0" y="0" width="' + w + '" height="' + h + frameAttrs(th, line);
    if (th === THEMES.royal) {
      o += '<rect x="4" y="4" width="' + num(c.w - 8) + '" height="' + num(c.h - 8) +
        '" rx="9" fill="none" stroke="' + line + '" stroke-opacity=".35"/>';
    }
    if (th.gens) o += '<rect x="0" y="0" width="' + w + '" height="5" rx="2.5" fill="' + line + '"/>';
    return o;
  }

  function writeCard(o, c, x, y, th, gen) {
    var line = outline(th, gen);
    o += '<g class="card" data-id="' + esc(c.id) + '" transform="translate(' + one(x) + ',' + one(y);
    o += cardFrame(c, th, line);
    if (c.photos.length) o = writePhotos(o, c, line);
    // 12 above the first row, 52 for the photos, size x 1.32 per row: the height the card counted.
    return writeRows(o, c.rows, c.w / 2, 8 + (c.photos.length ? 52 : 0) + 4, c.w - 16, true, 1.1, 0.22);
  }

  // The options of a list box's entries, made again only when the drawing's options differ.
  var listOptions = null;

  function listBox(t, ids, th, opt) {
    var recs = [];
    for (var i = 0; i < ids.length; i++) recs.push(personOf(t, ids[i]));
    return listBoxOf(familyWalk(t, null, false), ids, recs, ids.length, 0, th, opt);
  }

  // The list box of the first count of ids, of generation gen, whose records are recs; walk w
  // meets each of them.
  function listBoxOf(w, ids, recs, count, gen, th, opt) {
    if (!listOptions || listOptions.spouses !== opt.spouses || listOptions.dates !== opt.dates) {
      listOptions = { spouses: opt.spouses, dates: opt.dates };
    }
    var o = listOptions, cards = new Array(count), lw = 110, h = 10;
    for (var i = 0; i < count; i++) {
      meet(w, recs[i], gen);
      var c = cardOf(w, ids[i], recs[i], th, o), lh = 0;
      for (var j = 0; j < c.rows.length; j++) lh += c.rows[j].style.size * 1.25;
      c.lh = lh + 8;
      if (c.w > lw) lw = c.w;
      h += c.lh;
      cards[i] = c;
    }
    return { list: true, ids: ids.slice(0, count), cards: cards, w: lw, h: h + 4 };
  }

  function listSVG(L, x, y, th, gen) {
    return writeList('', L, x, y, th, gen);
  }

  // A list box's markup from the end of its place to its first entry.
  var listFrames = new Map();   // style -> its frames by outline, width and height
  function listFrame(L, th, line) {
    var frames = listFrames.get(th);
    if (!frames) listFrames.set(th, frames = new TextTable());
    var text = frames.get(line, L.w, L.h);
    if (text) return text;
    var w = num(L.w);
    text = ')"><rect x="0" y="0" width="' + w + '" height="' + num(L.h) + '" rx="12" fill="' + th.card +
      '" stroke="' + line + '" stroke-width="1.6"/>';
    if (th.gens) text += '<rect x="0" y="0" width="' + w + '" height="5" rx="2.5" fill="' + line + '"/>';
    return frames.set(line, L.w, L.h, text);
  }

  // The rule above an entry that starts cur down a list box lw wide, and the start of the entry.
  var listRules = new TextTable();
  function listRule(lw, cur, line) {
    return listRules.get(line, lw, cur) || listRules.set(line, lw, cur, '<line x1="12" y1="' + num(cur - 2) +
      '" x2="' + num(lw - 12) + '" y2="' + num(cur - 2) + '" stroke="' + line + '" stroke-opacity=".3"/>' +
      ENTRY_START);
  }

  var ENTRY_START = '<g class="card" data-id="';

  // The end of an entry's opening tag and the box that outlines it when selected.
  var entryBoxes = new TextTable();
  function entryBox(lw, cur, lh) {
    return entryBoxes.get(lw, cur, lh) || entryBoxes.set(lw, cur, lh, '"><rect x="4" y="' + num(cur - 3) +
      '" width="' + num(lw - 8) + '" height="' + num(lh) + '" rx="7" fill="transparent" class="box"/>');
  }

  function writeList(o, L, x, y, th, gen) {
    var line = outline(th, gen);
    o += '<g transform="translate(' + one(x) + ',' + one(y);
    o += listFrame(L, th, line);
    var cur = 8;
    for (var i = 0; i < L.cards.length; i++) {
      var c = L.cards[i];
      o += i ? listRule(L.w, cur, line) : ENTRY_START;
      o += esc(c.id);
      o += entryBox(L.w, cur, c.lh);
      o = writeRows(o, c.rows, L.w / 2, cur, L.w - 16, false, 1.05, 0.2);
      cur += c.lh;
    }
    o += '</g>';
    return o;
  }
