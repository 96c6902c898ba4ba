  // ----- texts kept by what they are made of -----

  // The pieces of markup that a drawing repeats from card to card, kept by the values they are
  // made of (a colour, a width, a height, a place; up to three keys, each a text, a number or a
  // record): most cards share one of a few frames and most rows one of a few openings, and each
  // made anew was several short texts of garbage. Emptied, as the number texts (cards.js) are, when it
  // grows past a bound, so a long session cannot fill the memory with them.
  function TextTable() {
    this.byFirst = new Map();
    this.size = 0;
  }

  TextTable.prototype.get = function (a, b, c) {
    var m = this.byFirst.get(a);
    if (m !== undefined) m = m.get(b);
    return m !== undefined ? m.get(c) : undefined;
  };

  // Keeps text under the keys and gives it back.
  TextTable.prototype.set = function (a, b, c, text) {
    if (this.size >= NUMBER_TEXTS_MAX) {
      this.byFirst.clear();
      this.size = 0;
    }
    var byA = this.byFirst.get(a), byB;
    if (byA === undefined) this.byFirst.set(a, byA = new Map());
    byB = byA.get(b);
    if (byB === undefined) byA.set(b, byB = new Map());
    byB.set(c, text);
    this.size++;
    return text;
  };
