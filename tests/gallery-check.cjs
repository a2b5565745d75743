// Opens a gallery page written from tests/data/gallery-set.json in headless Chromium and
// checks it as a reader meets it: the cards shown, the filter box, the sorting, the keyboard,
// a phone's width, and that nothing is fetched but the page's own files.
// Usage: node gallery-check.cjs NODE_MODULES CHROMIUM PAGE_FOLDER SCREENSHOT.png
'use strict';
const path = require('path');
const [modules, chromium, folder, screenshot] = process.argv.slice(2);
const puppeteer = require(path.join(modules, 'puppeteer-core'));

const names = [
  '名無しさん', 'ROM専', '<img src=x onerror=window.pwned=1>&amp;', 'カタカナ名', 'ひらがな', 'コピペ荒らし', 'ﾊﾝｶｸ',
];

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
}
function same(got, want, what) {
  check(JSON.stringify(got) === JSON.stringify(want), `${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
}

// The cards the page shows, in the order shown, by their number in the set (1 to 7).
async function shown(page) {
  return page.$$eval('#cards > li', (items) => items
    .filter((li) => !li.hidden && li.getBoundingClientRect().height > 0)
    .map((li) => li.querySelector('h3').textContent));
}
async function shownNumbers(page) {
  return (await shown(page)).map((name) => names.indexOf(name) + 1);
}

async function setFilter(page, query, { target = 'both', matchCase = false, kana = false } = {}) {
  await page.select('#target', target);
  for (const [id, want] of [['#match-case', matchCase], ['#kana', kana]])
    if ((await page.$eval(id, (box) => box.checked)) !== want)
      await page.click(id);
  await page.click('#filter', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (query)
    await page.keyboard.type(query);
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--lang=ja'],
  });
  try {
    const page = await browser.newPage();
    const requests = [];
    const problems = [];
    page.on('request', (request) => requests.push(request.url()));
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning')
        problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('requestfailed', (request) => problems.push(`failed: ${request.url()}`));
    await page.setViewport({ width: 1280, height: 900 });
    const address = 'file://' + path.resolve(folder, 'index.html');
    await page.goto(address, { waitUntil: 'load' });
    await page.waitForSelector('#controls:not([hidden])');

    // Every card, in set order, with its texts as they are (no markup made of them).
    same(await shown(page), names, 'cards shown');
    same(await page.evaluate(() => window.pwned), undefined, 'a card text ran as markup');
    same(await page.$$eval('script', (s) => s.length), 2, 'scripts in the page');
    same(await page.$eval('#card-1-3 .message', (p) => p.textContent), '</p><script>window.pwned=2</script>"\'',
         'message shown as written');
    same(await page.$eval('#card-2-1 .kind', (p) => p.textContent), '種類: <b>コテハン</b>', 'kind shown as written');
    same(await page.$eval('#card-1-1 .message', (p) => p.innerText), 'とりあえず様子見。\nsage進行で', 'message lines');
    same(await page.$$eval('#card-1-1 .abilities dd', (dd) => dd.map((d) => d.textContent)), ['2', '3', '1', '2', '1', '4'],
         'abilities of the first card');
    same(await page.$$eval('#card-2-2 .attributes li', (li) => li.map((l) => l.textContent)), ['sage', 'トリップ', 'こてはん'],
         'attributes');
    same(await page.$eval('#status', (s) => s.textContent), '全 7 枚', 'status');
    // The previews: loaded, twice the card's size, drawn pixel for pixel.
    const images = await page.$$eval('#cards img', (imgs) => imgs.map((img) => ({
      loaded: img.complete && img.naturalWidth === 240 && img.naturalHeight === 340,
      alt: img.alt,
      rendering: getComputedStyle(img).imageRendering,
    })));
    check(images.every((i) => i.loaded), 'every preview loaded at 240 x 340');
    check(images.every((i) => i.alt.includes('のカード')), 'every preview has an alt text');
    check(images.every((i) => i.rendering === 'pixelated'), 'previews pixelated');
    // Every control has a label, and the page has its headings.
    same(await page.$$eval('#controls input, #controls select', (c) => c.filter((e) => e.labels.length === 0).length), 0,
         'controls without a label');
    same(await page.$$eval('h1', (h) => h.length), 1, 'one h1');
    same(await page.$$eval('h3', (h) => h.length), 7, 'a heading per card');

    // The filter, as the editor's find reads a query.
    const filters = [
      ['', {}, [1, 2, 3, 4, 5, 6, 7]],
      ['荒らし', {}, [6]],
      ['R>=4', {}, [4, 6, 7]],
      ['Ｒ＞＝４', {}, [4, 6, 7]],
      ['addres=100', {}, [7]],
      ['r<>0 s!=0', {}, [1, 4, 5]],
      ['m<3 a>=1', {}, [3, 4, 6]],
      ['sage', {}, [1, 2, 5]],
      ['SAGE', {}, [1, 2, 5]],
      ['!sage trip', {}, [4]],
      ['-kotehan sage', {}, [1, 2]],
      ['"sage"', {}, [1]],
      ['fullwidth', {}, [4]],
      ['"width text"', {}, [4]],
      ['case sensitive', {}, [5]],
      ['case', { matchCase: true }, []],
      ['Case', { matchCase: true }, [5]],
      ['かたかな', {}, []],
      ['かたかな', { kana: true }, [4]],
      ['ハンカク', {}, [7]],
      ['見てる', { target: 'names' }, []],
      ['見てる', { target: 'messages' }, [2]],
      ['ROM', { target: 'messages' }, []],
      ['<img', {}, [3]],
      ['x>3', {}, []],
      ['R>99999999999999999999', {}, []],
    ];
    for (const [query, options, want] of filters) {
      await setFilter(page, query, options);
      same(await shownNumbers(page), want, `filter ${query} ${JSON.stringify(options)}`);
    }
    await setFilter(page, 'nothing at all');
    same(await page.$eval('#status', (s) => s.textContent), '条件に合うカードはありません', 'status of an empty result');
    await setFilter(page, 'sage');
    same(await page.$eval('#status', (s) => s.textContent), '7 枚中 3 枚を表示', 'status of a filter');

    // Sorting, ties kept in set order, with and without a filter.
    const sorts = [
      ['', 'serious', 'descending', [4, 2, 5, 1, 3, 6, 7]],
      ['', 'addRes', 'ascending', [2, 3, 1, 5, 4, 6, 7]],
      ['sage', 'matari', 'ascending', [5, 1, 2]],
      ['', 'order', 'descending', [7, 6, 5, 4, 3, 2, 1]],
      ['', 'name', 'ascending', [3, 2, 4, 6, 7, 5, 1]],
    ];
    for (const [query, key, order, want] of sorts) {
      await setFilter(page, query);
      await page.select('#sort', key);
      await page.select('#order', order);
      same(await shownNumbers(page), want, `sort ${key} ${order} ${query}`);
    }

    // The keyboard alone: Tab reaches the filter box first, typing filters, Tab and the arrow
    // keys change where it looks.
    await page.goto(address, { waitUntil: 'load' });
    await page.waitForSelector('#controls:not([hidden])');
    await page.keyboard.press('Tab');
    same(await page.evaluate(() => document.activeElement.id), 'filter', 'first focus');
    await page.keyboard.type('見てる');
    same(await shownNumbers(page), [2], 'typed filter');
    await page.keyboard.press('Tab');
    same(await page.evaluate(() => document.activeElement.id), 'target', 'second focus');
    await page.keyboard.press('ArrowDown');
    same(await shownNumbers(page), [], 'names only, by the keyboard');

    // A phone: one column, nothing wider than the screen.
    await page.goto(address, { waitUntil: 'load' });
    await page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await page.waitForSelector('#controls:not([hidden])');
    same(await page.evaluate(() => document.documentElement.scrollWidth), 360, 'page width on a phone');
    const lefts = await page.$$eval('#cards > li', (li) => li.map((l) => Math.round(l.getBoundingClientRect().left)));
    check(new Set(lefts).size === 1, `one column on a phone: ${lefts}`);
    await page.screenshot({ path: screenshot.replace(/\.png$/, '-phone.png') });

    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(address, { waitUntil: 'load' });
    await page.waitForSelector('#controls:not([hidden])');
    await page.screenshot({ path: screenshot });

    const foreign = requests.filter((url) => !url.startsWith('file://' + path.resolve(folder) + '/'));
    same(foreign, [], 'requests outside the page folder');
    same(problems, [], 'errors and warnings in the console');
  } finally {
    await browser.close();
  }
  if (failures) {
    console.log(`${failures} checks failed`);
    process.exit(1);
  }
  console.log('gallery: every check passed');
})().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
