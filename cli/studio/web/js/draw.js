// Text drawn as the target's driver draws it, and as --preview-text draws it: the pen starts at
// the margin and moves by each glyph's advance, lines lie the font's line distance apart, and a
// code the file lacks is a box half the cell wide (3 at least), outlined and crossed, then one
// column of space. Everything is in the target's pixels; enlarging is the canvas's CSS size.

export const MARGIN = 4;

export const PANELS = {
  paper: { paper: '#ffffff', ink: '#000000', missing: '#808080' },
  lcd: { paper: '#9bbc0f', ink: '#0f380f', missing: '#306230' },
  oled: { paper: '#000000', ink: '#ffffff', missing: '#808080' },
  'oled-blue': { paper: '#000000', ink: '#4cc9ff', missing: '#2a5a70' },
};

export const boxWidth = (cell) => Math.max(3, Math.floor(cell / 2));

// Where each glyph or box of the lines lies. `lines` are lists of {char, codes}; `font` has
// glyphs (a Map by code), cellHeight and lineDistance. With `wrap`, a glyph that would pass
// the panel's width (less the margin) starts the next line.
export function layOut(lines, font, wrap = 0) {
  const cell = font.cellHeight;
  const box = boxWidth(cell);
  const placed = [];
  let right = MARGIN, bottom = 0, row = 0;
  for (const line of lines) {
    let pen = MARGIN;
    const newRow = () => { pen = MARGIN; row += 1; };
    for (const item of line) {
      const parts = item.codes.length ? item.codes : [null];
      for (const code of parts) {
        const glyph = code === null ? null : font.glyphs.get(code);
        const advance = glyph ? glyph.width : box + 1;
        if (wrap && pen > MARGIN && pen + (glyph ? glyph.width : box) > wrap - MARGIN) newRow();
        const top = MARGIN + row * font.lineDistance;
        placed.push({ x: pen, y: top, code, glyph, char: item.char });
        right = Math.max(right, pen + (glyph ? glyph.width : box));
        pen += advance;
      }
    }
    right = Math.max(right, pen);
    bottom = Math.max(bottom, MARGIN + row * font.lineDistance + cell + MARGIN);
    row += 1;
  }
  return { placed, width: right + MARGIN, height: Math.max(bottom, 2 * MARGIN) };
}

// Paints one glyph's rows at (x, y) in ink.
export function paintGlyph(context, glyph, x, y, ink) {
  context.fillStyle = ink;
  glyph.rows.forEach((row, dy) => {
    for (let dx = 0; dx < row.length; ++dx) if (row[dx] === 'X') context.fillRect(x + dx, y + dy, 1, 1);
  });
}

function paintBox(context, x, y, width, height, colour) {
  context.fillStyle = colour;
  for (let dy = 0; dy < height; ++dy) {
    const diagonal = height > 1 ? Math.floor((dy * (width - 1)) / (height - 1)) : 0;
    for (let dx = 0; dx < width; ++dx) {
      const edge = dx === 0 || dy === 0 || dx === width - 1 || dy === height - 1;
      if (edge || dx === diagonal) context.fillRect(x + dx, y + dy, 1, 1);
    }
  }
}

// Draws a layout into a canvas of its size (at least `panelWidth` wide), one canvas pixel a
// target pixel.
export function drawLayout(canvas, layout, font, colours, panelWidth = 0) {
  canvas.width = Math.max(layout.width, panelWidth);
  canvas.height = layout.height;
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.fillStyle = colours.paper;
  context.fillRect(0, 0, canvas.width, canvas.height);
  for (const at of layout.placed) {
    if (at.glyph) paintGlyph(context, at.glyph, at.x, at.y, colours.ink);
    else paintBox(context, at.x, at.y, boxWidth(font.cellHeight), font.cellHeight, colours.missing);
  }
}

// Draws one glyph alone, its cell on paper.
export function drawGlyph(canvas, glyph, cellHeight, colours) {
  canvas.width = Math.max(1, glyph.width);
  canvas.height = cellHeight;
  const context = canvas.getContext('2d');
  context.fillStyle = colours.paper;
  context.fillRect(0, 0, canvas.width, canvas.height);
  paintGlyph(context, glyph, 0, 0, colours.ink);
}
