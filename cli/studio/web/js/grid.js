// The glyph grid: every glyph of the export in a tile marked by where it came from, the edited
// ones first to find, searchable by character or code; a click opens the glyph in the editor.
import { drawGlyph, PANELS } from './draw.js';

const BADGES = {
  edits: ['E', 'edited in the edits file'],
  'hand-edited file': ['H', 'from a file of hand edits'],
  strike: ['S', 'the font\'s bitmap strike'],
  outline: ['O', 'the outline'],
  missing: ['!', 'no font draws it: a missing-glyph shape'],
};

export function originText(origin) {
  switch (origin.kind) {
    case 'edits': return `edited in ${origin.file}`;
    case 'hand-edited file': return `from the hand-edited file ${origin.file}`;
    case 'strike': return `${origin.font}, bitmap strike (${origin.size})`;
    case 'outline': return `${origin.font}, outline at ${origin.size} in ${origin.mode} hinting`;
    case 'missing': return `no font of the stack draws it: ${origin.font}'s missing-glyph shape`;
    default: return origin.kind;
  }
}

export class GlyphGrid {
  constructor(root, onPick) {
    this.root = root;
    this.onPick = onPick;
    this.tiles = new Map();
    this.filter = { text: '', origin: '' };
    root.addEventListener('click', (event) => {
      const tile = event.target.closest('[data-code]');
      if (tile) onPick(tile.dataset.code);
    });
  }

  setGlyphs(font) {
    this.font = font;
    this.root.replaceChildren();
    this.tiles.clear();
    // Edited glyphs lead, so they are found at once.
    const glyphs = [...font.glyphs.values()].sort((a, b) =>
      (b.origin.kind === 'edits') - (a.origin.kind === 'edits') || a.code.localeCompare(b.code));
    for (const glyph of glyphs) {
      const tile = document.createElement('div');
      tile.className = 'tile';
      tile.dataset.code = glyph.code;
      const canvas = document.createElement('canvas');
      canvas.dataset.code = glyph.code;
      const label = document.createElement('span');
      label.className = 'label';
      const badge = document.createElement('span');
      badge.className = 'badge';
      tile.append(canvas, label, badge);
      this.tiles.set(glyph.code, tile);
      this.root.append(tile);
      this.update(glyph);
    }
    this.applyFilter();
  }

  update(glyph) {
    const tile = this.tiles.get(glyph.code);
    if (!tile) return;
    const canvas = tile.querySelector('canvas');
    drawGlyph(canvas, glyph, this.font.cellHeight, PANELS.paper);
    canvas.style.width = `${Math.max(1, glyph.width) * 2}px`;
    canvas.style.height = `${this.font.cellHeight * 2}px`;
    tile.querySelector('.label').textContent = `${glyph.char || '·'} ${glyph.code}`;
    const [letter, what] = BADGES[glyph.origin.kind] || ['?', glyph.origin.kind];
    const badge = tile.querySelector('.badge');
    badge.textContent = letter;
    tile.dataset.origin = glyph.origin.kind;
    tile.title = `${glyph.char} ${glyph.code}: ${originText(glyph.origin)}`;
    badge.title = what;
    tile.classList.toggle('edited', glyph.origin.kind === 'edits');
  }

  setFilter(filter) {
    Object.assign(this.filter, filter);
    this.applyFilter();
  }

  applyFilter() {
    const text = this.filter.text.trim().toLowerCase().replace(/^0x/, '');
    for (const [code, tile] of this.tiles) {
      const glyph = this.font.glyphs.get(code);
      const found = !text || code === text || (glyph.char && text.includes(glyph.char));
      tile.hidden = !found || (this.filter.origin && glyph.origin.kind !== this.filter.origin);
    }
  }

  select(code) {
    for (const tile of this.root.querySelectorAll('.selected')) tile.classList.remove('selected');
    this.tiles.get(code)?.classList.add('selected');
  }
}
