// The studio's HTTP JSON API, as the page uses it. The token travels in an HttpOnly cookie the
// first load set; every answer is JSON, and a refusal carries its reason in "error".

export class ApiError extends Error {
  constructor(status, reason) {
    super(reason);
    this.status = status;
  }
}

async function call(method, path, body, headers = {}) {
  const init = { method, headers: { ...headers }, credentials: 'same-origin' };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const response = await fetch(path, init);
  const answer = await response.json();
  if (!response.ok) throw new ApiError(response.status, answer.error || response.statusText);
  return answer;
}

export const getSettings = () => call('GET', '/api/settings');
export const putSettings = (changes) => call('PUT', '/api/settings', changes);
export const getGlyphs = () => call('GET', '/api/glyphs');
export const getStrings = () => call('GET', '/api/strings');
export const getModes = (code) => call('GET', `/api/glyphs/${code}/modes`);
export const exportFiles = () => call('POST', '/api/export');

// Saves a glyph into the edits file; `version` is the edits file's version the page last read.
export const putGlyph = (code, glyph, version) =>
  call('PUT', `/api/glyphs/${code}`, { width: glyph.width, advance: glyph.advance ?? glyph.width, rows: glyph.rows },
       { 'If-Match': `"${version}"` });

// Takes the glyph out of the edits file: the fonts draw it again.
export const revertGlyph = (code, version) =>
  call('DELETE', `/api/glyphs/${code}`, undefined, { 'If-Match': `"${version}"` });
