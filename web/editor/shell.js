// The editor: one closure that starts itself once the tree library is loaded. The build joins the
// files of web/editor/ in a fixed order into this one script; this file opens the closure and
// start-up.js closes it.
(function () {
  'use strict';
  var TOKEN = '__TOKEN__';
  var CREDIT = __CREDITJSON__;

  // The one state object the editor's parts share.
  var S = {
    trees: [],
    tree: null,
    sel: '',
    folder: '',
    today: '',
    zoom: 1,
    panX: 0,
    panY: 0,
    undo: [],
    redo: [],
    prefs: {},
    w: undefined,
    h: undefined
  };

  function $(id) {
    return document.getElementById(id);
  }

  // User and host text always goes in as plain text.
  function el(tag, cls, text) {
    var node = document.createElement(tag);
    if (cls) node.className = cls;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function call(path, body, raw) {
    return answerOf(fetch(path, {
      method: 'POST',
      headers: { 'X-Token': TOKEN, 'Content-Type': 'application/json' },
      body: raw ? body : body === undefined || body === null ? '{}' : JSON.stringify(body)
    }));
  }

  // A tree's title as the page shows it: the words for a tree without one when it has none.
  function shownTitle(title) {
    return typeof title === 'string' && title ? title : 'עץ בלי כותרת';
  }

  // The value a reply carries, or a failure that carries the reply's own text: the page's head
  // reads its own answers with it.
  var answerOf = EARLY.answerOf;

  // A name or title in quotation marks inside a Hebrew sentence, set apart so a Latin one keeps its
  // marks around it.
  function quoted(text) {
    return '"' + FT.isolate(text) + '"';
  }

  // --- Toast, busy layer, failures.

  var toastTimer = 0;

  function toast(text, bad, buttons) {
    $('toastText').textContent = text;
    var row = $('toastBtns');
    row.replaceChildren();
    (buttons || []).forEach(function (b) {
      var button = el('button', b.gold ? 'btn btn--gold' : 'btn', b.text);
      button.type = 'button';
      button.addEventListener('click', b.action);
      row.appendChild(button);
    });
    $('toast').classList.toggle('bad', !!bad);
    $('toast').hidden = false;
    liftToast();
    clearTimeout(toastTimer);
    toastTimer = setTimeout(hideToast, buttons ? 15000 : bad ? 10000 : 5000);
  }

  // While the work area shows, a toast stands above the drawing's zoom buttons, which it would
  // otherwise cover for as long as it stays; elsewhere at its own height.
  var TOAST_GAP = 10;
  function liftToast() {
    var toastBox = $('toast'), zoom = $('work').hidden ? null : document.querySelector('#stage .zoom');
    toastBox.style.bottom = '';
    if (!zoom || !zoom.getClientRects().length) return;
    var above = window.innerHeight - zoom.getBoundingClientRect().top + TOAST_GAP;
    if (above > parseFloat(getComputedStyle(toastBox).bottom)) toastBox.style.bottom = above + 'px';
  }

  function hideToast() {
    clearTimeout(toastTimer);
    $('toast').hidden = true;
  }

  function busy(text) {
    $('busyText').textContent = text || '';
    $('busy').hidden = !text;
  }

  // Resolves once the browser has painted what is on the page now (two frames: the next one
  // starts after this one's paint).
  function painted() {
    return new Promise(function (resolve) {
      requestAnimationFrame(function () { requestAnimationFrame(function () { resolve(); }); });
    });
  }

  // Runs `work` once the next frame is painted; in a window that paints no frames (hidden), soon
  // all the same.
  function afterFrame(work) {
    var done = false;
    function once() {
      if (done) return;
      done = true;
      work();
    }
    requestAnimationFrame(function () { setTimeout(once, 0); });
    setTimeout(once, 100);
  }

  // A step the user would wait on: when `slow`, the busy layer says what is happening and is painted
  // before the work holds the page, and goes once it is done. A quick step runs at once.
  function longStep(slow, text, work) {
    if (!slow) {
      work();
      return Promise.resolve();
    }
    busy(text);
    return painted().then(function () {
      try {
        work();
      } finally {
        busy();
      }
    });
  }

  function fail(err) {
    busy();
    toast((err && err.message) || 'משהו השתבש', true);
  }

  // --- Dialogs: the focus moves in when one opens, stays inside while it is open, and goes back
  // to what opened it when it closes, so a keyboard user never works behind a dialog.

  var dialogs = [];   // the open overlays, the top one last, each with what had the focus

  var FOCUSABLE = 'button:not([disabled]), input:not([disabled]):not([type=hidden]), select:not([disabled]), ' +
    'textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

  // A group of radio buttons is one stop, as the browser's own Tab makes it: the chosen one.
  function focusables(box) {
    return Array.prototype.filter.call(box.querySelectorAll(FOCUSABLE), function (node) {
      if (node.closest('[hidden]') || !node.getClientRects().length) return false;
      if (node.type !== 'radio' || node.checked) return true;
      var group = box.querySelectorAll('input[type=radio][name="' + CSS.escape(node.name) + '"]');
      var chosen = Array.prototype.some.call(group, function (r) { return r.checked; });
      return !chosen && group[0] === node;
    });
  }

  function topDialog() {
    return dialogs.length ? dialogs[dialogs.length - 1].overlay : null;
  }

  // `first` is the field or option that takes the focus; by default the first control after the
  // close button.
  function openDialog(overlay, first) {
    if (overlay.hidden) {
      dialogs.push({ overlay: overlay, opener: document.activeElement });
      overlay.hidden = false;
    }
    var inside = focusables(overlay);
    var target = first || inside.find(function (node) { return !node.classList.contains('x'); }) || inside[0];
    if (target) target.focus();
  }

  function closeDialog(overlay) {
    var at = dialogs.findIndex(function (d) { return d.overlay === overlay; });
    overlay.hidden = true;
    if (at < 0) return;
    var opener = dialogs[at].opener;
    dialogs.splice(at, 1);
    if (at < dialogs.length) return;   // a dialog above it keeps the focus
    if (opener && opener.isConnected && opener !== document.body && !opener.closest('[hidden]') &&
        opener.getClientRects().length) {
      opener.focus();
    } else {
      focusHome();
    }
  }

  // Where the focus goes when what opened a dialog is gone (a deleted person's button, say).
  function focusHome() {
    var target = S.tree ? document.querySelector('#canvas .card[tabindex="0"]') || $('outBtn') : $('newEmpty');
    if (target) target.focus({ preventScroll: true });
  }

  // Tab and Shift+Tab go round the top dialog's controls; a field that uses Tab itself (the quick
  // list) has already taken the key.
  function trapTab(e) {
    var overlay = topDialog();
    if (e.key !== 'Tab' || !overlay || e.defaultPrevented) return;
    var inside = focusables(overlay);
    if (!inside.length) return;
    var at = inside.indexOf(document.activeElement);
    var next = at < 0 ? (e.shiftKey ? inside.length - 1 : 0)
      : (at + (e.shiftKey ? -1 : 1) + inside.length) % inside.length;
    e.preventDefault();
    inside[next].focus();
  }

  // --- Questions.

  // Settles the open question; set while the question dialog shows.
  var answerAsk = null;

  // With `no`, the second button is a choice of its own ("no" resolves false) and closing the
  // question without answering resolves null.
  function ask(title, text, yes, field, no) {
    if (answerAsk) answerAsk(false);
    var hasField = field !== undefined && field !== null;
    $('askT').textContent = title;
    $('askP').textContent = text;
    $('askYes').textContent = yes;
    $('askNo').textContent = no || 'ביטול';
    $('askF').hidden = !hasField;
    $('askIn').value = hasField ? String(field) : '';
    // At once, not on a timer: what a fast typist types as the question opens goes into the field.
    openDialog($('ask'), hasField ? $('askIn') : $('askNo'));
    return new Promise(function (resolve) {
      answerAsk = function (yesPressed, dismissed) {
        answerAsk = null;
        var value = $('askIn').value.trim();
        closeDialog($('ask'));
        if (hasField) resolve(yesPressed ? value : null);
        else resolve(no && dismissed ? null : !!yesPressed);
      };
    });
  }

  function bindAsk() {
    $('askYes').addEventListener('click', function () { if (answerAsk) answerAsk(true); });
    $('askNo').addEventListener('click', function () { if (answerAsk) answerAsk(false); });
    $('askX').addEventListener('click', function () { if (answerAsk) answerAsk(false, true); });
    $('askIn').addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && !e.isComposing && answerAsk) {
        e.preventDefault();
        answerAsk(true);
      }
    });
  }

  // Escape closes the top dialog; the question answers "no", and the first-run notice stays until
  // it is accepted.
  function escapeDialog(e) {
    var overlay = topDialog();
    if (e.key !== 'Escape' || !overlay) return;
    e.preventDefault();
    if (overlay === $('ask')) {
      if (answerAsk) answerAsk(false, true);
      else closeDialog(overlay);
    } else if (overlay !== $('about') || !$('aboutX').hidden) {
      closeDialog(overlay);
    }
  }

  function bindDialogs() {
    document.addEventListener('click', function (e) {
      var closer = e.target.closest && e.target.closest('[data-close]');
      if (!closer) return;
      var overlay = closer.closest('.ov');
      if (overlay) closeDialog(overlay);
    });
    document.addEventListener('keydown', escapeDialog);
    document.addEventListener('keydown', trapTab);
    // A click on an open dialog's backdrop leaves the focus inside it.
    document.addEventListener('focusin', function (e) {
      var overlay = topDialog();
      if (overlay && !overlay.contains(e.target) && !$('toast').contains(e.target)) openDialog(overlay);
    });
    $('toastX').addEventListener('click', hideToast);
  }

  // --- About and the first-run notice.

  function openAbout(first) {
    $('aboutX').hidden = !!first;
    $('firstRun').hidden = !first;
    if (first) {
      $('agree').checked = false;
      $('start1').disabled = true;
    }
    openDialog($('about'), first ? $('agree') : $('aboutX'));
  }

  function accept() {
    $('start1').disabled = true;
    call('/api/accept').then(function () {
      closeDialog($('about'));
    }).catch(fail).finally(function () {
      $('start1').disabled = !$('agree').checked;
    });
  }

  function bindAbout() {
    $('aboutBtn').addEventListener('click', function () { openAbout(false); });
    $('aboutX').addEventListener('click', function () { closeDialog($('about')); });
    $('agree').addEventListener('change', function () { $('start1').disabled = !$('agree').checked; });
    $('start1').addEventListener('click', accept);
  }

  // The footer link and the credit line's host name come from the one maker address the host holds.
  function makerAddress() {
    var plain = CREDIT.replace(/[\u2066-\u2069]/g, '');
    return 'https://' + plain.slice(plain.lastIndexOf(' ') + 1) + '/';
  }

  // Whole characters only: a length limit (the browser's own included) never keeps the first half of
  // a surrogate pair, which no save could carry.
  function cut(text, max) {
    text = String(text);
    if (text.length > max) text = text.slice(0, max);
    var last = text.charCodeAt(text.length - 1);
    return last >= 0xd800 && last <= 0xdbff ? text.slice(0, -1) : text;
  }
