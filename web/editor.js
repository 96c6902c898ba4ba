// The editor: one closure that starts itself once the tree library is loaded.
(function () {
  'use strict';
  var TOKEN = '__TOKEN__';
  var CREDIT = __CREDITJSON__;

  function call(path, body) {
    return fetch(path, {
      method: 'POST',
      headers: { 'X-Token': TOKEN, 'Content-Type': 'application/json' },
      body: body === undefined ? '' : JSON.stringify(body)
    }).then(function (res) {
      return res.text().then(function (text) {
        if (!res.ok) throw new Error(text.trim());
        return text ? JSON.parse(text) : null;
      });
    });
  }

  function start() {
    document.getElementById('credit').textContent = CREDIT;
    call('/api/state').then(function (state) {
      document.getElementById('status').textContent = state.today || '';
    }).catch(function (err) {
      document.getElementById('status').textContent = err.message;
    });
    // Keeps the host alive while the window is open.
    setInterval(function () { call('/api/ping').catch(function () {}); }, 10000);
  }

  start();
})();
