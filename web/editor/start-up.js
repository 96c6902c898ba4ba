  // --- Start-up: wiring, the keep-alive ping, the first state.

  var PING_EVERY = 10000;

  function startUp() {
    // Asked first, so the host answers while the page wires itself.
    var state = call('/api/state');
    $('maker').href = makerAddress();
    bindAsk();
    bindDialogs();
    bindAbout();
    bindStart();
    bindDeleted();
    bindEditing();
    bindPanel();
    bindPreview();
    bindSearch();
    bindList();
    bindOutput();
    bindVersions();
    bindTreeMenu();
    bindGedcom();
    bindCalendar();
    setInterval(function () { call('/api/ping').catch(function () {}); }, PING_EVERY);
    state.then(function (state) {
      S.folder = state.folder || '';
      S.today = state.today || '';
      S.prefs = state.prefs && typeof state.prefs === 'object' && !Array.isArray(state.prefs) ? state.prefs : {};
      S.trees = Array.isArray(state.trees) ? state.trees : [];
      var remembered = state.last && S.trees.some(function (h) { return h.id === state.last; });
      if (remembered) openTree(state.last);
      else showStart();
      if (!state.accepted) openAbout(true);
    }).catch(fail);
  }

  startUp();
})();
