// The gallery page's filter and sorting. The cards are in the page already (index.html); their
// data for finding and sorting comes from cards.js, in the same order, as window.KARTELO_CARDS.
// The filter reads a query as the editor's find box does.
'use strict';

(function () {
  const cards = window.KARTELO_CARDS || [];

  // The abilities by the names and letters a condition gives them, and the card field each reads.
  const numberNames = [
    ['addres', 'r', 'addRes'], ['serious', 's', 'serious'], ['arashi', 'a', 'arashi'],
    ['dqn', 'd', 'dqn'], ['aori', 'o', 'aori'], ['matari', 'm', 'matari'],
  ];
  const attributeNames = { sage: 'sage', trip: 'trip', kotehan: 'kotehan' };
  const int64Least = -(2n ** 63n);
  const int64Most = 2n ** 63n - 1n;

  function isAscii(text) {
    return !/[^\u0000-\u007f]/.test(text);
  }

  // One character (code point) case-folded as simple folding does: its lower case when that is
  // one character, after its upper case when that is one character too (so that the long s and
  // the final sigma fold as the others do), else the character itself.
  function foldCase(ch) {
    const upper = ch.toUpperCase();
    const base = [...upper].length === 1 ? upper : ch;
    const lower = base.toLowerCase();
    if ([...lower].length === 1)
      return lower;
    const own = ch.toLowerCase();
    return [...own].length === 1 ? own : ch;
  }

  // The text as it is compared: widths made one (NFKC), lower case unless the case matters,
  // and katakana as hiragana when the two are alike.
  function foldForFind(text, matchCase, kanaAlike) {
    let folded = isAscii(text) ? text : text.normalize('NFKC');
    if (!matchCase)
      folded = Array.from(folded, foldCase).join('');
    if (kanaAlike)
      folded = folded.replace(/[\u30a1-\u30f6]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0x60));
    return folded;
  }

  function isSpace(c) {
    const code = c.charCodeAt(0);
    return (code >= 0x09 && code <= 0x0d) || code === 0x85 || /\p{Z}/u.test(c);
  }

  // The words of the query; a quoted word is marked by a leading '"' kept on it.
  function words(query) {
    const found = [];
    let word = '';
    let quoted = false;
    let inWord = false;
    for (const c of query.split('')) {
      if (c === '"') {
        if (!quoted && !inWord)
          word = '"';
        quoted = !quoted;
        inWord = true;
      } else if (isSpace(c) && !quoted) {
        if (inWord)
          found.push(word);
        word = '';
        inWord = false;
      } else {
        word += c;
        inWord = true;
      }
    }
    if (inWord)
      found.push(word);
    return found;
  }

  function compare(value, op, against) {
    switch (op) {
    case '<': return value < against;
    case '<=': return value <= against;
    case '>': return value > against;
    case '>=': return value >= against;
    case '=': case '==': return value === against;
    default: return value !== against;
    }
  }

  // The query read into words, ability conditions and attribute conditions.
  function parseQuery(query, options) {
    const parsed = { words: [], numbers: [], attributes: [] };
    const condition = /^([A-Za-z]+)(<=|>=|<>|!=|==|<|>|=)([-+]?[0-9]+)$/;
    for (const word of words(query.normalize('NFKC'))) {
      if (word.startsWith('"')) {
        if (word.length > 1)
          parsed.words.push(foldForFind(word.slice(1), options.matchCase, options.kanaAlike));
        continue;
      }
      const m = condition.exec(word);
      if (m) {
        const name = m[1].toLowerCase();
        const entry = numberNames.find((n) => n[0] === name || n[1] === name);
        const value = BigInt(m[3].replace(/^\+/, ''));
        if (entry && value >= int64Least && value <= int64Most) {
          parsed.numbers.push({ field: entry[2], op: m[2], value });
          continue;
        }
      }
      const negated = word.length > 1 && (word.startsWith('!') || word.startsWith('-'));
      const attribute = (negated ? word.slice(1) : word).toLowerCase();
      if (Object.hasOwn(attributeNames, attribute)) {
        parsed.attributes.push({ field: attributeNames[attribute], ticked: !negated });
        continue;
      }
      parsed.words.push(foldForFind(word, options.matchCase, options.kanaAlike));
    }
    return parsed;
  }

  function matches(card, parsed, options) {
    for (const n of parsed.numbers)
      if (!compare(BigInt(card[n.field]), n.op, n.value))
        return false;
    for (const a of parsed.attributes)
      if (card[a.field] !== a.ticked)
        return false;
    if (parsed.words.length === 0)
      return true;
    let haystack = '';
    if (options.names)
      haystack = foldForFind(card.name, options.matchCase, options.kanaAlike);
    if (options.messages)
      haystack += '\n' + foldForFind(card.message, options.matchCase, options.kanaAlike); // a word never spans both
    return parsed.words.every((w) => haystack.includes(w));
  }

  const collator = new Intl.Collator('ja', { numeric: true });

  function sorted(indexes, key, descending) {
    const sign = descending ? -1 : 1;
    const byKey = key === 'order' ? () => 0
      : key === 'name' ? (a, b) => collator.compare(cards[a].name, cards[b].name)
        : (a, b) => cards[a][key] - cards[b][key];
    return indexes.slice().sort((a, b) => sign * byKey(a, b) || (key === 'order' ? sign * (a - b) : a - b));
  }

  function start() {
    const list = document.getElementById('cards');
    const items = Array.from(list.querySelectorAll(':scope > li'));
    const form = document.getElementById('controls');
    const filter = document.getElementById('filter');
    const target = document.getElementById('target');
    const matchCase = document.getElementById('match-case');
    const kana = document.getElementById('kana');
    const sortKey = document.getElementById('sort');
    const order = document.getElementById('order');
    const status = document.getElementById('status');
    if (items.length !== cards.length)
      return; // the data does not belong to this page: the list stays as it is
    form.hidden = false;
    form.addEventListener('submit', (event) => event.preventDefault());

    function update() {
      const options = {
        names: target.value !== 'messages',
        messages: target.value !== 'names',
        matchCase: matchCase.checked,
        kanaAlike: kana.checked,
      };
      const parsed = parseQuery(filter.value, options);
      let shown = 0;
      cards.forEach((card, i) => {
        const show = matches(card, parsed, options);
        items[i].hidden = !show;
        if (show)
          shown++;
      });
      for (const i of sorted(cards.map((_, i) => i), sortKey.value, order.value === 'descending'))
        list.appendChild(items[i]);
      status.textContent = cards.length === 0 ? 'カードはありません'
        : shown === 0 ? '条件に合うカードはありません'
        : shown === cards.length ? `全 ${cards.length} 枚`
          : `${cards.length} 枚中 ${shown} 枚を表示`;
    }

    for (const control of [filter, target, matchCase, kana, sortKey, order])
      control.addEventListener(control === filter ? 'input' : 'change', update);
    update();
  }

  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', start);
  else
    start();
})();
