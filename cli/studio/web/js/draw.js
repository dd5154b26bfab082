// Text drawn as the target's driver draws it, and as --preview-text draws it: the pen starts at
// the margin and moves by each glyph's advance (its table entry's XDist), lines lie the font's line distance apart, and a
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
        const advance = glyph ? glyph.advance ?? glyph.width : box + 1;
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

// A colour as one pixel of ImageData seen as 32-bit words (little-endian: alpha, blue, green, red).
function pixelOf(colour) {
  const value = parseInt(colour.slice(1), 16);
  return ((255 << 24) | ((value & 255) << 16) | (value & 0xff00) | (value >> 16)) >>> 0;
}

// Each glyph's ink as one byte a pixel, made once per glyph: a change of a glyph makes a new glyph
// object, so its old mask is never asked for again.
const masks = new WeakMap();

function maskOf(glyph) {
  let mask = masks.get(glyph);
  if (!mask) {
    mask = new Uint8Array(glyph.width * glyph.rows.length);
    glyph.rows.forEach((row, y) => {
      for (let x = 0; x < glyph.width; ++x) mask[y * glyph.width + x] = row[x] === 'X' ? 1 : 0;
    });
    masks.set(glyph, mask);
  }
  return mask;
}

// The box of a code the file lacks, as a mask, made once per size.
const boxes = new Map();

function boxMask(width, height) {
  const key = `${width}x${height}`;
  let mask = boxes.get(key);
  if (!mask) {
    mask = new Uint8Array(width * height);
    for (let y = 0; y < height; ++y) {
      const diagonal = height > 1 ? Math.floor((y * (width - 1)) / (height - 1)) : 0;
      for (let x = 0; x < width; ++x) {
        const edge = x === 0 || y === 0 || x === width - 1 || y === height - 1;
        mask[y * width + x] = edge || x === diagonal ? 1 : 0;
      }
    }
    boxes.set(key, mask);
  }
  return mask;
}

function stamp(pixels, width, mask, maskWidth, maskHeight, left, top, value) {
  for (let y = 0; y < maskHeight; ++y) {
    const from = y * maskWidth, to = (top + y) * width + left;
    for (let x = 0; x < maskWidth; ++x) if (mask[from + x]) pixels[to + x] = value;
  }
}

// The layout's picture (at least `panelWidth` wide), one pixel a target pixel.
export function renderLayout(layout, font, colours, panelWidth = 0) {
  const width = Math.max(layout.width, panelWidth);
  const image = new ImageData(width, layout.height);
  const pixels = new Uint32Array(image.data.buffer);
  pixels.fill(pixelOf(colours.paper));
  const ink = pixelOf(colours.ink), missing = pixelOf(colours.missing);
  const cell = font.cellHeight, box = boxWidth(cell);
  for (const at of layout.placed) {
    if (at.glyph) stamp(pixels, width, maskOf(at.glyph), at.glyph.width, at.glyph.rows.length, at.x, at.y, ink);
    else stamp(pixels, width, boxMask(box, cell), box, cell, at.x, at.y, missing);
  }
  return image;
}

// Puts a picture into a canvas of its size.
export function showPicture(canvas, image) {
  if (canvas.width !== image.width) canvas.width = image.width;
  if (canvas.height !== image.height) canvas.height = image.height;
  canvas.getContext('2d').putImageData(image, 0, 0);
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
