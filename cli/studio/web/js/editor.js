// The pixel editor: one glyph enlarged on a grid; a click toggles a pixel and a drag paints with
// the first pixel's new colour; the width grows or shrinks the glyph on the right, and the advance
// says how far the pen moves past it; undo and redo; the hinting modes side by side, any of them a starting point; and the way back to the
// face. Every change goes to the page's model at once (the strings redraw) and is saved after a
// short pause.
import { drawGlyph, PANELS } from './draw.js';

const CELL = 20; // screen pixels a glyph pixel

export class Editor {
  constructor(elements, model) {
    this.el = elements;
    this.model = model; // { glyph(code), change(code, glyph), revert(code), modes(code) }
    this.code = null;
    this.undo = [];
    this.redo = [];
    this.painting = null;
    const grid = elements.grid;
    grid.addEventListener('pointerdown', (event) => this.press(event));
    grid.addEventListener('pointermove', (event) => this.drag(event));
    window.addEventListener('pointerup', () => { this.painting = null; });
    elements.undo.addEventListener('click', () => this.step(this.undo, this.redo));
    elements.redo.addEventListener('click', () => this.step(this.redo, this.undo));
    elements.narrower.addEventListener('click', () => this.setWidth(this.glyph().width - 1));
    elements.wider.addEventListener('click', () => this.setWidth(this.glyph().width + 1));
    elements.width.addEventListener('change', () => this.setWidth(Number(elements.width.value)));
    elements.advance.addEventListener('change', () => this.setAdvance(Number(elements.advance.value)));
    elements.revert.addEventListener('click', () => this.code && this.model.revert(this.code));
    window.addEventListener('keydown', (event) => {
      if (!(event.ctrlKey || event.metaKey) || event.target.tagName === 'INPUT') return;
      if (event.key === 'z') this.step(this.undo, this.redo);
      else if (event.key === 'y') this.step(this.redo, this.undo);
      else return;
      event.preventDefault();
    });
  }

  glyph() {
    return this.model.glyph(this.code);
  }

  open(code) {
    if (this.code !== code) {
      this.undo = [];
      this.redo = [];
    }
    this.code = code;
    this.show();
    this.loadModes();
  }

  show() {
    const glyph = this.code && this.glyph();
    if (!glyph) return;
    this.el.title.textContent = `${glyph.char} ${glyph.code}`;
    this.el.title.dataset.code = glyph.code;
    this.el.origin.textContent = this.model.originText(glyph.origin);
    this.el.width.value = glyph.width;
    this.el.advance.value = glyph.advance ?? glyph.width;
    this.el.undo.disabled = this.undo.length === 0;
    this.el.redo.disabled = this.redo.length === 0;
    this.el.revert.disabled = glyph.origin.kind !== 'edits';
    const grid = this.el.grid;
    const rows = glyph.rows.length;
    grid.width = Math.max(1, glyph.width) * CELL + 1;
    grid.height = rows * CELL + 1;
    grid.dataset.code = glyph.code;
    const context = grid.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, grid.width, grid.height);
    context.fillStyle = '#111';
    glyph.rows.forEach((row, y) => {
      for (let x = 0; x < row.length; ++x) if (row[x] === 'X') context.fillRect(x * CELL, y * CELL, CELL, CELL);
    });
    context.strokeStyle = '#c8c8c8';
    context.beginPath();
    for (let x = 0; x <= glyph.width; ++x) { context.moveTo(x * CELL + 0.5, 0); context.lineTo(x * CELL + 0.5, grid.height); }
    for (let y = 0; y <= rows; ++y) { context.moveTo(0, y * CELL + 0.5); context.lineTo(grid.width, y * CELL + 0.5); }
    context.stroke();
  }

  // Records the change for undo, then hands it to the page.
  apply(next) {
    const before = this.glyph();
    this.undo.push({ width: before.width, advance: before.advance, rows: before.rows });
    this.redo = [];
    this.model.change(this.code, next);
    this.show();
  }

  step(from, to) {
    if (!this.code || from.length === 0) return;
    const current = this.glyph();
    to.push({ width: current.width, advance: current.advance, rows: current.rows });
    this.model.change(this.code, from.pop());
    this.show();
  }

  pixelAt(event) {
    const box = this.el.grid.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) / CELL);
    const y = Math.floor((event.clientY - box.top) / CELL);
    const glyph = this.glyph();
    return x >= 0 && y >= 0 && x < glyph.width && y < glyph.rows.length ? { x, y } : null;
  }

  setPixel(x, y, ink) {
    const glyph = this.glyph();
    if ((glyph.rows[y][x] === 'X') === ink) return false;
    const rows = glyph.rows.slice();
    rows[y] = rows[y].slice(0, x) + (ink ? 'X' : '_') + rows[y].slice(x + 1);
    this.apply({ width: glyph.width, advance: glyph.advance, rows });
    return true;
  }

  press(event) {
    const at = this.code && this.pixelAt(event);
    if (!at) return;
    const ink = this.glyph().rows[at.y][at.x] !== 'X';
    this.painting = { ink };
    this.setPixel(at.x, at.y, ink);
  }

  drag(event) {
    // A move without the button held ends any painting whose release went elsewhere.
    if (!(event.buttons & 1)) this.painting = null;
    if (!this.painting) return;
    const at = this.pixelAt(event);
    if (at) this.setPixel(at.x, at.y, this.painting.ink);
  }

  setWidth(width) {
    const glyph = this.code && this.glyph();
    if (!glyph || !Number.isInteger(width) || width < 0 || width > 255 || width === glyph.width) return;
    const rows = glyph.rows.map((row) => (row + '_'.repeat(width)).slice(0, width));
    // An advance that followed the width goes on following it.
    const advance = (glyph.advance ?? glyph.width) === glyph.width ? width : glyph.advance;
    this.apply({ width, advance, rows });
  }

  setAdvance(advance) {
    const glyph = this.code && this.glyph();
    if (!glyph || !Number.isInteger(advance) || advance < 0 || advance > 255) return;
    if (advance === (glyph.advance ?? glyph.width)) return;
    this.apply({ width: glyph.width, advance, rows: glyph.rows });
  }

  async loadModes() {
    const code = this.code;
    this.el.modes.replaceChildren();
    let answer;
    try {
      answer = await this.model.modes(code);
    } catch (error) {
      this.el.modes.textContent = error.message;
      return;
    }
    if (code !== this.code) return;
    for (const drawn of answer.modes) {
      const figure = document.createElement('figure');
      const canvas = document.createElement('canvas');
      canvas.dataset.code = code;
      drawGlyph(canvas, drawn, drawn.rows.length, PANELS.paper);
      canvas.style.width = `${Math.max(1, drawn.width) * 4}px`;
      canvas.style.height = `${drawn.rows.length * 4}px`;
      const caption = document.createElement('figcaption');
      caption.textContent = drawn.mode + (drawn.current ? ' (the export\'s)' : '');
      const take = document.createElement('button');
      take.type = 'button';
      take.textContent = 'Start from this';
      take.addEventListener('click', () => this.apply({ width: drawn.width, advance: drawn.advance, rows: drawn.rows }));
      figure.append(canvas, caption, take);
      this.el.modes.append(figure);
    }
  }
}
