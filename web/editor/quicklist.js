  // --- The quick list dialog: a family typed as indented text.

  var INDENT = '    ';
  var listUnder = '';
  var KEYS_HINT = ' Ctrl+Enter בונה את העץ, Esc סוגר והטיוטה נשמרת.';

  // What was typed stays when the dialog is closed without building, until a build uses it.
  var draft = '';

  function openList(under) {
    listUnder = under || '';
    var target = listUnder && S.tree && own(S.tree.people, listUnder) ? S.tree.people[listUnder] : null;
    var name = target ? target.name || 'האדם שנבחר' : '';
    $('lT').textContent = target ? '⚡ הוספת צאצאים ל' + FT.isolate(name) : '⚡ הקלדה מהירה';
    $('lP').textContent = (target
      ? 'הקלידו את הילדים של ' + FT.isolate(name) + ', שורה לכל אחד. את הנכדים כותבים מתחת להורים שלהם, עם רווחים בהתחלה (או Tab). בני זוג עם +, תאריכים בסוגריים.'
      : 'שורה לכל אדם. ילדים כותבים בשורות שמתחת להורים, עם רווחים בהתחלה (או מקש Tab). בני זוג מוסיפים עם +. תאריכים או הערה בסוגריים.') +
      KEYS_HINT;
    $('lText').value = draft;
    openDialog($('listDlg'), $('lText'));
  }

  // Tab indents and Shift+Tab outdents the line of the selection's start, by four spaces.
  function tabInList(e) {
    if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    var area = $('lText');
    var text = area.value;
    var at = area.selectionStart;
    // Not lastIndexOf from -1: it would search from 0 and find a line feed that stands at the caret.
    var lineStart = at > 0 ? text.lastIndexOf('\n', at - 1) + 1 : 0;
    if (!e.shiftKey) {
      area.value = text.slice(0, lineStart) + INDENT + text.slice(lineStart);
      area.setSelectionRange(at + 4, at + 4);
    } else if (text.startsWith(INDENT, lineStart)) {
      area.value = text.slice(0, lineStart) + text.slice(lineStart + 4);
      var caret = Math.max(lineStart, at - 4);
      area.setSelectionRange(caret, caret);
    }
    draft = area.value;
  }

  // Enter starts the next line at the indentation of this one, so siblings need no Tabs again;
  // Ctrl+Enter builds, since Tab belongs to the indentation and cannot reach the button.
  function enterInList(e) {
    if (e.key !== 'Enter' || e.isComposing || e.altKey || e.shiftKey) return;
    e.preventDefault();
    if (e.ctrlKey || e.metaKey) {
      buildList();
      return;
    }
    var area = $('lText');
    var text = area.value;
    var at = area.selectionStart;
    var lineStart = at > 0 ? text.lastIndexOf('\n', at - 1) + 1 : 0;
    var indent = /^[ \t]*/.exec(text.slice(lineStart, at))[0];
    // As typing, so the text area's own undo takes the line back.
    if (!document.execCommand('insertText', false, '\n' + indent)) {
      area.setRangeText('\n' + indent, at, area.selectionEnd, 'end');
      draft = area.value;
    }
  }

  function buildList() {
    var text = $('lText').value;
    if (!text.trim()) {
      toast('הקלידו קודם את המשפחה', true);
      return;
    }
    draft = '';
    $('lText').value = '';
    closeDialog($('listDlg'));
    if (S.tree) {
      var added = 0;
      var known = new Set(Object.keys(S.tree.people));
      var under = listUnder && own(S.tree.people, listUnder) ? listUnder : S.tree.root;
      change(function (t) {
        var wasEmpty = !own(t.people, t.root);
        added = FT.parseList(t, text, under).added;
        // An empty tree filled from the list is named as a tree made from the list would be.
        if (wasEmpty && own(t.people, t.root)) {
          if (!t.title) t.title = familyTitle(t.people[t.root].name, 2);
          S.sel = t.root;
        }
      });
      // The first of the new people is selected and brought into view.
      var first = FT.walk(S.tree).find(function (entry) { return !known.has(entry.id); });
      if (first) select(first.id, true);
      toast(added === 1 ? 'נוסף אדם אחד לעץ' : 'נוספו ' + added + ' אנשים לעץ');
      return;
    }
    newTree(function (tree) {
      FT.parseList(tree, text, '');
      var root = tree.root && tree.people[tree.root];
      tree.title = familyTitle(root ? root.name : '', 2);
    }).catch(fail);
  }

  function bindList() {
    $('lText').addEventListener('keydown', tabInList);
    $('lText').addEventListener('keydown', enterInList);
    $('lText').addEventListener('input', function () { draft = $('lText').value; });
    $('lGo').addEventListener('click', buildList);
  }
