  // --- The header's tree menu: what concerns the open tree as a whole.

  function openTreeMenu() {
    if (!S.tree) return;
    $('treeMenu').hidden = false;
    $('treeBtn').setAttribute('aria-expanded', 'true');
    showFamilyItem();
    var first = menuItems()[0];
    if (first) first.focus();
  }

  function closeTreeMenu(back) {
    if ($('treeMenu').hidden) return;
    $('treeMenu').hidden = true;
    $('treeBtn').setAttribute('aria-expanded', 'false');
    if (back) $('treeBtn').focus();
  }

  function menuItems() {
    return Array.prototype.filter.call($('treeMenu').querySelectorAll('[role=menuitem]'), function (b) { return !b.hidden; });
  }

  // The arrows walk the items round, Escape and Tab leave the menu.
  function menuKey(e) {
    var items = menuItems();
    var at = items.indexOf(document.activeElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      var step = e.key === 'ArrowDown' ? 1 : -1;
      items[(at + step + items.length) % items.length].focus();
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      items[e.key === 'Home' ? 0 : items.length - 1].focus();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      closeTreeMenu(true);
    } else if (e.key === 'Tab') {
      closeTreeMenu(false);
    }
  }

  // Each item closes the menu before its own step, which may open a dialog that takes the focus.
  function menuItem(id, action) {
    $(id).addEventListener('click', function () {
      closeTreeMenu(true);
      action();
    });
  }

  function bindTreeMenu() {
    $('treeBtn').addEventListener('click', function () {
      if ($('treeMenu').hidden) openTreeMenu();
      else closeTreeMenu(true);
    });
    $('treeMenu').addEventListener('keydown', menuKey);
    document.addEventListener('pointerdown', function (e) {
      if (!e.target.closest || !e.target.closest('.menuwrap')) closeTreeMenu(false);
    });
    menuItem('mVersions', openVersions);
    menuItem('mFamily', openFamilyChoice);
  }
