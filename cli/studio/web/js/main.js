// The page's model and its wiring: the settings, the font (every glyph of the export by code),
// the strings; a change of a glyph goes to the strings that hold it and the grid at once, and to
// the edits file after a short pause.
import * as api from './api.js';
import { StringsPanel } from './strings.js';
import { GlyphGrid, originText } from './grid.js';
import { Editor } from './editor.js';
import { SettingsPanel } from './settings.js';

const $ = (id) => document.getElementById(id);
const SAVE_DELAY_MS = 300;

const font = { glyphs: new Map(), cellHeight: 0, lineDistance: 0, version: 'none' };
const pending = new Map(); // code -> timer of its save
let saving = Promise.resolve();

// Glyphs changed in the page and not yet in the edits file; the body says how many.
function markUnsaved() {
  document.body.dataset.unsaved = pending.size + inFlight;
}
let inFlight = 0;

function status(text) {
  $('status').textContent = text;
}

function problem(text) {
  $('problem').hidden = !text;
  $('problem').textContent = text || '';
}

const strings = new StringsPanel($('string-list'), (code) => pick(code));
const grid = new GlyphGrid($('glyph-grid'), (code) => pick(code));
const settings = new SettingsPanel((changes) => changeSettings(changes));
const editor = new Editor(
  {
    grid: $('pixel-grid'), title: $('editor-title'), origin: $('editor-origin'), undo: $('undo'),
    redo: $('redo'), narrower: $('narrower'), wider: $('wider'), width: $('width'), advance: $('advance'),
    revert: $('revert'), modes: $('modes'),
  },
  {
    glyph: (code) => font.glyphs.get(code),
    change: (code, next) => changeGlyph(code, next),
    revert: (code) => revert(code),
    modes: (code) => api.getModes(code),
    originText,
  },
);

function pick(code) {
  if (!font.glyphs.has(code)) return;
  grid.select(code);
  editor.open(code);
}

function countGlyphs() {
  const edited = [...font.glyphs.values()].filter((glyph) => glyph.origin.kind === 'edits').length;
  $('glyph-count').textContent = `${font.glyphs.size}, ${edited} edited`;
}

function useGlyphs(answer) {
  font.glyphs = new Map(answer.glyphs.map((glyph) => [glyph.code, glyph]));
  font.cellHeight = answer.cellHeight || 0;
  font.lineDistance = answer.lineDistance || 0;
  font.version = answer.version;
  problem(answer.error ? `The export fails: ${answer.error}` : '');
  strings.setFont(font);
  grid.setGlyphs(font);
}

function useStrings(answer) {
  strings.setStrings(answer.strings);
  $('strings-count').textContent = `${answer.strings.length} in ${answer.files} file(s)`;
  const select = $('string-file');
  const chosen = select.value;
  select.replaceChildren(new Option('every file', ''), ...strings.files().map((file) => new Option(file, file)));
  select.value = strings.files().includes(chosen) ? chosen : '';
  if (answer.error) problem(answer.error);
}

async function load() {
  const started = performance.now();
  const [settingsAnswer, glyphs, stringsAnswer] = await Promise.all([api.getSettings(), api.getGlyphs(), api.getStrings()]);
  settings.show(settingsAnswer);
  useGlyphs(glyphs);
  useStrings(stringsAnswer);
  countGlyphs();
  if (editor.code && font.glyphs.has(editor.code)) editor.open(editor.code);
  status(`drawn in ${Math.round(performance.now() - started)} ms`);
  if (settingsAnswer.export.editsProblem) problem(settingsAnswer.export.editsProblem);
}

async function changeSettings(changes) {
  status('redrawing…');
  try {
    await saving;
    await api.putSettings(changes);
    await load();
  } catch (error) {
    problem(error.message);
    status('');
  }
}

// The glyph changes in the page at once; its save waits for a pause in the painting.
function changeGlyph(code, next) {
  document.body.dataset.changes = Number(document.body.dataset.changes || 0) + 1;
  const glyph = font.glyphs.get(code);
  font.glyphs.set(code, { ...glyph, width: next.width, advance: next.advance ?? next.width, rows: next.rows });
  strings.redrawFor(code);
  grid.update(font.glyphs.get(code));
  clearTimeout(pending.get(code));
  $('save-state').textContent = 'not saved yet';
  pending.set(code, setTimeout(() => save(code), SAVE_DELAY_MS));
  markUnsaved();
}

function save(code) {
  pending.delete(code);
  inFlight += 1;
  markUnsaved();
  saving = saving.then(async () => {
    const glyph = font.glyphs.get(code);
    try {
      const answer = await api.putGlyph(code, glyph, font.version);
      font.version = answer.version;
      // The glyph may have changed again while it was saved: only its origin is the answer's.
      font.glyphs.set(code, { ...font.glyphs.get(code), origin: { kind: 'edits', file: settings.settings.editsFile, edited: true } });
      grid.update(font.glyphs.get(code));
      countGlyphs();
      $('save-state').textContent = `saved in ${settings.settings.editsFile}`;
      document.body.dataset.saved = font.version;
      refreshSettings();
    } catch (error) {
      $('save-state').textContent = 'not saved';
      problem(error.status === 409 ? `${error.message}` : `The glyph was not saved: ${error.message}`);
    }
    inFlight -= 1;
    markUnsaved();
  });
  return saving;
}

async function revert(code) {
  await saving;
  try {
    const answer = await api.revertGlyph(code, font.version);
    font.version = answer.version;
    await load();
  } catch (error) {
    problem(error.message);
  }
}

async function refreshSettings() {
  settings.show(await api.getSettings());
}

$('export-button').addEventListener('click', async () => {
  await saving;
  status('exporting…');
  const answer = await api.exportFiles();
  const summary = $('export-summary');
  summary.replaceChildren();
  const lines = answer.status === 0 ? answer.summary : ['nothing written'];
  for (const line of [...lines, ...answer.written.slice(1).map((file) => `${file.unchanged ? 'unchanged' : 'wrote'} ${file.what} ${file.path}`)]) {
    const paragraph = document.createElement('p');
    paragraph.textContent = line;
    summary.append(paragraph);
  }
  if (answer.budget) summary.append(Object.assign(document.createElement('p'), { textContent: `budget --max-bytes ${answer.budget}: ${answer.cost <= answer.budget ? 'within it' : 'over it'}` }));
  for (const message of answer.messages.filter((m) => m.kind !== 'note')) {
    summary.append(Object.assign(document.createElement('p'), { className: message.kind, textContent: message.text }));
  }
  summary.dataset.status = answer.status;
  status(answer.status === 0 ? 'exported' : 'export refused');
});

$('string-search').addEventListener('input', (event) => strings.setFilter({ text: event.target.value }));
$('string-file').addEventListener('change', (event) => strings.setFilter({ file: event.target.value }));
$('only-marked').addEventListener('change', (event) => strings.setFilter({ marked: event.target.checked }));
$('panel-preset').addEventListener('change', (event) => strings.setView({ preset: event.target.value }));
$('panel-width').addEventListener('change', (event) => strings.setView({ width: Number(event.target.value) || 0 }));
$('panel-wrap').addEventListener('change', (event) => strings.setView({ wrap: event.target.checked }));
$('panel-scale').addEventListener('change', (event) => strings.setView({ scale: Number(event.target.value) }));
$('glyph-search').addEventListener('input', (event) => grid.setFilter({ text: event.target.value }));
$('glyph-origin').addEventListener('change', (event) => grid.setFilter({ origin: event.target.value }));

load().then(() => { document.body.dataset.ready = '1'; }, (error) => problem(error.message));
