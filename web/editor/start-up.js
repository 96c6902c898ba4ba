  // --- Start-up: wiring, the keep-alive ping, the first state.

  var PING_EVERY = 10000;

  function startUp() {
    // Asked and read by the page's head while the page was read and wired.
    var state = EARLY.state;
    learnKeptLetters();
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
      if (remembered) {
        // The tree the head asked for is the one open last when the host answered: it is the
        // one named here unless another window opened a tree in between.
        openTree(state.last, EARLY.tree.then(function (asked) {
          return asked && asked.id === state.last ? asked.answer : null;
        }).then(function (tree) {
          return tree && tree.id === state.last ? tree : call('/api/tree', { id: state.last });
        }));
      } else {
        showStart();
      }
      if (!state.accepted) openAbout(true);
    }).catch(function (err) {
      // The start screen waits for the state, so that a tree opened at once never shows it first.
      $('start').hidden = false;
      fail(err);
    });
  }

  startUp();
})();
