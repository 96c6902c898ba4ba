  // --- The preview: the drawing in a stage that zooms and pans.

  var ZOOM_MIN = 0.05;
  var ZOOM_MAX = 4;
  var FIT_MAX = 1.4;
  var DRAG_THRESHOLD = 4;

  var gesture = null;   // the pointer press under way: start point, start pan, pressed element, moved

  function drawPreview(fit) {
    var out = FT.render(S.tree, { credit: CREDIT, date: S.today });
    var canvas = $('canvas');
    // The drawing is the only markup the page inserts; the tree library escapes every text in it.
    canvas.innerHTML = out.svg;
    canvas.style.width = out.w + 'px';
    canvas.style.height = out.h + 'px';
    S.w = out.w;
    S.h = out.h;
    // The first people of an empty tree are shown whole, as a tree is on opening.
    var empty = !own(S.tree.people, S.tree.root);
    var filled = !empty && !$('emptyHint').hidden;
    $('emptyHint').hidden = !empty;
    if (fit || filled) fitView();
    else applyView();
    markSel(false);
  }

  function markSel(centre) {
    var id = S.tree ? FT.spouseOf(S.tree, S.sel) || S.sel : '';
    var canvas = $('canvas');
    // Only the marked cards and the selected one are touched, not every card of a large family.
    canvas.querySelectorAll('.card.sel').forEach(function (card) { card.classList.remove('sel'); });
    var marks = id !== '' ? canvas.querySelectorAll('.card[data-id="' + CSS.escape(id) + '"]') : [];
    for (var i = 0; i < marks.length; i++) marks[i].classList.add('sel');
    if (centre && marks.length) centreOn(marks[marks.length - 1]);
  }

  // Pans a card that is near or past the stage's edges to the stage's centre; one well inside stays.
  function centreOn(card) {
    var c = card.getBoundingClientRect();
    var s = $('stage').getBoundingClientRect();
    var inside = c.left >= s.left + 20 && c.right <= s.right - 20 && c.top >= s.top + 20 && c.bottom <= s.bottom - 60;
    if (inside) return;
    S.panX += (s.left + s.width / 2) - (c.left + c.width / 2);
    S.panY += (s.top + s.height / 2) - (c.top + c.height / 2);
    applyView();
  }

  function applyView() {
    $('canvas').style.transform = 'translate(' + S.panX + 'px,' + S.panY + 'px) scale(' + S.zoom + ')';
  }

  function fitView() {
    var stage = $('stage');
    var W = stage.clientWidth;
    var H = stage.clientHeight;
    if (!S.w || !S.h) return;
    S.zoom = Math.min((W - 40) / S.w, (H - 70) / S.h, FIT_MAX);
    S.panX = (W - S.w * S.zoom) / 2;
    S.panY = Math.max((H - 50 - S.h * S.zoom) / 2, 16);
    applyView();
  }

  function zoomAt(factor, x, y) {
    var next = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, S.zoom * factor));
    var used = next / S.zoom;
    S.panX = x - (x - S.panX) * used;
    S.panY = y - (y - S.panY) * used;
    S.zoom = next;
    applyView();
  }

  function zoomAtCentre(factor) {
    var stage = $('stage');
    zoomAt(factor, stage.clientWidth / 2, stage.clientHeight / 2);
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
    gesture = null;
    if (card && S.tree) select(card.getAttribute('data-id'), false);
  }

  function pickStyle(value) {
    change(function (t) { t.style = value; });
    S.prefs.style = value;
    call('/api/prefs', { last: S.tree.id, prefs: S.prefs }).catch(function () {});
    fitView();
  }

  function pickLayout(value) {
    change(function (t) { t.layout = value; });
    fitView();
  }

  function bindPreview() {
    var stage = $('stage');
    $('zIn').addEventListener('click', function () { zoomAtCentre(1.25); });
    $('zOut').addEventListener('click', function () { zoomAtCentre(0.8); });
    $('zFit').addEventListener('click', fitView);
    stage.addEventListener('wheel', function (e) {
      e.preventDefault();
      var p = stagePoint(e);
      zoomAt(e.deltaY < 0 ? 1.12 : 0.9, p.x, p.y);
    }, { passive: false });
    stage.addEventListener('pointerdown', pressStage);
    stage.addEventListener('pointermove', moveStage);
    stage.addEventListener('pointerup', releaseStage);
    stage.addEventListener('pointercancel', function () {
      gesture = null;
      stage.classList.remove('drag');
    });
    window.addEventListener('resize', function () {
      if (S.tree) fitView();
    });
    document.querySelectorAll('#styleChips [data-v]').forEach(function (chip) {
      chip.addEventListener('click', function () { if (S.tree) pickStyle(chip.dataset.v); });
    });
    document.querySelectorAll('#layoutChips [data-v]').forEach(function (chip) {
      chip.addEventListener('click', function () { if (S.tree) pickLayout(chip.dataset.v); });
    });
    document.querySelectorAll('#opts [data-o]').forEach(function (box) {
      box.addEventListener('change', function () {
        if (!S.tree) return;
        change(function (t) { t.show[box.dataset.o] = box.checked; });
      });
    });
  }
