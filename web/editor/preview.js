  // --- The preview: the drawing in a stage that zooms and pans.

  var ZOOM_MIN = 0.05;
  var ZOOM_MAX = 4;
  var FIT_MAX = 1.4;
  var DRAG_THRESHOLD = 4;

  var gesture = null;   // the pointer press under way: start point, start pan, pressed element, moved

  // The stage's inner size, read before a redraw changes the page and whenever the stage resizes.
  var stageBox = { w: 0, h: 0 };

  function measureStage() {
    var stage = $('stage');
    stageBox.w = stage.clientWidth;
    stageBox.h = stage.clientHeight;
  }

  // With `changed`, the ids of the people whose texts alone changed since the last drawing, the
  // drawing is made from the last one when their cards keep their sizes.
  // `opening`: the tree was just opened, or fitted anew in a new style or layout, and a large family
  // seen from afar may be drawn first from estimated widths (see openingScene). A drawing on
  // estimates is never made again from itself.
  function drawPreview(fit, changed, opening) {
    var extra = { credit: CREDIT, date: S.today };
    if (!opening && measureWidthsOut()) changed = null;
    var out = opening ? openingScene(extra) : FT.scene(S.tree, extra, changed && shown.scene, changed);
    var canvas = $('canvas');
    var hadFocus = canvas.contains(document.activeElement);
    canvas.style.width = out.w + 'px';
    canvas.style.height = out.h + 'px';
    S.w = out.w;
    S.h = out.h;
    // The first people of an empty tree are shown whole, as a tree is on opening.
    var empty = !own(S.tree.people, S.tree.root);
    var filled = !empty && !$('emptyHint').hidden;
    $('emptyHint').hidden = !empty;
    // The view is settled before the drawing goes in, so that only what it shows is put in.
    if (fit || filled) setView(fitted());
    // The drawing is the only markup the page inserts; the tree library escapes every text in it.
    showScene(out);
    markWidths(out);
    applyView();
    markSel(false);
    // A card that had the focus is drawn anew; the focus stays on the selection.
    if (hadFocus) focusCard();
  }

  function cardsOf(id) {
    return id !== '' ? $('canvas').querySelectorAll('.card[data-id="' + CSS.escape(id) + '"]') : [];
  }

  // The selected card is the drawing's one stop for Tab; the others are reached with the arrows.
  function markSel(centre) {
    var id = selectedCard();
    refreshShown(true);   // the selected card is put in wherever it stands, and marked
    if (centre && cardsOf(id).length) centreOn(id);
  }

  function markCards() {
    var id = selectedCard();
    var canvas = $('canvas');
    // Only the marked cards and the selected one are touched, not every card of a large family.
    canvas.querySelectorAll('.card.sel').forEach(function (card) { card.classList.remove('sel'); });
    canvas.querySelectorAll('.card[tabindex]').forEach(function (card) {
      card.removeAttribute('tabindex');
      card.removeAttribute('role');
    });
    var marks = cardsOf(id);
    for (var i = 0; i < marks.length; i++) marks[i].classList.add('sel');
    if (!marks.length) return;
    var card = marks[marks.length - 1];
    card.setAttribute('tabindex', '0');
    // Its name for a screen reader is its own text: the name, honour, spouses and dates it shows.
    card.setAttribute('role', 'button');
  }

  // --- The drawing by keyboard: the arrows move the selection across the cards as they are drawn.

  // From the layout: a card off screen is not in the page, but the arrows may lead to it.
  function centreOf(id) {
    var r = cardRect(id);
    return r && { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }

  // Up and down go to the parent or the first child, whichever is drawn that way (a tree with a
  // trunk grows upwards); across, and in a generation drawn as a list, to the nearest sibling.
  function cardByKey(id, key) {
    var t = S.tree;
    var from = centreOf(id);
    if (!from) return '';
    var pu = FT.parentUnion(t, id);
    var parent = pu ? t.unions[pu].a : '';
    var siblings = parent ? FT.kidsOf(t, parent).filter(function (k) { return k !== id; }) : [];
    var vertical = key === 'ArrowUp' || key === 'ArrowDown';
    var sign = key === 'ArrowUp' || key === 'ArrowLeft' ? -1 : 1;
    function ahead(other) {
      var at = centreOf(other);
      if (!at) return Infinity;
      var along = vertical ? at.y - from.y : at.x - from.x;
      var across = vertical ? at.x - from.x : at.y - from.y;
      return along * sign > 1 ? Math.abs(along) + 2 * Math.abs(across) : Infinity;
    }
    function nearest(ids) {
      var best = '';
      var bestCost = Infinity;
      ids.forEach(function (other) {
        var cost = ahead(other);
        if (cost < bestCost) { best = other; bestCost = cost; }
      });
      return best;
    }
    // Across a generation drawn as a list, the sibling before or after in the family's order.
    if (!vertical) return nearest(siblings) || siblingInOrder(t, parent, id, sign);
    var kin = [parent, FT.kidsOf(t, id)[0] || ''].filter(Boolean);
    return nearest(kin) || nearest(siblings);
  }

  // Left is onwards in a right-to-left family, right is back.
  function siblingInOrder(t, parent, id, sign) {
    var all = parent ? FT.kidsOf(t, parent) : [];
    var at = all.indexOf(id);
    return at < 0 ? '' : all[at - sign] || '';
  }

  function focusCard() {
    var card = $('canvas').querySelector('.card[tabindex="0"]');
    if (card) card.focus({ preventScroll: true });
  }

  function cardKey(e) {
    var card = e.target.closest && e.target.closest('.card');
    if (!card || !S.tree || e.altKey || e.ctrlKey || e.metaKey) return;
    var id = card.getAttribute('data-id');
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      var name = $('det').querySelector('[data-f="name"]');
      if (name) name.focus();
    } else if (/^Arrow/.test(e.key)) {
      e.preventDefault();
      var next = cardByKey(id, e.key);
      if (!next) return;
      select(next, true);
      focusCard();
    }
  }

  // A name is drawn 17 units high; below 12 screen pixels it cannot be read, and a person shown is
  // brought to 15.
  var NAME_UNITS = 17;
  var READABLE_PX = 12;
  var SHOWN_PX = 15;

  // Pans a card that is near or past the stage's edges to the stage's centre; one well inside stays.
  // A card too small to read is first zoomed to a readable size about its centre.
  function centreOn(id) {
    var s = $('stage').getBoundingClientRect();
    if (S.zoom * NAME_UNITS < READABLE_PX) {
      var before = cardRect(id);
      zoomAt(SHOWN_PX / NAME_UNITS / S.zoom, before.left + before.width / 2 - s.left, before.top + before.height / 2 - s.top);
    }
    var c = cardRect(id);
    var inside = c.left >= s.left + 20 && c.right <= s.right - 20 && c.top >= s.top + 20 && c.bottom <= s.bottom - 60;
    if (inside) return;
    S.panX += (s.left + s.width / 2) - (c.left + c.width / 2);
    S.panY += (s.top + s.height / 2) - (c.top + c.height / 2);
    applyView();
  }

  // The selected person's card brought into view, readable.
  function showSelected() {
    markSel(true);
  }

  // Zooms about the selected card while it is in the stage, else about the stage's centre.
  function zoomStep(factor) {
    var stage = $('stage');
    var s = stage.getBoundingClientRect();
    var c = cardRect(selectedCard());
    if (c && c.right > s.left && c.left < s.right && c.bottom > s.top && c.top < s.bottom) {
      zoomAt(factor, c.left + c.width / 2 - s.left, c.top + c.height / 2 - s.top);
    } else {
      zoomAt(factor, stageBox.w / 2, stageBox.h / 2);
    }
  }

  // Frames the selected person with their parents and children, as large as the stage allows.
  function frameFamily() {
    if (!S.tree) return;
    var id = selectedMember();
    var pu = FT.parentUnion(S.tree, id);
    var ids = [id].concat(pu ? [S.tree.unions[pu].a] : [], FT.kidsOf(S.tree, id));
    var s = $('stage').getBoundingClientRect();
    var box = null;
    ids.forEach(function (one) {
      var r = cardRect(one);
      if (!r) return;
      box = box ? { l: Math.min(box.l, r.left), t: Math.min(box.t, r.top), r: Math.max(box.r, r.right), b: Math.max(box.b, r.bottom) }
        : { l: r.left, t: r.top, r: r.right, b: r.bottom };
    });
    if (!box) return;
    // The box in drawing units, from its place on screen.
    var x0 = (box.l - s.left - S.panX) / S.zoom;
    var y0 = (box.t - s.top - S.panY) / S.zoom;
    var w = (box.r - box.l) / S.zoom;
    var h = (box.b - box.t) / S.zoom;
    S.zoom = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.min((s.width - 60) / w, (s.height - 110) / h, FIT_MAX)));
    S.panX = (s.width - w * S.zoom) / 2 - x0 * S.zoom;
    S.panY = (s.height - 50 - h * S.zoom) / 2 - y0 * S.zoom;
    applyView();
  }

  // + and - zoom while the focus is not in a field; the focus on a card or a button is fine.
  function zoomKey(e) {
    if (!S.tree || e.ctrlKey || e.metaKey || e.altKey || $('work').hidden || topDialog()) return;
    var t = document.activeElement;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT')) return;
    if (e.key === '+' || e.key === '=') zoomStep(1.25);
    else if (e.key === '-') zoomStep(0.8);
    else return;
    e.preventDefault();
  }

  function applyView() {
    // Close enough to read, names are drawn: from exact widths.
    if (S.zoom >= SHAPES_BELOW_ZOOM) exactWidthsNow('');
    $('canvas').style.transform = 'translate(' + S.panX + 'px,' + S.panY + 'px) scale(' + S.zoom + ')';
    refreshShown(false);
  }

  // The zoom and pan that show the whole drawing, or null before there is one.
  function fitted() {
    var W = stageBox.w;
    var H = stageBox.h;
    if (!S.w || !S.h) return null;
    var zoom = Math.min((W - 40) / S.w, (H - 70) / S.h, FIT_MAX);
    return { zoom: zoom, panX: (W - S.w * zoom) / 2, panY: Math.max((H - 50 - S.h * zoom) / 2, 16) };
  }

  function setView(v) {
    if (!v) return;
    S.zoom = v.zoom;
    S.panX = v.panX;
    S.panY = v.panY;
  }

  function fitView() {
    var v = fitted();
    if (!v) return;
    setView(v);
    applyView();
  }

  // A family wider than the stage shows at 0.05 is fitted smaller: zooming out goes down to its fit,
  // and zooming in from there goes in by the step asked, not at once to 0.05.
  function zoomFloor() {
    var f = fitted();
    return f ? Math.min(ZOOM_MIN, f.zoom) : ZOOM_MIN;
  }

  function zoomAt(factor, x, y) {
    var next = Math.min(ZOOM_MAX, Math.max(zoomFloor(), S.zoom * factor));
    var used = next / S.zoom;
    S.panX = x - (x - S.panX) * used;
    S.panY = y - (y - S.panY) * used;
    S.zoom = next;
    applyView();
  }

  function stagePoint(e) {
    var r = $('stage').getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  }

  function pressStage(e) {
    if (e.button !== 0 || e.target.closest('.zoom, .emptyhint')) return;
    gesture = { x: e.clientX, y: e.clientY, panX: S.panX, panY: S.panY, target: e.target, moved: false };
    $('stage').setPointerCapture(e.pointerId);
  }

  function moveStage(e) {
    if (!gesture) return;
    var dx = e.clientX - gesture.x;
    var dy = e.clientY - gesture.y;
    if (!gesture.moved && Math.abs(dx) + Math.abs(dy) > DRAG_THRESHOLD) {
      gesture.moved = true;
      $('stage').classList.add('drag');
    }
    if (gesture.moved) {
      S.panX = gesture.panX + dx;
      S.panY = gesture.panY + dy;
      applyView();
    }
  }

  function releaseStage() {
    if (!gesture) return;
    $('stage').classList.remove('drag');
    var card = !gesture.moved && gesture.target.closest ? gesture.target.closest('.card') : null;
    // From afar the cards are shapes without a card of their own in the page: found by the layout.
    var id = card ? card.getAttribute('data-id') : !gesture.moved && shown.far ? cardAt(gesture.x, gesture.y) : '';
    gesture = null;
    if (id && S.tree) select(id, false);
  }

  function pickStyle(value) {
    longStep(lastDrawMs > SLOW_DRAW_MS, 'מחליפים עיצוב…', function () {
      change(function (t) { t.style = value; }, { fit: true });
    });
    S.prefs.style = value;
    call('/api/prefs', { last: S.tree.id, prefs: S.prefs }).catch(function () {});
  }

  // The fan of a large family takes several times as long to draw as its tree.
  function pickLayout(value) {
    var slow = lastDrawMs * (value === 'fan' ? 4 : 1) > SLOW_DRAW_MS;
    longStep(slow, value === 'fan' ? 'מציירים חצי עיגול…' : 'מציירים את העץ…', function () {
      change(function (t) { t.layout = value; }, { fit: true });
    });
  }

  function bindPreview() {
    var stage = $('stage');
    $('zIn').addEventListener('click', function () { zoomStep(1.25); });
    $('zOut').addEventListener('click', function () { zoomStep(0.8); });
    $('zFit').addEventListener('click', fitView);
    $('zFamily').addEventListener('click', frameFamily);
    document.addEventListener('keydown', zoomKey);
    stage.addEventListener('wheel', function (e) {
      e.preventDefault();
      var p = stagePoint(e);
      zoomAt(e.deltaY < 0 ? 1.12 : 0.9, p.x, p.y);
    }, { passive: false });
    stage.addEventListener('pointerdown', pressStage);
    $('canvas').addEventListener('keydown', cardKey);
    stage.addEventListener('pointermove', moveStage);
    stage.addEventListener('pointerup', releaseStage);
    stage.addEventListener('pointercancel', function () {
      gesture = null;
      stage.classList.remove('drag');
    });
    window.addEventListener('resize', function () {
      measureStage();
      if (S.tree) fitView();
    });
    new ResizeObserver(function () {
      measureStage();
      if (S.tree) refreshShown(false);
    }).observe(stage);
    document.querySelectorAll('#styleChips [data-v]').forEach(function (chip) {
      chip.addEventListener('click', function () { if (S.tree) pickStyle(chip.dataset.v); });
    });
    document.querySelectorAll('#layoutChips [data-v]').forEach(function (chip) {
      chip.addEventListener('click', function () { if (S.tree) pickLayout(chip.dataset.v); });
    });
    document.querySelectorAll('#opts [data-o]').forEach(function (box) {
      box.addEventListener('change', function () {
        if (!S.tree) return;
        var on = box.checked;
        longStep(lastDrawMs > SLOW_DRAW_MS, 'מציירים את העץ…', function () {
          change(function (t) { t.show[box.dataset.o] = on; }, { fit: false });
        });
      });
    });
  }
