// The strings panel: every string of the firmware with its file:line, drawn through the font at
// device scale and enlarged on the panel the user sets, its marks, a filter, and a click on a
// glyph to edit it. Redraws only the strings that hold a glyph when that glyph changes.
import { layOut, renderLayout, showPicture, PANELS } from './draw.js';

export class StringsPanel {
  constructor(root, onPick) {
    this.root = root;
    this.onPick = onPick;
    this.strings = [];
    this.rows = new Map(); // id -> row element
    this.byCode = new Map(); // code -> Set of ids
    this.font = null;
    this.view = { preset: 'paper', width: 0, wrap: false, scale: 3 };
    this.filter = { text: '', file: '', marked: false };
  }

  setFont(font) {
    this.font = font;
  }

  setStrings(strings) {
    this.strings = strings;
    this.byCode.clear();
    for (const string of strings) {
      for (const line of string.lines)
        for (const item of line)
          for (const code of item.codes) {
            if (!this.byCode.has(code)) this.byCode.set(code, new Set());
            this.byCode.get(code).add(string.id);
          }
    }
    this.build();
  }

  files() {
    return [...new Set(this.strings.map((s) => s.file))];
  }

  setView(view) {
    Object.assign(this.view, view);
    this.redrawAll();
  }

  setFilter(filter) {
    Object.assign(this.filter, filter);
    for (const string of this.strings) this.rows.get(string.id).hidden = !this.shows(string);
  }

  shows(string) {
    const text = this.filter.text.toLowerCase();
    if (this.filter.file && string.file !== this.filter.file) return false;
    if (this.filter.marked && string.marks.length === 0) return false;
    return !text || string.text.toLowerCase().includes(text) ||
      `${string.file}:${string.line}`.toLowerCase().includes(text);
  }

  build() {
    this.root.replaceChildren();
    this.rows.clear();
    for (const string of this.strings) {
      const row = document.createElement('div');
      row.className = 'string';
      row.dataset.stringId = string.id;
      const place = document.createElement('div');
      place.className = 'place';
      place.textContent = `${string.file}:${string.line}`;
      const marks = document.createElement('ul');
      marks.className = 'marks';
      for (const mark of string.marks) {
        const item = document.createElement('li');
        item.textContent = `“${mark.char}”: ${mark.why}`;
        marks.append(item);
      }
      const device = document.createElement('canvas');
      device.className = 'device';
      const enlarged = document.createElement('div');
      enlarged.className = 'enlarged';
      enlarged.append(document.createElement('canvas'));
      row.append(place, device, enlarged, marks);
      if (string.marks.length) row.classList.add('marked');
      enlarged.addEventListener('click', (event) => {
        const code = event.target.dataset.code;
        if (code) this.onPick(code);
      });
      this.rows.set(string.id, row);
      this.root.append(row);
      row.hidden = !this.shows(string);
      this.draw(string);
    }
  }

  draw(string) {
    if (!this.font) return;
    const row = this.rows.get(string.id);
    const colours = PANELS[this.view.preset];
    const layout = layOut(string.lines, this.font, this.view.wrap ? this.view.width : 0);
    const picture = renderLayout(layout, this.font, colours, this.view.width);
    const device = row.querySelector('canvas.device');
    showPicture(device, picture);
    const enlarged = row.querySelector('.enlarged');
    const big = enlarged.querySelector('canvas');
    showPicture(big, picture);
    const scale = this.view.scale;
    big.style.width = `${device.width * scale}px`;
    big.style.height = `${device.height * scale}px`;
    // Each glyph drawn carries its code, where a click finds it; the map is made again only when
    // the glyphs moved (a change of width, of scale, of wrapping), not for a change of pixels.
    const signature = `${scale}|${layout.placed.map((at) => `${at.x},${at.y},${at.code}`).join(';')}`;
    if (row.dataset.signature === signature) return;
    row.dataset.signature = signature;
    for (const old of enlarged.querySelectorAll('.hit')) old.remove();
    const hits = document.createDocumentFragment();
    for (const at of layout.placed) {
      if (!at.code) continue;
      const hit = document.createElement('span');
      hit.className = at.glyph ? 'hit' : 'hit lacking';
      hit.dataset.code = at.code;
      hit.title = `${at.char} ${at.code}`;
      hit.style.left = `${at.x * scale}px`;
      hit.style.top = `${at.y * scale}px`;
      hit.style.width = `${(at.glyph ? Math.max(at.glyph.width, 1) : 3) * scale}px`;
      hit.style.height = `${this.font.cellHeight * scale}px`;
      hits.append(hit);
    }
    enlarged.append(hits);
  }

  redrawAll() {
    for (const string of this.strings) this.draw(string);
  }

  // After a glyph changed: the strings that hold it, and no other.
  redrawFor(code) {
    for (const id of this.byCode.get(code) || []) this.draw(this.strings[id]);
  }
}
