// The settings panel: the font stack, size, hinting, charset, sources and name, each change sent
// to the studio at once; the output and edits files, the command line and the CMake call shown.
export class SettingsPanel {
  constructor(onChange) {
    this.onChange = onChange;
    this.settings = null;
    this.$ = (id) => document.getElementById(id);
    const send = (changes) => this.onChange(changes);
    this.$('size').addEventListener('change', () => {
      const pixels = Number(this.$('size').value);
      send({ [this.$('size-kind').value]: pixels });
    });
    this.$('size-kind').addEventListener('change', () => this.$('size').dispatchEvent(new Event('change')));
    this.$('hinting').addEventListener('change', () => send({ hinting: this.$('hinting').value }));
    this.$('charset').addEventListener('change', () => send({ charset: this.$('charset').value }));
    this.$('ascii').addEventListener('change', () => send({ ascii: this.$('ascii').checked }));
    this.$('name').addEventListener('change', () => send({ name: this.$('name').value || null }));
    this.$('add-face-button').addEventListener('click', () => {
      const face = this.$('add-face').value.trim();
      if (face) send({ stack: [...this.stack(), { face }] });
      this.$('add-face').value = '';
    });
    this.$('add-file-button').addEventListener('click', () => {
      const file = Number(this.$('add-file').value);
      if (Number.isInteger(file)) send({ stack: [...this.stack(), { file }] });
    });
    for (const button of document.querySelectorAll('[data-copy]')) {
      button.addEventListener('click', () => navigator.clipboard?.writeText(this.$(button.dataset.copy).value));
    }
  }

  // The stack as the API takes it.
  stack() {
    return this.settings.stack.map((font) => ('face' in font ? { face: font.face } : { file: font.file }));
  }

  show(settings) {
    this.settings = settings;
    const $ = this.$;
    const list = $('stack-list');
    list.replaceChildren();
    settings.stack.forEach((font, index) => {
      const item = document.createElement('li');
      const name = document.createElement('span');
      name.textContent = 'face' in font ? font.face : `file ${font.path}`;
      item.append(name);
      const move = (label, to) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.disabled = to < 0 || to >= settings.stack.length;
        button.addEventListener('click', () => {
          const stack = this.stack();
          [stack[index], stack[to]] = [stack[to], stack[index]];
          this.onChange({ stack });
        });
        item.append(button);
      };
      move('↑', index - 1);
      move('↓', index + 1);
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = '×';
      remove.disabled = settings.stack.length === 1;
      remove.addEventListener('click', () => this.onChange({ stack: this.stack().filter((_, i) => i !== index) }));
      item.append(remove);
      list.append(item);
    });
    $('add-file').replaceChildren(...settings.fontFiles.map((path, index) => new Option(path, index)));
    $('add-file-row').hidden = settings.fontFiles.length === 0;
    $('edits-file').textContent = settings.editsFile + (settings.editsFileExists ? '' : ' (not written yet)');
    $('size-kind').value = settings.size !== null ? 'size' : 'cellHeight';
    $('size').value = settings.size ?? settings.cellHeight;
    $('hinting').replaceChildren(...settings.hintingModes.map((mode) => new Option(mode, mode)));
    $('hinting').value = settings.hinting;
    $('charset').value = settings.charset;
    $('ascii').checked = settings.ascii;
    $('name').value = settings.name ?? '';
    const sources = $('sources-list');
    sources.replaceChildren();
    settings.sources.forEach((source, index) => {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = source.enabled;
      box.addEventListener('change', () => {
        const enabled = settings.sources.map((s) => s.enabled);
        enabled[index] = box.checked;
        this.onChange({ sources: enabled });
      });
      label.append(box, ` ${source.root}`);
      const item = document.createElement('li');
      item.append(label);
      sources.append(item);
    });
    if (settings.sources.length === 0) sources.textContent = 'no --text-from folder given';
    const patterns = [...settings.includes.map((p) => `--include ${p}`), ...settings.excludes.map((p) => `--exclude ${p}`)];
    $('patterns').textContent = patterns.join(', ');
    $('output-file').textContent = settings.outputFile || '?';
    $('output-dir').textContent = settings.outputDir;
    const exported = settings.export;
    $('font-title').textContent = exported.ok ? `${exported.fontName}, cell ${exported.cellHeight} px` : '';
    const budget = settings.budget ? ` of a budget of ${settings.budget}` : '';
    $('cost').textContent = exported.ok
      ? `Flash on a 32-bit target: ${exported.cost.total} bytes${budget} (${exported.cost.glyphs} glyphs: bitmaps ${exported.cost.bitmaps}, table ${exported.cost.table}, ranges ${exported.cost.ranges}, descriptor ${exported.cost.descriptor})`
      : '';
    $('command-line').value = settings.commandLine;
    $('cmake-call').value = settings.cmake;
    const messages = $('messages');
    messages.replaceChildren(...exported.messages.map((message) => {
      const item = document.createElement('li');
      item.className = message.kind;
      item.textContent = message.text;
      return item;
    }));
  }
}
