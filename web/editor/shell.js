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
    return fetch(path, {
      method: 'POST',
      headers: { 'X-Token': TOKEN, 'Content-Type': 'application/json' },
      body: raw ? body : body === undefined || body === null ? '{}' : JSON.stringify(body)
    }).then(function (res) {
      if (res.ok) return res.json();
      return res.text().then(function (text) {
        throw new Error(text.trim() || 'שגיאה');
      });
    });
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
    clearTimeout(toastTimer);
    toastTimer = setTimeout(hideToast, buttons ? 15000 : bad ? 10000 : 5000);
  }

  function hideToast() {
    clearTimeout(toastTimer);
    $('toast').hidden = true;
  }

  function busy(text) {
    $('busyText').textContent = text || '';
    $('busy').hidden = !text;
  }

  function fail(err) {
    busy();
    toast((err && err.message) || 'משהו השתבש', true);
  }

  // --- Questions.

  // Settles the open question; set while the question dialog shows.
  var answerAsk = null;

  function ask(title, text, yes, field) {
    if (answerAsk) answerAsk(false);
    var hasField = field !== undefined && field !== null;
    $('askT').textContent = title;
    $('askP').textContent = text;
    $('askYes').textContent = yes;
    $('askF').hidden = !hasField;
    $('askIn').value = hasField ? String(field) : '';
    $('ask').hidden = false;
    setTimeout(function () { (hasField ? $('askIn') : $('askNo')).focus(); }, 30);
    return new Promise(function (resolve) {
      answerAsk = function (yesPressed) {
        answerAsk = null;
        $('ask').hidden = true;
        if (hasField) resolve(yesPressed ? $('askIn').value.trim() : null);
        else resolve(!!yesPressed);
      };
    });
  }

  function bindAsk() {
    $('askYes').addEventListener('click', function () { if (answerAsk) answerAsk(true); });
    $('askNo').addEventListener('click', function () { if (answerAsk) answerAsk(false); });
    $('askX').addEventListener('click', function () { if (answerAsk) answerAsk(false); });
    $('askIn').addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && !e.isComposing && answerAsk) {
        e.preventDefault();
        answerAsk(true);
      }
    });
  }

  // --- Dialog plumbing: data-close and the Escape order.

  function bindDialogs() {
    document.addEventListener('click', function (e) {
      var closer = e.target.closest && e.target.closest('[data-close]');
      if (!closer) return;
      var overlay = closer.closest('.ov');
      if (overlay) overlay.hidden = true;
    });
    document.addEventListener('keydown', function (e) {
      if (e.key !== 'Escape') return;
      if (!$('ask').hidden) {
        if (answerAsk) answerAsk(false);
        else $('ask').hidden = true;
      } else if (!$('verDlg').hidden) {
        $('verDlg').hidden = true;
      } else if (!$('famDlg').hidden) {
        $('famDlg').hidden = true;
      } else if (!$('listDlg').hidden) {
        $('listDlg').hidden = true;
      } else if (!$('outDlg').hidden) {
        $('outDlg').hidden = true;
      } else if (!$('about').hidden && !$('aboutX').hidden) {
        $('about').hidden = true;
      } else {
        return;
      }
      e.preventDefault();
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
    $('about').hidden = false;
    setTimeout(function () { (first ? $('agree') : $('aboutX')).focus(); }, 30);
  }

  function accept() {
    $('start1').disabled = true;
    call('/api/accept').then(function () {
      $('about').hidden = true;
    }).catch(fail).finally(function () {
      $('start1').disabled = !$('agree').checked;
    });
  }

  function bindAbout() {
    $('aboutBtn').addEventListener('click', function () { openAbout(false); });
    $('aboutX').addEventListener('click', function () { $('about').hidden = true; });
    $('agree').addEventListener('change', function () { $('start1').disabled = !$('agree').checked; });
    $('start1').addEventListener('click', accept);
  }

  // The footer link and the credit line's host name come from the one maker address the host holds.
  function makerAddress() {
    return 'https://' + CREDIT.slice(CREDIT.lastIndexOf(' ') + 1) + '/';
  }

  // Whole characters only: a length limit (the browser's own included) never keeps the first half of
  // a surrogate pair, which no save could carry.
  function cut(text, max) {
    text = String(text);
    if (text.length > max) text = text.slice(0, max);
    var last = text.charCodeAt(text.length - 1);
    return last >= 0xd800 && last <= 0xdbff ? text.slice(0, -1) : text;
  }
